// The shared format and the rules the manager and the client library apply to it.
#include "sds_protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace sds;

namespace {

CtrlInfoEntry Entry() {
    CtrlInfoEntry e;
    std::memset(&e, 0, sizeof e);
    e.reqFlags = SEND_DATA | RECV_DATA;
    e.sessionType = SDS_SESSION_SOCKET;
    e.pid = 100;
    std::strcpy(e.name, "MONITORED");
    return e;
}

SdsMessageHeader Record() {
    SdsMessageHeader h;
    std::memset(&h, 0, sizeof h);
    h.flags = SEND_BYTE | SEND_DATA;
    h.sessionKind = 1;
    h.pid = 200;
    std::strcpy(h.path, "C:\\APPS\\MONITORED.EXE");
    h.dataLength = 500;
    h.dataPresent = 1;
    return h;
}

TEST(SdsArea, FreshLayoutAndFreedEntries) {
    static CtrlArea area;
    std::memset(&area, 0x5A, sizeof area);
    LayOutArea(area, 0x123, 0x456);
    EXPECT_EQ(area.header().mgrPid, 0x123u);
    EXPECT_EQ(area.header().mgrHwnd, 0x456u);
    EXPECT_EQ(area.header().slotCount, 200);
    EXPECT_EQ(area.header().areaSize, 21600);
    EXPECT_EQ(area.header().freeCount, 199);
    EXPECT_EQ(area.header().reqFlags, 0xFFFFFFFEu);
    EXPECT_EQ(area.header().freeFlag, 0);
    const auto* raw = reinterpret_cast<const uint8_t*>(&area);
    // Everything else is zero: the header beyond its fields and every entry beyond its two.
    for (int n = 0; n < kSlotCount; ++n) {
        for (int off = 0; off < kSlotSize; ++off) {
            if (off == 20 || off == 40 || (n == 0 && off < 24))
                off += 3;
            else
                ASSERT_EQ(raw[n * kSlotSize + off], 0) << n << " " << off;
        }
        if (n > 0) {
            EXPECT_EQ(area.entry(n).reqFlags, kNeverUsed);
            EXPECT_EQ(area.entry(n).freeFlag, 1);
        }
    }
    CtrlInfoEntry e = Entry();
    FreeEntry(e);
    EXPECT_EQ(e.reqFlags, 0u);
    EXPECT_EQ(e.freeFlag, 1);
    EXPECT_EQ(e.name[0], 0);
}

TEST(SdsMatch, EveryConditionOfTheRule) {
    struct Case {
        const char* what;
        void (*change)(CtrlInfoEntry&, SdsMessageHeader&);
        bool matches;
    };
    const std::vector<Case> cases = {
        {"plain match", [](CtrlInfoEntry&, SdsMessageHeader&) {}, true},
        {"entry free", [](CtrlInfoEntry& e, SdsMessageHeader&) { e.freeFlag = 1; }, false},
        {"in-process message", [](CtrlInfoEntry& e, SdsMessageHeader&) { e.idnMsg = 0x400; },
         false},
        {"disabled", [](CtrlInfoEntry& e, SdsMessageHeader&) { e.reqFlags |= REQ_DISABLED; },
         false},
        {"no common flag", [](CtrlInfoEntry& e, SdsMessageHeader&) { e.reqFlags = RECV_BYTE; },
         false},
        {"session kind without bit 0",
         [](CtrlInfoEntry&, SdsMessageHeader& h) { h.sessionKind = 12; }, false},
        {"broker records reach type 6",
         [](CtrlInfoEntry& e, SdsMessageHeader& h) {
             e.sessionType = 6;
             e.reqFlags = BROKER_PUT;
             h.flags = BROKER_PUT;
             h.sessionKind = 12;
         },
         true},
        {"same process", [](CtrlInfoEntry& e, SdsMessageHeader&) { e.pid = 200; }, false},
        {"name not in path",
         [](CtrlInfoEntry& e, SdsMessageHeader&) { std::strcpy(e.name, "OTHER"); }, false},
        {"name match is case-sensitive",
         [](CtrlInfoEntry&, SdsMessageHeader& h) {
             std::strcpy(h.path, "c:\\apps\\monitored.exe");
         },
         false},
        {"name is a substring",
         [](CtrlInfoEntry& e, SdsMessageHeader&) { std::strcpy(e.name, "APPS\\MON"); }, true},
        {"length below minimum", [](CtrlInfoEntry& e, SdsMessageHeader&) { e.minDL = 501; }, false},
        {"length at minimum", [](CtrlInfoEntry& e, SdsMessageHeader&) { e.minDL = 500; }, true},
        {"length 0 passes any minimum",
         [](CtrlInfoEntry& e, SdsMessageHeader& h) {
             e.minDL = 9999;
             h.dataLength = 0;
         },
         true},
        {"path filling all 260 bytes",
         [](CtrlInfoEntry&, SdsMessageHeader& h) {
             std::memset(h.path, 'A', sizeof h.path);
             std::memcpy(h.path + 251, "MONITORED", 9);
         },
         true},
    };
    for (const Case& c : cases) {
        CtrlInfoEntry e = Entry();
        SdsMessageHeader h = Record();
        c.change(e, h);
        EXPECT_EQ(EntryMatches(e, h), c.matches) << c.what;
    }
}

TEST(SdsMatch, CuttingSendAndReceiveRecords) {
    struct Case {
        uint32_t reqFlags, recordFlags, present;
        uint32_t flags;
        bool withData;
    };
    const Case cases[] = {
        {SEND_BYTE, SEND_BYTE | SEND_DATA, 1, SEND_BYTE, false},
        {SEND_DATA, SEND_BYTE | SEND_DATA, 1, SEND_DATA, true},
        {SEND_BYTE | RECV_DATA, SEND_BYTE | SEND_DATA, 1, SEND_BYTE, false},
        {RECV_BYTE, RECV_BYTE | RECV_DATA, 1, RECV_BYTE, false},
        {RECV_DATA, RECV_BYTE | RECV_DATA, 1, RECV_DATA, true},
        {SEND_DATA | RECV_DATA, RECV_BYTE | RECV_DATA, 1, RECV_DATA, true},
        {APP_END, APP_END, 0, APP_END, false},         // nothing to cut
        {BROKER_PUT, BROKER_PUT, 1, BROKER_PUT, true}, // data goes unchanged
        {SEND_BYTE, SEND_BYTE | SEND_DATA, 0, SEND_BYTE | SEND_DATA, false},
    };
    for (const Case& c : cases) {
        SdsMessageHeader h = Record();
        h.flags = c.recordFlags;
        h.dataPresent = c.present;
        const Delivery d = CutForEntry(c.reqFlags, h);
        EXPECT_EQ(d.flags, c.flags) << std::hex << c.reqFlags << " " << c.recordFlags;
        EXPECT_EQ(d.withData, c.withData) << std::hex << c.reqFlags << " " << c.recordFlags;
    }
}

TEST(SdsBuffers, GrowthInStepsOf4096) {
    struct Case {
        uint32_t current, dataLength, expected;
    };
    const Case cases[] = {
        {16384, 16084, 16384}, {16384, 16085, 20480}, {16384, 20000, 20480},
        {20480, 30000, 32768}, {16384, 0, 16384},     {16384, 1048576, 1052672},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrownBufferSize(c.current, c.dataLength), c.expected)
            << c.current << " " << c.dataLength;
    struct Len {
        int32_t length;
        bool ok;
    };
    for (const Len& l : {Len{0, true}, Len{-1, false}, Len{kMaxDataLength, true},
                         Len{kMaxDataLength + 1, false}, Len{INT32_MIN, false}})
        EXPECT_EQ(DataLengthAcceptable(l.length), l.ok) << l.length;
}

TEST(SdsRequests, NamesAndArgumentChecks) {
    char out[kNameSize];
    NormaliseName("abcdefghijklmnopqrstuvwxyz0123456789wxyz", out);
    EXPECT_STREQ(out, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    NormaliseName("Telnet.exe", out);
    EXPECT_STREQ(out, "TELNET.EXE");

    struct Case {
        uint32_t reqFlags, idnMsg, idnHwnd, ednMsg;
        int32_t result;
    };
    const Case cases[] = {
        {SEND_DATA, 0, 0, 0, 0},
        {0, 0, 0, 0, SDS_ERR_INVALID},
        {SESS_SWCH << 12, 0, 0, 0, SDS_ERR_INVALID},
        {0xFFFFFFFF, 0, 0, 0, SDS_ERR_INVALID},
        {SEND_DATA, 0, 0x10, 0, SDS_ERR_INVALID},
        {SEND_DATA, 0x400, 0x10, 0x401, SDS_ERR_INVALID},
        {SEND_BYTE | RECV_BYTE, 0x400, 0x10, 0, 0},
        {CLOSE_NODE, 0, 0, 0x401, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckRequest(c.reqFlags, c.idnMsg, c.idnHwnd, c.ednMsg), c.result)
            << std::hex << c.reqFlags << " " << c.idnMsg << " " << c.idnHwnd << " " << c.ednMsg;
}

TEST(SdsSystem, LevelsAndSupport) {
    struct Case {
        bool known;
        uint32_t platform, major, minor;
        const char* sp;
        int level;
        bool supported;
    };
    const Case cases[] = {
        {false, 2, 5, 1, "", 0, false},
        {true, 0, 3, 1, "", 0, false},               // Win32s
        {true, 1, 4, 0, "", 1, true},                // 95
        {true, 1, 4, 10, "", 2, true},               // 98
        {true, 2, 4, 0, "Service Pack 3", 3, false}, // NT 4 before SP 4
        {true, 2, 4, 0, "Service Pack 6a", 7, true},
        {true, 2, 5, 0, "", 8, true},               // 2000
        {true, 2, 5, 1, "Service Pack 3", 8, true}, // XP
        {true, 2, 6, 1, "Service Pack 1", 3, true}, // 7: supported since the mend
        {true, 2, 10, 0, "", 3, true},
        {true, 2, 6, 0, "Service Pack 4", 7, true},
    };
    for (const Case& c : cases) {
        const int level = OsLevel(c.known, c.platform, c.major, c.minor, c.sp);
        EXPECT_EQ(level, c.level) << c.platform << " " << c.major << "." << c.minor << " " << c.sp;
        EXPECT_EQ(SocketSessionsSupported(level, c.platform, c.major), c.supported)
            << c.platform << " " << c.major << "." << c.minor;
    }
    EXPECT_STREQ(OsLevelTextForApi(8), "Windows 2000");
    EXPECT_STREQ(OsLevelTextForApi(5), "Unknown");
}

TEST(SdsManager, SwitchesAndEndOfPipeRecord) {
    struct Case {
        const char* line;
        uint32_t switches;
    };
    const Case cases[] = {
        {"", 0},
        {" /t", kSwitchTrace},
        {"-I", kSwitchTray},
        {"trace icon", kSwitchTrace | kSwitchTray},
        {"/x /", 0},
        {"   i   ", kSwitchTray},
        // Only the first 127 characters count.
        {"                                                                                "
         "                                               T",
         0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseMgrSwitches(c.line), c.switches) << "'" << c.line << "'";

    const SdsMessageHeader eop = EndOfPipeRecord();
    EXPECT_EQ(eop.flags, static_cast<uint32_t>(EOP));
    EXPECT_STREQ(eop.path, "SDS Mgr");
    EXPECT_EQ(eop.dataPresent, 0u);
    EXPECT_EQ(eop.dataLength, 0);
    EXPECT_EQ(eop.pid, 0u);
}

} // namespace

namespace {

TEST(SdsDateText, IsAsctimeWithoutTheNewline) {
    struct Case {
        int weekday, month, day, hour, minute, second, year;
        const char* text;
    };
    const Case cases[] = {
        {6, 12, 5, 9, 1, 2, 2026, "Sat Dec  5 09:01:02 2026"},
        {0, 1, 31, 23, 59, 59, 1999, "Sun Jan 31 23:59:59 1999"},
        {3, 7, 14, 0, 0, 0, 2027, "Wed Jul 14 00:00:00 2027"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        char out[32];
        CTimeText(c.weekday, c.month, c.day, c.hour, c.minute, c.second, c.year, out, sizeof out);
        EXPECT_STREQ(out, c.text) << "row " << i;
    }
    char small[8];
    CTimeText(6, 12, 5, 9, 1, 2, 2026, small, sizeof small);
    EXPECT_STREQ(small, "Sat Dec");
}

} // namespace
