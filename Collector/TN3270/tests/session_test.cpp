// Byte streams through the session processing: negotiation, record assembly, the 3270
// commands and orders, line mode, transaction naming, and what never reaches the trace.
#include "session_test_support.h"
#include "tn3270_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qor::tn;
using namespace qor::tn::testing;

namespace {

const char kRules[] = "APPLID: FIND(1, 2, \"CICS\") RETURN(\"CICS\");\n"
                      "APPLID: &SYSKEY = &SYSATTN RETURN(\"ATTN\") ONINPUT;\n"
                      "TRANID: &SYSKEY = &SYSPF3 RETURN(\"EXIT\") ONINPUT;\n"
                      "TRANID: &SYSKEY = &SYSENTER RETURN(1, 9, 4) ONINPUT;\n"
                      "TRANID: SEARCH(0, 0, \"MENU\") RETURN(\"MENU\");\n";

// A menu: protected title at 0, an input field at 81, a non-display input field at 161,
// a protected field from 240 on.
const char kMenu[] = "f5 c3 11 40 40 1d 60 \"CICS   MENU\" 11 c1 50 1d 40 11 c2 60 1d 4c "
                     "11 c3 70 1d 60 ff ef";

struct Step {
    char dir; // 'C' client, 'H' host
    std::vector<uint8_t> bytes;
    uint32_t tick = 0;
};
Step C(const std::string& n, uint32_t tick = 0) { return {'C', Bytes(n), tick}; }
Step H(const std::string& n, uint32_t tick = 0) { return {'H', Bytes(n), tick}; }
Step HRepeat(uint8_t b, size_t count) { return {'H', std::vector<uint8_t>(count, b), 0}; }

std::string Repeat(const std::string& call, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? "|" : "") + call;
    return s;
}

// Negotiated TN3270 session of a 3278 model 2, as the steps before every binary case.
std::vector<Step> Tn3270(std::vector<Step> rest) {
    std::vector<Step> s{H(kTn3270Host), C(kTn3270Client)};
    s.insert(s.end(), rest.begin(), rest.end());
    return s;
}
std::vector<Step> Tn3270e(std::vector<Step> rest) {
    std::vector<Step> s{H(kTn3270eHost), C(kTn3270eClient)};
    s.insert(s.end(), rest.begin(), rest.end());
    return s;
}

struct Cell {
    int offset;
    int ebcdic; // expected through the code page; -1: a blank
};

struct StreamCase {
    const char* name;
    std::vector<Step> steps;
    std::string calls;                            // "|"-joined sink calls
    std::vector<std::pair<int, std::string>> rows; // row (1-based) and its text
    int rows_ = 0, columns = 0, size = 0;         // geometry, 0: not checked
    bool monitored = true;
    std::string log;                // the one log line expected ("": none)
    std::vector<std::string> absent; // texts the trace must not hold
    std::vector<Cell> cells;
};

class SessionStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(SessionStreams, GiveScreenAndCalls) {
    const StreamCase& c = GetParam();
    SessionRig rig(kRules, TRACE_IO | TRACE_BUFFER | TRACE_RULE);
    for (const Step& s : c.steps) {
        if (s.dir == 'C')
            rig.Client(s.bytes, s.tick);
        else
            rig.Host(s.bytes, s.tick);
    }
    const Scb& scb = rig.session->scb();
    EXPECT_EQ(rig.sink.Calls(), c.calls);
    for (const auto& r : c.rows)
        EXPECT_EQ(rig.Row(r.first), r.second) << "row " << r.first;
    if (c.rows_) {
        EXPECT_EQ(scb.rows, c.rows_);
        EXPECT_EQ(scb.columns, c.columns);
        EXPECT_EQ(scb.bufferSize, c.size);
    }
    EXPECT_EQ(scb.monitored != 0, c.monitored);
    if (c.log.empty()) {
        EXPECT_TRUE(rig.sink.logs.empty()) << rig.sink.logs.front();
    } else {
        ASSERT_EQ(rig.sink.logs.size(), 1u);
        EXPECT_EQ(rig.sink.logs[0], c.log);
    }
    for (const auto& a : c.absent)
        EXPECT_EQ(rig.sink.trace.find(a), std::string::npos) << "trace holds " << a;
    for (const Cell& cell : c.cells) {
        const uint8_t want = cell.ebcdic < 0 ? ' ' : rig.page[uint8_t(cell.ebcdic)];
        EXPECT_EQ(scb.screen[cell.offset], want) << "offset " << cell.offset;
    }
}

// Rows name only what they check; the members left out keep their defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
const StreamCase kCases[] = {
    // Negotiation and monitoring.
    {"Model2IsMonitored24x80", Tn3270({}), "", {}, 24, 80, 1920},
    {"Vt100IsRefused",
     {C("ff fa 18 00 'VT100' ff f0"), H("f5 c3 \"X\" ff ef"), C("7d 40 40 ff ef")},
     "", {}, 0, 0, 0, false, "TERMTYPE VT100 not supported\n"},
    {"OtherSubnegotiationBeforeTheTypeRefusesNothing",
     {C("ff fa 27 00 00 'USER' ff f0"), H(kTn3270Host), C(kTn3270Client), H(kMenu)},
     "U CICS - MENU #0", {{1, " CICS   MENU"}}, 24, 80, 1920},
    {"LongTypeIsCutTo15",
     {C("ff fa 18 00 'IBM-3278-2-E-LONGNAME' ff f0 ff fb 00 ff fb 19"), H(kMenu)},
     "U CICS - MENU #0"},
    {"SubnegotiationWithoutSeAcrossRecords",
     Tn3270({H("ff fa 27 01"), H("02 03 ff f0 f5 c3 \"OK\" ff ef")}), "U  -  #0", {{1, "OK"}}},
    {"UnknownCommandEndsTheRecordOnly",
     Tn3270({H("ff 10 f5 c3 \"NO\" ff ef"), H(kMenu)}), "U CICS - MENU #0", {{1, " CICS   MENU"}}},

    // Record assembly.
    {"RecordOverThreeHostRecords",
     Tn3270({H("f5 c3 11"), H("40 40 \"SPL\""), H("\"IT\" ff ef")}), "U  -  #0", {{1, "SPLIT"}}},
    {"IacSplitBetweenRecords", Tn3270({H("f5 c3 \"AB\" ff"), H("ef")}), "U  -  #0", {{1, "AB"}}},
    {"IacIacIsOneByte", Tn3270({H("f5 c3 \"A\" ff ff ef ff ef")}), "U  -  #0", {},
     0, 0, 0, true, "", {}, {{0, 0xC1}, {1, 0xFF}, {2, 0xEF}}},
    {"NopInsideARecordIsSkipped",
     Tn3270({H("f5 c3 \"AB\" ff f1 \"CD\" ff f9 ff ef"), C("7d 40 40 ff f1 ff ef")}),
     "U  -  #0|S  -  #1", {{1, "ABCD"}}},
    {"DirectionsAssembleApart",
     Tn3270({H("f5 c3 \"HO\""), C("7d 40 40"), H("\"ST\" ff ef"), C("ff ef")}),
     "U  -  #0|S  -  #1", {{1, "HOST"}}},
    {"OversizedRecordIsDroppedAndUpdates",
     Tn3270({H("f5 c3"), HRepeat(0xC1, 17000), H("ff ef"), H("f5 c3 \"NEXT\" ff ef"),
             H("f5 c3"), HRepeat(0xC1, 17000), H("ff ef")}),
     "U  -  #0|U  -  #0|U  -  #0", {{1, "NEXT"}}, 0, 0, 0, true,
     "3270 record over 16384 bytes dropped\n"},

    // Client input.
    {"EnterStartsTwoWritesUpdate",
     Tn3270({H(kMenu), C("7d c1 51 ff ef", 1000), H("f1 c3 11 c1 51 \"ONE\" ff ef", 1250),
             H("f1 c3 ff ef", 1500)}),
     "U CICS - MENU #0|S CICS - MENU #1|U CICS - MENU #1|U CICS - MENU #1"},
    {"Pf3NamesExit", Tn3270({H(kMenu), C("f3 c1 51 ff ef")}), "U CICS - MENU #0|S CICS - EXIT #1"},
    {"NoAidStartsNothing", Tn3270({H(kMenu), C("60 40 40 ff ef")}), "U CICS - MENU #0"},
    {"InboundSfStartsNothing", Tn3270({H(kMenu), C("88 00 05 81 80 ff ef")}), "U CICS - MENU #0"},
    {"UnknownAidStartsNothing", Tn3270({H(kMenu), C("01 40 40 ff ef")}), "U CICS - MENU #0"},
    {"ReadBufferAnswerStartsNothing",
     Tn3270({H(kMenu), H("f2 ff ef"), C("7d 40 40 \"DATA\" ff ef"), C("7d 40 40 ff ef")}),
     "U CICS - MENU #0|S CICS - MENU #1"},
    {"InputIsCopiedAndFieldBlanked",
     Tn3270({H(kMenu), H("f1 c3 11 c1 51 \"OLDTEXT\" ff ef"), C("7d c1 54 11 c1 51 \"NEW\" ff ef")}),
     "U CICS - MENU #0|U CICS - MENU #0|S CICS - MENU #1", {{2, " NEW"}}},
    {"SecretInNonDisplayFieldIsNotTraced",
     Tn3270({H(kMenu), C("7d c2 67 11 c2 61 \"SECRET\" ff ef")}), "U CICS - MENU #0|S CICS - MENU #1",
     {{3, ""}}, 0, 0, 0, true, "", {"SECRET", "e2 c5", "d9 c5 e3"}},
    {"SecretSplitOverClientRecordsIsNotTraced",
     Tn3270({H(kMenu), C("7d c2 67 11 c2 61 \"SEC\""), C("\"RET\" ff ef")}),
     "U CICS - MENU #0|S CICS - MENU #1", {{3, ""}}, 0, 0, 0, true, "",
     {"SECRET", "e2 c5", "d9 c5 e3"}},
    {"BreakInBinaryIsAttention", Tn3270({H(kMenu), C("ff f3")}), "U CICS - MENU #0|S ATTN -  #1"},
    {"BreakBeforeBinaryStartsNothing",
     {C("ff fa 18 00 'IBM-3278-2' ff f0"), C("ff f4")}, ""},
    {"InputSbaPastTheBufferEndsTheInput",
     Tn3270({H(kMenu), C("7d 40 40 11 3f fe \"X\" ff ef")}), "U CICS - MENU #0|S CICS - MENU #1"},

    // 3270 commands.
    {"EraseWriteAlternateModel4",
     Tn3270e({H("00 00 00 00 00 0d c3 \"BIG\" ff ef")}), "U  -  #0", {{1, "BIG"}}, 43, 80, 3440},
    {"EraseWriteAlternateModel5",
     {H(kTn3270Host), C("ff fa 18 00 'IBM-3279-5-E' ff f0 ff fb 19 ff fb 00"),
      H("7e c3 \"WIDE\" ff ef")},
     "U  -  #0", {{1, "WIDE"}}, 27, 132, 3564},
    {"EraseWriteAlternateDynamic",
     {H(kTn3270eHost), C("ff fb 28 ff fa 28 02 07 'IBM-DYNAMIC' ff f0"),
      H("00 00 00 00 00 7e c3 ff ef")},
     "U  -  #0", {}, 24, 80, 4096},
    {"EraseWriteAlternateOnNvtTypeKeepsSize", {C("ff fb 00"), H("7e c3 \"N\" ff ef")}, "U  -  #0",
     {{1, "N"}}, 24, 80, 4096},
    {"EraseWriteAfterAlternate",
     Tn3270e({H("00 00 00 00 00 0d c3 ff ef"), H("00 00 00 00 00 f5 c3 ff ef")}),
     "U  -  #0|U  -  #0", {}, 24, 80, 1920},
    {"ReadModifiedMakesNoUpdate", Tn3270({H("f6 ff ef"), H("6e ff ef"), H("06 ff ef")}), ""},
    {"UnknownCommandMakesNoUpdate", Tn3270({H("99 c3 \"X\" ff ef")}), ""},
    {"EmptyRecordOnlyUpdates", Tn3270({H("ff ef")}), "U  -  #0"},
    {"WriteStructuredField3270ds",
     Tn3270({H("f3 00 0c 40 00 f5 c3 \"ABCDEF\" 00 00 40 00 f1 c3 11 40 46 \"GH\" ff ef")}),
     "U  -  #0", {{1, "ABCDEFGH"}}},
    {"WriteStructuredFieldOtherPartitionSkipped",
     Tn3270({H("f3 00 08 40 01 f5 c3 \"AB\" ff ef")}), "U  -  #0", {{1, ""}}},
    {"WriteStructuredFieldShortLengthStops",
     Tn3270({H("f3 00 03 40 00 f3 00 08 40 00 f5 c3 \"AB\" ff ef")}), "U  -  #0", {{1, ""}}},
    {"WriteStructuredFieldPastTheRecordStops",
     Tn3270({H("f3 00 40 40 00 f5 c3 \"AB\" ff ef")}), "U  -  #0", {{1, ""}}},
    {"WriteStructuredFieldIsNotNested",
     Tn3270({H("f3 00 0d 40 00 f3 00 09 40 00 f5 c3 \"AB\" ff ef")}), "U  -  #0", {{1, ""}}},
    {"TN3270eDataTypes",
     Tn3270e({H("00 00 00 00 00 f5 c3 \"E\" ff ef"), H("03 00 00 00 00 31 01 ff ef"),
              C("00 00 00 00 00 7d 40 40 ff ef"), C("01 00 00 00 00 7d 40 40 ff ef"),
              C("07 00 00 00 00 7d 40 40 ff ef")}),
     "U  -  #0|S  -  #1", {{1, "E"}}},
    {"HostWontBinaryResetsTheScreen",
     Tn3270e({H("00 00 00 00 00 0d c3 \"BIG\" ff ef"), H("ff fc 00")}), "U  -  #0|U  -  #0",
     {{1, ""}}, 24, 80, 1920},

    // Orders and addresses.
    {"TwelveAndFourteenBitAddresses",
     Tn3270({H("f5 c3 11 c1 50 \"R2\" 11 00 00 \"R1\" 11 40 40 11 00 a0 \"R3\" ff ef")}),
     "U  -  #0", {{1, "R1"}, {2, "R2"}, {3, "R3"}}},
    {"SbaPastTheBufferEndsTheRecord",
     Tn3270({H("f5 c3 \"A\" 11 3f fe \"B\" ff ef")}), "U  -  #0", {{1, "A"}}},
    {"RepeatAndEraseUnprotectedWrap",
     Tn3270({H("f5 c3 3c 07 7f \"A\" 11 00 0a 12 00 05 ff ef")}), "U  -  #0",
     {{1, "     AAAAA"}, {24, ""}}},
    {"RepeatPastTheBufferEndsTheRecord", Tn3270({H("f5 c3 3c 3f fe \"A\" \"B\" ff ef")}),
     "U  -  #0", {{1, ""}}},
    {"EraseUnprotectedKeepsProtected",
     Tn3270({H(kMenu), H("f1 c3 11 c1 51 \"IN\" 11 40 40 12 c3 70 ff ef")}),
     "U CICS - MENU #0|U CICS - MENU #0", {{1, " CICS   MENU"}, {2, ""}}},
    {"ProgramTabToUnprotected",
     Tn3270({H("f5 c3 1d 60 \"LABEL\" 11 40 54 1d 40 11 40 40 05 \"X\" ff ef")}), "U  -  #0",
     {{1, " LABEL               X"}}},
    {"ProgramTabOnUnformattedScreen", Tn3270({H("f5 c3 \"ABC\" 05 \"X\" ff ef")}), "U  -  #0",
     {{1, "X"}}},
    {"GraphicEscapeAndSetAttribute", Tn3270({H("f5 c3 08 ad \"B\" 28 42 f2 \"C\" ff ef")}),
     "U  -  #0", {{1, ".BC"}}},
    {"ShortOperandsStop",
     Tn3270({H("f5 c3 \"A\" 29 05 c0 4c ff ef"), H("f1 c3 11 40 ff ef"), H("f1 c3 08 ff ef"),
             H("f1 c3 3c 40 ff ef"), H("f1 c3 28 41 ff ef"), H("f1 c3 1d ff ef"), H("f1 ff ef")}),
     "U  -  #0|U  -  #0|U  -  #0|U  -  #0|U  -  #0|U  -  #0|U  -  #0", {{1, "A"}}},
    {"NonDisplayFieldShowsBlanks",
     Tn3270({H("f5 c3 1d 4c \"HIDDEN\" 29 01 c0 0c \"PW\" 1d 60 \"SHOWN\" ff ef")}), "U  -  #0",
     {{1, "           SHOWN"}}},

    // Line mode.
    {"LineModeHostLinesAndClientEnter",
     {H("'login: ' 0d 0a"), C("'user' 0d 'ignored'"), H("'Welcome' 0d 0a")},
     "U  -  #0|S  -  #1|U  -  #1", {{1, "login:"}, {2, "user"}, {3, "Welcome"}}},
    {"LineModeDeleteMovesBack", {C("'ab' 7f 'c' 0d")}, "S  -  #1", {{1, "ac"}}},
    {"LineModeEchoedPasswordIsHidden",
     {H("'Password: ' ff fb 01"), C("'hunter2' 0d"), H("ff fc 01 0d 0a"), C("'ok' 0d")},
     "S  -  #1|U  -  #1|S  -  #2", {{1, "Password:"}}, 0, 0, 0, true, "",
     {"hunter2", "68 75 6e 74"}},
    {"LineModeDnsRecordIgnored", {H("00 'x' 0d 0a")}, ""},
    {"LineModeScrollsAtTheLastLine",
     {H("'L1' 0d 0a 'L2' 0d 0a 'L3' 0d 0a 'L4' 0d 0a 'L5' 0d 0a 'L6' 0d 0a 'L7' 0d 0a 'L8' 0d 0a "
        "'L9' 0d 0a 'L10' 0d 0a 'L11' 0d 0a 'L12' 0d 0a 'L13' 0d 0a 'L14' 0d 0a 'L15' 0d 0a "
        "'L16' 0d 0a 'L17' 0d 0a 'L18' 0d 0a 'L19' 0d 0a 'L20' 0d 0a 'L21' 0d 0a 'L22' 0d 0a "
        "'L23' 0d 0a 'L24'")},
     Repeat("U  -  #0", 23), {{1, "L2"}, {22, "L23"}, {23, ""}, {24, "L24"}}},
};
#pragma GCC diagnostic pop

INSTANTIATE_TEST_SUITE_P(Table, SessionStreams, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Session, TypeTextIsCutAndTerminated) {
    SessionRig rig;
    rig.Client(Bytes("ff fa 18 00 'IBM-3278-2-E-LONGNAME' ff f0"));
    EXPECT_STREQ(rig.session->scb().terminalType, "IBM-3278-2-E-LO");
    EXPECT_TRUE(rig.session->scb().monitored);
}

TEST(Session, StoredAttributeZeroDiffersFromNone) {
    SessionRig rig;
    rig.Host(Bytes(kTn3270Host));
    rig.Client(Bytes(kTn3270Client));
    rig.Host(Bytes("f5 c3 1d 00 \"A\" 29 01 c0 00 ff ef"));
    const Scb& s = rig.session->scb();
    EXPECT_NE(s.attributes[0], 0);
    EXPECT_NE(s.attributes[2], 0);
    EXPECT_EQ(s.attributes[1], 0);
    EXPECT_EQ(s.attributes[3], 0);
    uint8_t a = 0xFF;
    ASSERT_TRUE(FieldAttribute(s, 1, a));
    EXPECT_EQ(a & ~code::FA_MARK, 0);
}

TEST(Session, InsertCursorAndInputCursor) {
    SessionRig rig;
    rig.Host(Bytes(kTn3270Host));
    rig.Client(Bytes(kTn3270Client));
    rig.Host(Bytes("f5 c3 11 c1 50 13 ff ef"));
    EXPECT_EQ(rig.session->scb().cursorOffset, 80);
    EXPECT_EQ(rig.session->scb().cursorRow, 2);
    EXPECT_EQ(rig.session->scb().cursorColumn, 1);
    rig.Client(Bytes("7d 00 a3 ff ef"));
    EXPECT_EQ(rig.session->scb().cursorRow, 3);
    EXPECT_EQ(rig.session->scb().cursorColumn, 4);
}

TEST(Session, NameIsCutTo255) {
    const std::string a(127, 'A'), t(127, 'T');
    SessionRig rig("APPLID: RETURN(\"" + a + "\") ONINPUT;\nTRANID: RETURN(\"" + t +
                   "\") ONINPUT;\n");
    rig.Client(Bytes("0d"));
    const std::string name = rig.session->scb().tranName;
    EXPECT_EQ(name.size(), 255u);
    EXPECT_EQ(name, a + " - " + t.substr(0, 125));
}

TEST(Session, ResponseTimeInTheUpdateLine) {
    SessionRig rig("", TRACE_IO);
    rig.Host(Bytes(kTn3270Host));
    rig.Client(Bytes(kTn3270Client));
    rig.Client(Bytes("7d 40 40 ff ef"), 10000);
    rig.Host(Bytes("f1 c3 ff ef"), 11250);
    EXPECT_NE(rig.sink.trace.find("TRAN# 1, RSP: 1.250\n"), std::string::npos) << rig.sink.trace;
    // A reset before any host record of the next transaction: no time measured.
    rig.Client(Bytes("7d 40 40 ff ef"), 20000);
    rig.Host(Bytes("ff fc 00"), 20500);
    EXPECT_NE(rig.sink.trace.find("TRAN# 2, RSP: 0.000\n"), std::string::npos) << rig.sink.trace;
}

TEST(Session, IdleMakesNoCallsButFollowsTheScreen) {
    SessionRig rig(kRules);
    rig.cx.idle = true;
    rig.Host(Bytes(kTn3270Host));
    rig.Client(Bytes(kTn3270Client));
    rig.Host(Bytes(kMenu));
    rig.Client(Bytes("7d 40 40 ff ef"));
    rig.session->Close(rig.cx);
    EXPECT_EQ(rig.sink.Calls(), "");
    EXPECT_STREQ(rig.session->scb().tranName, "CICS - MENU");
    EXPECT_EQ(rig.session->scb().transactionCounter, 1u);
    rig.cx.idle = false;
    rig.session->Close(rig.cx);
    EXPECT_EQ(rig.sink.Calls(), "P CICS - MENU");
}

TEST(Session, DataTypeTraceLinesPerSide) {
    SessionRig rig("", TRACE_IO);
    rig.Host(Bytes(kTn3270eHost));
    rig.Client(Bytes(kTn3270eClient));
    rig.Host(Bytes("03 00 00 00 00 31 ff ef 07 00 00 00 00 01 ff ef"));
    rig.Client(Bytes("03 00 00 00 00 7d ff ef 07 00 00 00 00 7d ff ef"));
    const std::string& t = rig.sink.trace;
    EXPECT_NE(t.find("TN3270E_TYPE_BIND_IMAGE\n"), std::string::npos) << t;
    EXPECT_NE(t.find("TN3270E_TYPE_SSCP_LU\n"), std::string::npos) << t;
    EXPECT_NE(t.find("TN3270E UNKNOWN DATA TYPE 0x3\n"), std::string::npos) << t;
    EXPECT_NE(t.find("TN3270E_TYPE_SSCP_LU_DATA\n"), std::string::npos) << t;
    EXPECT_EQ(rig.sink.Calls(), "");
}

TEST(Session, UnmonitoredClientBytesAreNotDumped) {
    SessionRig rig("", TRACE_IO);
    rig.Client(Bytes("ff fa 18 00 'VT100' ff f0"));
    rig.Client(Bytes("'secret'"));
    EXPECT_EQ(rig.sink.trace.find("secret"), std::string::npos);
    EXPECT_NE(rig.sink.trace.find("6 bytes not shown\n"), std::string::npos) << rig.sink.trace;
    rig.session->Close(rig.cx);
    EXPECT_EQ(rig.sink.Calls(), "");
}

TEST(Session, HexDumpLayout) {
    RecordingSink sink(TRACE_IO);
    CodePage page;
    BuildCodePage("037", page);
    const std::vector<uint8_t> b = Bytes("40 4b 61 00 5c 61");
    const uint8_t hide[6] = {0, 0, 0, 0, 0, 1};
    HexDump(sink, page, b.data(), b.size(), hide);
    EXPECT_EQ(sink.trace, "     0\t40 4b 61 00  5c **                                 "
                          "    *  ./ **           *   * @Ka.\\*           *\n");
}

} // namespace
