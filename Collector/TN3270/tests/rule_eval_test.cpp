// Rule evaluation on synthetic screens: which rule wins, FIND, SEARCH, MSM, comparisons,
// arithmetic with its trap cases, SUBSTR, the RETURN forms and the RULE trace.
#include "codepages.h"
#include "rule_eval.h"
#include "rule_test_support.h"
#include "scb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace qor::tn;
using qor::tn::testing::MustCompile;

namespace {

class CollectTrace : public RuleTrace {
public:
    std::string text;
    void Write(const std::string& t) override { text += t; }
};

CodePage Page(const char* name) {
    CodePage p;
    BuildCodePage(name, p);
    return p;
}

// A formatted 24 x 80 session as the terminal option has it after an Erase/Write.
std::unique_ptr<Scb> Screen24x80() {
    auto scb = std::make_unique<Scb>();
    std::strcpy(scb->terminalType, "IBM-3278-2-E");
    SetDefaultGeometry(*scb);
    ClearScreen(*scb);
    return scb;
}

struct Fixture {
    RuleSet rules;
    std::unique_ptr<Scb> scb = Screen24x80();
    CodePage page = Page("037");
    Evaluator eval;
    CollectTrace trace;

    explicit Fixture(const std::string& source) : rules(MustCompile(source)) {}

    std::string Tran(Direction d = DIR_OUTPUT) {
        const char* r = eval.Evaluate(rules.tranid, *scb, d, page, &trace);
        return r ? r : "<none>";
    }
    std::string Appl(Direction d = DIR_OUTPUT) {
        const char* r = eval.Evaluate(rules.applid, *scb, d, page, &trace);
        return r ? r : "<none>";
    }
    std::string Addr() const {
        char buf[32];
        std::snprintf(buf, sizeof buf, "SCB: 0x%x ",
                      unsigned(reinterpret_cast<uintptr_t>(scb.get())));
        return buf;
    }
};

struct ScreenCase {
    const char* name;
    const char* rule;     // one TRANID rule; a second rule returns "<next>"
    const char* expected; // the result
};

// Text on the screen of every case: row 1 "MENU   OPTION ===>" at column 1, row 2 "ABC",
// row 3 column 10 "KEY", row 5 column 1 "KEY", row 24 ending in "END".
void FillScreen(Scb& scb) {
    PutText(scb, 1, 1, "MENU   OPTION ===>");
    PutText(scb, 1, 76, "WRAPS");
    PutText(scb, 2, 1, "ABCDEFG   ");
    PutText(scb, 3, 10, "KEY");
    PutText(scb, 5, 1, "KEY");
    PutText(scb, 24, 78, "END");
    SetCursor(scb, 80 * 4 + 9); // row 5, column 10
    scb.aid = 0xF3;
    std::strcpy(scb.applId, "CICSPROD");
    std::strcpy(scb.tranId, "ORD1");
}

class ScreenRules : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenRules, NameTheTransaction) {
    const ScreenCase& c = GetParam();
    Fixture f(std::string("TRANID: ") + c.rule + ";\nTRANID: RETURN(\"<next>\");\n");
    FillScreen(*f.scb);
    EXPECT_EQ(f.Tran(), c.expected) << f.trace.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenRules,
    ::testing::Values(
        // FIND compares from columns x (row - 1) + column - 1.
        ScreenCase{"FindRow2", "FIND(2, 1, \"ABC\") RETURN(\"hit\")", "hit"},
        ScreenCase{"FindRow2Column2", "FIND(2, 2, \"BCD\") RETURN(\"hit\")", "hit"},
        ScreenCase{"FindMismatch", "FIND(2, 2, \"ABC\") RETURN(\"hit\")", "<next>"},
        ScreenCase{"FindRow25IsPastTheEnd", "FIND(25, 1, \"\") RETURN(\"hit\")", "hit"},
        ScreenCase{"FindRow25WithText", "FIND(25, 1, \" \") RETURN(\"hit\")", "<next>"},
        ScreenCase{"FindLastPosition", "FIND(24, 78, \"END\") RETURN(\"hit\")", "hit"},
        ScreenCase{"FindRunningPastTheEnd", "FIND(24, 78, \"END \") RETURN(\"hit\")", "<next>"},
        ScreenCase{"FindAcrossTheRowEnd", "FIND(1, 76, \"WRAPSABC\") RETURN(\"hit\")", "hit"},
        ScreenCase{"FindNegativeRow", "FIND(0 - 3, 1, \"M\") RETURN(\"hit\")", "<next>"},
        ScreenCase{"FindBeyondTheBuffer", "FIND(30, 1, \"\") RETURN(\"hit\")", "<next>"},
        ScreenCase{"FindHugeRowDoesNotWrap", "FIND(2147483647, 2147483647, \"M\") RETURN(\"hit\")",
                   "<next>"},
        // SEARCH tries rows, then columns, in ascending order.
        ScreenCase{"SearchAll", "SEARCH(0, 0, \"KEY\") RETURN(&SYSROW, &SYSCOL, 3)", "KEY"},
        ScreenCase{"SearchSetsRowAndColumn",
                   "SEARCH(0, 0, \"KEY\") AND &SYSROW = 3 AND &SYSCOL = 10 RETURN(\"r3c10\")",
                   "r3c10"},
        ScreenCase{"SearchOneRow", "SEARCH(5, 0, \"KEY\") AND &SYSCOL = 1 RETURN(\"r5\")", "r5"},
        ScreenCase{"SearchOneColumn", "SEARCH(0, 1, \"KEY\") AND &SYSROW = 5 RETURN(\"c1\")", "c1"},
        ScreenCase{"SearchOnePosition", "SEARCH(3, 10, \"KEY\") RETURN(\"p\")", "p"},
        ScreenCase{"SearchWrongPosition", "SEARCH(3, 11, \"KEY\") RETURN(\"p\")", "<next>"},
        ScreenCase{"SearchIntoTheNextRow",
                   "SEARCH(1, 0, \"WRAPSABC\") AND &SYSCOL = 76 "
                   "RETURN(\"w\")",
                   "w"},
        ScreenCase{"SearchLastPosition", "SEARCH(0, 0, \"END\") AND &SYSROW = 24 RETURN(\"e\")",
                   "e"},
        ScreenCase{"SearchPastTheEnd", "SEARCH(24, 0, \"END!\") RETURN(\"e\")", "<next>"},
        ScreenCase{"SearchNegativeRow", "SEARCH(0 - 1, 0, \"KEY\") RETURN(\"n\")", "<next>"},
        ScreenCase{"SearchNegativeColumn", "SEARCH(4, 0 - 70, \"KEY\") RETURN(\"n\")", "<next>"},
        ScreenCase{"SearchRowBelowTheScreen", "SEARCH(25, 0, \" \") RETURN(\"n\")", "<next>"},
        ScreenCase{"SearchColumnRightOfTheScreen", "SEARCH(2, 81, \" \") RETURN(\"n\")", "<next>"},
        ScreenCase{"SearchNotFoundClearsTheHit",
                   "SEARCH(0, 0, \"KEY\") AND SEARCH(0, 0, \"NOPE\") RETURN(\"x\")", "<next>"},
        // Comparisons.
        ScreenCase{"CaseFreeEquality", "\"abc\" ~= \"ABC\" RETURN(\"ci\")", "ci"},
        ScreenCase{"ExactEquality", "\"abc\" = \"ABC\" RETURN(\"eq\")", "<next>"},
        ScreenCase{"CaseFreeLengthsDiffer", "\"abc\" ~= \"ABCD\" RETURN(\"ci\")", "<next>"},
        ScreenCase{"CaseFreeBetweenIntegers", "1 ~= 1 RETURN(\"ci\")", "<next>"},
        ScreenCase{"CaseFreeBetweenKeys", "&SYSKEY ~= &SYSPF3 RETURN(\"ci\")", "<next>"},
        ScreenCase{"UnsignedByteOrder", "\"\xE4\" > \"z\" RETURN(\"gt\")", "gt"},
        ScreenCase{"PrefixIsLess", "\"AB\" < \"ABC\" AND \"ABC\" >= \"AB\" RETURN(\"lt\")", "lt"},
        ScreenCase{"StringNotEqual", "&SYSAPPL != \"CICSTEST\" RETURN(&SYSAPPL)", "CICSPROD"},
        ScreenCase{"IntegerOrder", "0 - 5 < 3 AND 7 <= 7 AND 8 > 2 AND 2 >= 2 RETURN(\"io\")",
                   "io"},
        ScreenCase{"KeyConstant", "&SYSKEY = &SYSPF3 RETURN(\"pf3\")", "pf3"},
        ScreenCase{"KeyOtherConstant", "&SYSKEY = &SYSENTER RETURN(\"enter\")", "<next>"},
        ScreenCase{"AndStopsAtFalse", "1 = 2 AND 1 / 0 = 0 RETURN(\"and\")", "<next>"},
        // Variables of the screen.
        ScreenCase{"Geometry", "&SYSROWS = 24 AND &SYSCOLS = 80 RETURN(\"g\")", "g"},
        ScreenCase{"Cursor", "&SYSCROW = 5 AND &SYSCCOL = 10 RETURN(\"cur\")", "cur"},
        ScreenCase{"TranVariable", "RETURN(&SYSTRAN)", "ORD1"},
        ScreenCase{"EmptyMsmIdentifier", "&SYSMSMID = \"\" RETURN(\"nomsm\")", "nomsm"},
        // Arithmetic: one precedence, truncation toward zero, trap cases.
        ScreenCase{"LeftToRight", "1 + 2 * 3 = 9 RETURN(\"ltr\")", "ltr"},
        ScreenCase{"TruncatesTowardZero",
                   "(0 - 7) / 2 = 0 - 3 AND (0 - 7) % 2 = 0 - 1 "
                   "RETURN(\"tz\")",
                   "tz"},
        ScreenCase{"ZeroDivide", "&SYSCROW / 0 = 1 RETURN(\"div\")", "<next>"},
        ScreenCase{"ZeroModulo", "&SYSCROW % 0 = 0 RETURN(\"mod\")", "<next>"},
        ScreenCase{"ZeroDivideEvenWhenTheComparisonWouldHold", "5 / 0 = 0 RETURN(\"z\")", "<next>"},
        ScreenCase{"MinDividedByMinusOne", "(0 - 2147483647 - 1) / (0 - 1) = 0 RETURN(\"trap\")",
                   "<next>"},
        ScreenCase{"MinModuloMinusOne", "(0 - 2147483647 - 1) % (0 - 1) = 0 RETURN(\"trap\")",
                   "<next>"},
        ScreenCase{"MinusOneIsFineOtherwise",
                   "(0 - 2147483647) / (0 - 1) = 2147483647 "
                   "RETURN(\"ok\")",
                   "ok"},
        ScreenCase{"AdditionWraps", "2147483647 + 1 = 0 - 2147483647 - 1 RETURN(\"wrap\")", "wrap"},
        ScreenCase{"MultiplicationWraps", "65536 * 65536 = 0 RETURN(\"wrap\")", "wrap"},
        // SUBSTR.
        ScreenCase{"Substr", "SUBSTR(2, 3, \"ABCDEF\") = \"CDE\" RETURN(\"s\")", "s"},
        ScreenCase{"SubstrAtTheEnd", "SUBSTR(6, 2, \"ABCDEF\") = \"\" RETURN(\"s\")", "s"},
        ScreenCase{"SubstrBeyondTheEnd", "SUBSTR(7, 2, \"ABCDEF\") = \"\" RETURN(\"s\")", "s"},
        ScreenCase{"SubstrNegativeOffset", "SUBSTR(0 - 1, 2, \"ABCDEF\") = \"\" RETURN(\"s\")",
                   "s"},
        ScreenCase{"SubstrNegativeLength", "SUBSTR(1, 0 - 2, \"ABCDEF\") = \"\" RETURN(\"s\")",
                   "s"},
        ScreenCase{"SubstrLongerThanTheRest", "SUBSTR(4, 99, \"ABCDEF\") = \"EF\" RETURN(\"s\")",
                   "s"},
        ScreenCase{"SubstrOfSubstr", "SUBSTR(1, 2, SUBSTR(2, 3, &SYSAPPL)) = \"SP\" RETURN(\"s\")",
                   "s"},
        // RETURN in its screen form.
        ScreenCase{"ReturnScreen", "RETURN(1, 8, 6)", "OPTION"},
        ScreenCase{"ReturnTrimsTrailingBlanks", "RETURN(2, 1, 10)", "ABCDEFG"},
        ScreenCase{"ReturnAcrossRows", "RETURN(1, 78, 10)", "APSABCDEFG"},
        ScreenCase{"ReturnAllBlanks", "RETURN(10, 1, 20)", ""},
        ScreenCase{"ReturnAtTheBufferSize", "RETURN(25, 1, 10)", ""},
        ScreenCase{"ReturnBeyondTheBufferSize", "RETURN(25, 2, 10)", "<next>"},
        ScreenCase{"ReturnNegativeLength", "RETURN(1, 1, 0 - 1)", "<next>"},
        ScreenCase{"ReturnNegativeRow", "RETURN(0 - 1, 1, 5)", "<next>"},
        ScreenCase{"ReturnNegativeColumn", "RETURN(1, 0 - 1, 5)", "<next>"},
        ScreenCase{"ReturnRowZero", "RETURN(0, 1, 5)", "<next>"},
        ScreenCase{"ReturnZeroDivideInTheLength", "RETURN(1, 1, 5 / 0)", "<next>"},
        ScreenCase{"ReturnAtTheLastPosition", "RETURN(24, 78, 100)", "END"},
        ScreenCase{"ReturnTextIsCutToTheField",
                   "RETURN(\"0123456789012345678901234567890123456789012345678901234567890123456789"
                   "01234567890123456789012345678901234567890123456789012345678901234567890\")",
                   "01234567890123456789012345678901234567890123456789012345678901234567890123"
                   "45678901234567890123456789012345678901234567890123456"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RuleReturn, LengthAbove127IsCut) {
    Fixture f("TRANID: RETURN(1, 1, 200);");
    for (int i = 0; i < 1920; ++i)
        f.scb->screen[i] = uint8_t('A' + i % 26);
    std::string r = f.Tran();
    ASSERT_EQ(r.size(), 127u);
    EXPECT_EQ(r, std::string(reinterpret_cast<const char*>(f.scb->screen), 127));
    EXPECT_NE(f.trace.text.find(f.Addr() + "return len: 200. truncated to 128\n"),
              std::string::npos);
    // Trailing blanks inside the first 127 go.
    std::memset(f.scb->screen + 100, ' ', 40);
    EXPECT_EQ(f.Tran(), std::string(reinterpret_cast<const char*>(f.scb->screen), 100));
}

TEST(RuleTexts, FindComparesAtMost256AndSearchAtMost512Characters) {
    // The screen holds 600 'A's from row 1 on, then a 'B'.
    const std::string a256(256, 'A'), a512(512, 'A');
    Fixture f("TRANID: FIND(1, 1, \"" + a256 + "C\") RETURN(\"find256\");\n" +
              "TRANID: SEARCH(1, 1, \"" + a512 + "C\") RETURN(\"search512\");\n" +
              "TRANID: RETURN(\"none\");");
    std::memset(f.scb->screen, 'A', 600);
    f.scb->screen[600] = 'B';
    EXPECT_EQ(f.Tran(), "find256");
    // Only 512 'A's: a longer SEARCH text still matches on its first 512 characters, a
    // FIND text on its first 256 only where 256 'A's follow.
    Fixture g("TRANID: FIND(1, 258, \"" + a256 + "\") RETURN(\"find\");\n" +
              "TRANID: SEARCH(0, 0, \"" + a512 + "C\") AND &SYSROW = 1 AND &SYSCOL = 1 " +
              "RETURN(\"search512\");");
    std::memset(g.scb->screen, 'A', 512);
    EXPECT_EQ(g.Tran(), "search512");
}

TEST(RuleReturn, BufferSizeBoundsTheImage) {
    // Before the terminal type is known the buffer is 4,096 positions with 24 x 80.
    Fixture f("TRANID: RETURN(52, 15, 50);\nTRANID: FIND(52, 16, \"\") RETURN(\"at end\");\n"
              "TRANID: RETURN(\"none\");");
    f.scb->bufferSize = kScreenBytes;
    f.scb->screen[kScreenBytes - 2] = 'Y';
    f.scb->screen[kScreenBytes - 1] = 'Z';
    EXPECT_EQ(f.Tran(), "YZ");
    f.scb->bufferSize = 99999; // never read beyond the image itself
    EXPECT_EQ(f.Tran(), "YZ");
}

TEST(RuleList, FirstMatchingRuleOfTheDirectionWins) {
    Fixture f("TRANID: RETURN(\"in1\") ONINPUT;\n"
              "TRANID: 1 = 2 RETURN(\"out-false\");\n"
              "TRANID: RETURN(\"out1\");\n"
              "TRANID: RETURN(\"out2\") ONOUTPUT;\n"
              "TRANID: RETURN(\"in2\") ONINPUT;\n");
    EXPECT_EQ(f.Tran(DIR_INPUT), "in1");
    EXPECT_EQ(f.Tran(DIR_OUTPUT), "out1");
    Fixture none("TRANID: RETURN(\"in\") ONINPUT;");
    EXPECT_EQ(none.Tran(DIR_OUTPUT), "<none>");
    Fixture empty("APPLID: RETURN(\"a\");");
    EXPECT_EQ(empty.Tran(DIR_OUTPUT), "<none>");
    EXPECT_EQ(empty.Appl(DIR_OUTPUT), "a");
}

TEST(RuleList, ReturnWithoutValueTriesTheNextRule) {
    Fixture f("TRANID: RETURN(0 - 1, 1, 4);\nTRANID: RETURN(\"second\");");
    EXPECT_EQ(f.Tran(), "second");
    EXPECT_NE(f.trace.text.find(f.Addr() + "return_row: -1\n"), std::string::npos);
}

TEST(RuleTraceText, TracesARuleAsItRuns) {
    Fixture f("TRANID: &SYSCROW / 0 = 1 RETURN(\"div\");\n"
              "TRANID: FIND(2, 1, \"AB\") AND SEARCH(0, 0, \"KEY\") RETURN(&SYSROW, 1, 80);\n");
    FillScreen(*f.scb);
    EXPECT_EQ(f.Tran(), "         KEY");
    const std::string a = f.Addr();
    const std::string expected =
        "Condition: ((&SYSCROW / 0) EQ 1) onoutput\n" + a + "OP_INT 0\n" + a +
        "OP_VAR &SYSCROW=5\n" + a + "RULEC ZERO DIVIDE EXCEPTION\n" + a + "OP_INT 1\n" + a +
        "0 OP_COND EQ 1\n" + a + "EXCEPTION. CONDITION FALSE\n" +
        "Condition: FIND(2, 1, \"AB\") AND SEARCH(0, 0, \"KEY\") onoutput\n" + a + "OP_AND\n" + a +
        "FIND(2, 1, \"AB\")\n" + a + "OP_INT 2\n" + a + "OP_INT 1\n" + a + "Find text: AB\n" + a +
        "SEARCH(0, 0, \"KEY\")\n" + a + "OP_INT 0\n" + a + "OP_INT 0\n" + a +
        "search_row=0, search_col=0\n" + a + "SEARCH: \"KEY\" FOUND at row 3, col 10 \n" + a +
        "CONDITION TRUE\n" + a + "OP_VAR &SYSROW=3\n" + a + "OP_INT 1\n" + a + "OP_INT 80\n" + a +
        "RETURNING:          KEY\n";
    EXPECT_EQ(f.trace.text, expected);
}

TEST(RuleTraceText, NamesComparatorsVariablesAndFailures) {
    Fixture f("TRANID: &SYSKEY != &SYSPF3 RETURN(\"a\");\n"
              "TRANID: FIND(30, 1, \"X\") RETURN(\"b\");\n"
              "TRANID: SEARCH(1, 0, \"QQ\") RETURN(\"c\");\n"
              "TRANID: SUBSTR(1, 2, &SYSAPPL) = \"IC\" RETURN(\"text\");\n");
    FillScreen(*f.scb);
    EXPECT_EQ(f.Tran(), "text");
    const std::string a = f.Addr();
    for (const std::string& line :
         {a + "OP_VAR &SYSAID=243\n", a + "OP_VAR &SYSPF3=243\n", a + "243 OP_COND_NE 243\n",
          a + "CONDITION FALSE\n", a + "Find offset: 2320 outside buffer boundary.\n",
          a + "SEARCH: \"QQ\" NOT FOUND\n", a + "OP_VAR &SYSAPPL=CICSPROD\n", a + "OP_SUBSTR IC\n",
          a + "IC OP_COND EQ IC\n", a + "return_text: text\n"})
        EXPECT_NE(f.trace.text.find(line), std::string::npos) << line << f.trace.text;
}

TEST(RuleTraceText, ArithmeticRightOperandFirst) {
    // ((((1 + 2) - 3) * 4) % 5): each operator evaluates its right operand first.
    Fixture f("TRANID: 1 + 2 - 3 * 4 % 5 = 1 RETURN(\"a\");");
    f.Tran();
    const std::string a = f.Addr();
    const std::string sequence = a + "OP_INT 5\n" + a + "OP_INT 4\n" + a + "OP_INT 3\n" + a +
                                 "OP_INT 2\n" + a + "OP_INT 1\n" + a + "OP_ADD\n" + a +
                                 "OP_SUBTRACT\n" + a + "OP_MULTIPLY\n" + a + "OP_MODULO\n" + a +
                                 "OP_INT 1\n" + a + "0 OP_COND EQ 1\n";
    EXPECT_NE(f.trace.text.find(sequence), std::string::npos) << f.trace.text;
}

TEST(RuleTraceText, NothingIsFormattedWithoutATrace) {
    RuleSet rules = MustCompile("TRANID: SEARCH(0,0,\"KEY\") RETURN(&SYSROW, &SYSCOL, 3);");
    auto scb = Screen24x80();
    FillScreen(*scb);
    Evaluator e;
    const char* r = e.Evaluate(rules.tranid, *scb, DIR_OUTPUT, Page("037"), nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r, "KEY");
}

// A host write that MSM recognises: WCC 0x40, SBA to 0, SF with attribute 0x6C, then the
// text and the identifier in EBCDIC.
std::vector<uint8_t> MsmRecord(const CodePage& page, const std::string& ansi, bool tn3270e) {
    std::vector<uint8_t> rec;
    if (tn3270e)
        rec = {0x00, 0x00, 0x00, 0x00, 0x01};
    for (uint8_t b : {0xF5, 0x40, 0x11, 0x40, 0x40, 0x1D, 0x6C})
        rec.push_back(b);
    for (char c : ansi) {
        int e = 0;
        while (e < 256 && page[uint8_t(e)] != uint8_t(c))
            ++e;
        rec.push_back(uint8_t(e));
    }
    while (rec.size() < (tn3270e ? 5u : 0u) + 24u)
        rec.push_back(0x40);
    return rec;
}

struct MsmCase {
    const char* name;
    const char* page;
    const char* onScreen; // what the host record spells (ANSI); 7 + 8 characters at least
    const char* rule;
    bool tn3270e;
    size_t cut; // record length cut to this when nonzero
    const char* expected;
    const char* msmId;
};

class MsmRules : public ::testing::TestWithParam<MsmCase> {};

TEST_P(MsmRules, MatchTheHostRecord) {
    const MsmCase& c = GetParam();
    Fixture f(std::string("TRANID: ") + c.rule + ";\nTRANID: RETURN(\"<next>\");");
    f.page = Page(c.page);
    std::vector<uint8_t> rec = MsmRecord(f.page, c.onScreen, c.tn3270e);
    if (c.cut)
        rec.resize(c.cut);
    if (c.tn3270e)
        f.scb->clientState |= CLIENT_TN3270E;
    f.scb->hostRecord = rec.data();
    f.scb->hostRecordLength = uint32_t(rec.size());
    EXPECT_EQ(f.Tran(), c.expected) << f.trace.text;
    EXPECT_STREQ(f.scb->msmId, c.msmId);
}

INSTANTIATE_TEST_SUITE_P(
    Records, MsmRules,
    ::testing::Values(MsmCase{"Match", "037", "DFHMENUABCD1234", "MSM(\"DFHM\") RETURN(&SYSMSMID)",
                              false, 0, "ABCD1234", "ABCD1234"},
                      MsmCase{"Mismatch", "037", "DFHMENUABCD1234",
                              "MSM(\"DFHX\") RETURN(&SYSMSMID)", false, 0, "<next>", ""},
                      MsmCase{"Tn3270eHeaderSkipped", "037", "IMSMENU99887766",
                              "MSM(\"IMS\") RETURN(&SYSMSMID)", true, 0, "99887766", "99887766"},
                      MsmCase{"GermanPage", "273",
                              "\xC4NDERN \xC4\xD6\xDC"
                              "12345",
                              "MSM(\"\xC4NDERN\") RETURN(&SYSMSMID)", false, 0,
                              "\xC4\xD6\xDC"
                              "12345",
                              "\xC4\xD6\xDC"
                              "12345"},
                      MsmCase{"GermanTextOnTheUsPage", "037",
                              "\xC4NDERN \xC4\xD6\xDC"
                              "12345",
                              "MSM(\"[NDERN\") RETURN(&SYSMSMID)", false, 0, "<next>", ""},
                      MsmCase{"ShortRecord", "037", "DFHMENUABCD1234",
                              "MSM(\"DFH\") RETURN(&SYSMSMID)", false, 22, "<next>", ""},
                      MsmCase{"ShortTn3270eRecord", "037", "DFHMENUABCD1234",
                              "MSM(\"DFH\") RETURN(\"m\")", true, 26, "<next>", ""},
                      MsmCase{"OnlySixteenCharactersCompared", "037", "ABCDEFGHIJKLMNOP",
                              "MSM(\"ABCDEFGHIJKLMNOPQRS\") RETURN(\"long\")", false, 0, "long",
                              "HIJKLMNO"},
                      MsmCase{"TextLongerThanTheRecord", "037", "ABCDEFGHIJKLMNOP",
                              "MSM(\"ABCDEFGHIJKLMNOP\") RETURN(\"long\")", false, 22, "<next>",
                              ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MsmRule, NeverTrueOutsideAHostRecord) {
    Fixture f("TRANID: MSM(\"DFH\") RETURN(\"m\") ONINPUT;\nTRANID: RETURN(\"other\") ONINPUT;");
    EXPECT_EQ(f.Tran(DIR_INPUT), "other");
}

TEST(MsmRule, PrefixMustBeTheFormattedWrite) {
    Fixture f("TRANID: MSM(\"DFH\") RETURN(\"m\");");
    for (size_t i = 1; i <= 6; ++i) {
        std::vector<uint8_t> rec = MsmRecord(f.page, "DFHMENUABCD1234", false);
        rec[i] ^= 0x01;
        f.scb->hostRecord = rec.data();
        f.scb->hostRecordLength = uint32_t(rec.size());
        EXPECT_EQ(f.Tran(), "<none>") << "byte " << i;
    }
    std::vector<uint8_t> rec = MsmRecord(f.page, "DFHMENUABCD1234", false);
    rec[0] = 0x01; // the write command itself is not compared
    f.scb->hostRecord = rec.data();
    f.scb->hostRecordLength = uint32_t(rec.size());
    EXPECT_EQ(f.Tran(), "m");
}

struct PageScreenCase {
    const char* page;
    std::vector<uint8_t> ebcdic; // written at row 2, column 1
    const char* rule;
};

class PageScreens : public ::testing::TestWithParam<PageScreenCase> {};

TEST_P(PageScreens, RulesReadTheTranslatedScreen) {
    const PageScreenCase& c = GetParam();
    Fixture f(std::string("TRANID: ") + c.rule + ";");
    f.page = Page(c.page);
    TranslateHost(f.page, c.ebcdic.data(), c.ebcdic.size(),
                  reinterpret_cast<char*>(f.scb->screen + 80));
    EXPECT_EQ(f.Tran(), "hit") << c.page;
    // The same bytes through 037 do not satisfy a page-specific rule.
    if (std::strcmp(c.page, "037") != 0) {
        Fixture g(std::string("TRANID: ") + c.rule + ";");
        TranslateHost(g.page, c.ebcdic.data(), c.ebcdic.size(),
                      reinterpret_cast<char*>(g.scb->screen + 80));
        EXPECT_EQ(g.Tran(), "<none>") << c.page;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageScreens,
    ::testing::Values(
        PageScreenCase{"037", {0xC3, 0xC9, 0xC3, 0xE2}, "FIND(2, 1, \"CICS\") RETURN(\"hit\")"},
        PageScreenCase{"273",
                       {0x4A, 0xD5, 0xC4, 0xC5, 0xD9, 0xD5}, // ÄNDERN
                       "FIND(2, 1, \"\xC4NDERN\") RETURN(\"hit\")"},
        PageScreenCase{"285",
                       {0x5B, 0xF1, 0xF0}, // £10
                       "SEARCH(2, 0, \"\xA3"
                       "10\") RETURN(\"hit\")"},
        PageScreenCase{"871",
                       {0xC0, 0xC1}, // þA
                       "SUBSTR(0, 2, \"\xFE"
                       "A\") ~= \"\xFE"
                       "a\" AND FIND(2, 1, \"\xFE"
                       "A\") RETURN(\"hit\")"},
        PageScreenCase{"297",
                       {0x7C, 0x40, 0xD7, 0xC1, 0xD9, 0xC9, 0xE2}, // à PARIS
                       "SEARCH(0, 0, \"\xE0 PARIS\") AND &SYSROW = 2 RETURN(\"hit\")"}));

struct GeometryCase {
    const char* type;
    bool own;
    int rows, columns, size;
};

class Geometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(Geometry, AlternateSizeOfTheModel) {
    const GeometryCase& c = GetParam();
    Scb scb;
    std::strcpy(scb.terminalType, c.type);
    scb.rows = 24;
    scb.columns = 80;
    scb.bufferSize = 1920;
    ScreenGeometry g;
    EXPECT_EQ(AlternateGeometry(c.type, {24, 80, 1920}, g), c.own);
    SetAlternateGeometry(scb);
    EXPECT_EQ(scb.rows, c.rows);
    EXPECT_EQ(scb.columns, c.columns);
    EXPECT_EQ(scb.bufferSize, c.size);
}

INSTANTIATE_TEST_SUITE_P(Models, Geometry,
                         ::testing::Values(GeometryCase{"IBM-3278-2", true, 24, 80, 1920},
                                           GeometryCase{"IBM-3279-2-E", true, 24, 80, 1920},
                                           GeometryCase{"IBM-3278-3", true, 32, 80, 2560},
                                           GeometryCase{"IBM-3278-4-E", true, 43, 80, 3440},
                                           GeometryCase{"IBM-3279-5", true, 27, 132, 3564},
                                           GeometryCase{"IBM-DYNAMIC", true, 24, 80, 4096},
                                           GeometryCase{"NVT", false, 24, 80, 1920},
                                           GeometryCase{"IBM-3278-9", false, 24, 80, 1920},
                                           GeometryCase{"VT100", false, 24, 80, 1920}));

TEST(Geometry, ModelFiveRulesSeeTheWideScreen) {
    Fixture f("TRANID: &SYSROWS = 27 AND &SYSCOLS = 132 AND FIND(27, 130, \"XYZ\") "
              "RETURN(27, 131, 5);");
    std::strcpy(f.scb->terminalType, "IBM-3278-5-E");
    SetAlternateGeometry(*f.scb);
    ClearScreen(*f.scb);
    PutText(*f.scb, 27, 130, "XYZ");
    EXPECT_EQ(f.Tran(), "YZ");
    SetCursor(*f.scb, 132 + 5);
    EXPECT_EQ(f.scb->cursorRow, 2);
    EXPECT_EQ(f.scb->cursorColumn, 6);
}

} // namespace
