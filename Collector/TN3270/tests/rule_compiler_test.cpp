// The rule language compiler: listings, compiled form, every message with its line and
// token, parser limits and repeated compiles in one process.
#include "rule_test_support.h"
#include "rules.h"

#include <gtest/gtest.h>

#include <string>

using namespace qor::tn;
using qor::tn::testing::MustCompile;
using qor::tn::testing::RecordingOutput;
using qor::tn::testing::TempRuleFile;

namespace {

const char kBanner[] = "*********************************************************************\n"
                       "*  Zelmor Transaction Description Language Compiler V1.1.0          *\n"
                       "*             Build: Apr  4 2006 15:52:10                           *\n"
                       "*********************************************************************\n"
                       "\n";

TEST(RuleCompilerFile, ListsARepresentativeRuleBase) {
    const std::string source =
        "# emulators first\n"
        "EMULATOR(PCOMM.EXE);\n"
        "emulator ( wrq3270.exe ) ;\n"
        "APPLID: RETURN(\"CICS\");\n"
        "applid: find(1, 2, \"KSDS\") and &SYSKEY = &SYSPF3\n"
        "        return(\"TSO\") oninput;\n"
        "TRANID: SEARCH(0, 0, \"MENU\") RETURN(&SYSROW + 1, 1, 8) ONOUTPUT;\n"
        "TRANID: (SUBSTR(2, 3, \"ABCDEF\") ~EQ \"cde\") RETURN(&SYSTRAN);\n"
        "TRANID: MSM(\"DFH\") AND 1 + 2 * 3 >= 9 RETURN(&SYSMSMID) ONINPUT;\n"
        "TRANID: &SYSAPPL != \"X\" AND &SYSCROW < 3 AND &SYSCCOL > 4\n"
        "    RETURN(1, 1, &SYSCOLS % 7 - 1 / 2);\n";
    const std::string path = TempRuleFile("golden.rul", source);
    RecordingOutput out;
    CompileResult r = CompileRuleFile(path, out);
    ASSERT_EQ(r.status, CompileStatus::Ok) << out.transcript;
    const std::string expected = std::string(kBanner) + "Rulebase input file: " + path + "\n" +
                                 "Emulator(PCOMM.EXE)\n"
                                 "Emulator(wrq3270.exe)\n"
                                 "APPLID :\n"
                                 "\tRETURN(\"CICS\")\n"
                                 "\tONOUTPUT  ;\n"
                                 "APPLID :\n"
                                 "\tFIND(1, 2, \"KSDS\") AND (&SYSKEY EQ &SYSPF3)\n"
                                 "\tRETURN(\"TSO\")\n"
                                 "\tONINPUT  ;\n"
                                 "TRANID :\n"
                                 "\tSEARCH(0, 0, \"MENU\")\n"
                                 "\tRETURN( (&SYSROW + 1) ,1 ,8 )\n"
                                 "\tONOUTPUT  ;\n"
                                 "TRANID :\n"
                                 "\t(SUBSTR(2, 3, \"ABCDEF\") ~= \"cde\")\n"
                                 "\tRETURN(&SYSTRAN)\n"
                                 "\tONOUTPUT  ;\n"
                                 "TRANID :\n"
                                 "\tMSM(\"DFH\") AND (((1 + 2) * 3) GE 9)\n"
                                 "\tRETURN(&SYSMSMID)\n"
                                 "\tONINPUT  ;\n"
                                 "TRANID :\n"
                                 "\t(&SYSAPPL NE \"X\") AND (&SYSCROW LT 3) AND (&SYSCCOL GT 4)\n"
                                 "\tRETURN( 1 ,1 ,(((&SYSCOLS % 7) - 1) / 2) )\n"
                                 "\tONOUTPUT  ;\n"
                                 "Rulebase compiled successfully\n"
                                 "\n";
    EXPECT_EQ(out.transcript, expected);
    EXPECT_EQ(r.emulators, (std::vector<std::string>{"PCOMM.EXE", "wrq3270.exe"}));
    EXPECT_EQ(r.rules.applid.size(), 2u);
    EXPECT_EQ(r.rules.tranid.size(), 4u);
}

TEST(RuleCompilerFile, MissingFileIsAFailedCompile) {
    const std::string path = std::string(::testing::TempDir()) + "tn_rules_no_such_file.rul";
    RecordingOutput out;
    CompileResult r = CompileRuleFile(path, out);
    EXPECT_EQ(r.status, CompileStatus::Failed);
    EXPECT_EQ(out.transcript,
              std::string(kBanner) + "Failed to open rulebase file: " + path + "\n");
}

#ifndef _WIN32
TEST(RuleCompilerFile, InputFailureIsFatal) {
    // A folder opens for reading here but cannot be read: the scanner's input failure.
    const std::string path = ::testing::TempDir();
    RecordingOutput out;
    CompileResult r = CompileRuleFile(path, out);
    EXPECT_EQ(r.status, CompileStatus::Fatal);
    EXPECT_EQ(out.fatals, std::vector<std::string>{"input in flex scanner failed"});
    EXPECT_EQ(out.transcript, std::string(kBanner) + "Rulebase input file: " + path + "\n" +
                                  "Rulebase  compile failed\n");
}
#endif

TEST(RuleCompilerFile, ErrorIsReportedBeforeTheFailedLine) {
    const std::string path = TempRuleFile("error.rul", "APPLID: RETURN(\"A\");\n"
                                                       "\n"
                                                       "# comment\n"
                                                       "TRANID: RETURN(\"B\")\n"
                                                       "\n"
                                                       "\n"
                                                       "   \tTRANID: RETURN \"C\";\n");
    RecordingOutput out;
    CompileResult r = CompileRuleFile(path, out);
    EXPECT_EQ(r.status, CompileStatus::Failed);
    EXPECT_TRUE(r.rules.empty());
    const std::string tail = " " + path + " (7) : TRANID: RETURN \"C\";\n" +
                             "*** Error *** syntax error \"TRANID\"\n" +
                             "Rulebase  compile failed\n";
    ASSERT_GE(out.transcript.size(), tail.size());
    EXPECT_EQ(out.transcript.substr(out.transcript.size() - tail.size()), tail);
}

struct ListingCase {
    const char* name;
    const char* source;
    const char* listing;
};

class RuleListing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(RuleListing, PrintsTheStatement) {
    RecordingOutput out;
    CompileResult r = CompileRuleText("t.rul", GetParam().source, out);
    ASSERT_EQ(r.status, CompileStatus::Ok) << out.transcript;
    EXPECT_EQ(out.listing, GetParam().listing);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, RuleListing,
    ::testing::Values(
        ListingCase{"OnlyReturn", "APPLID: RETURN(\"IMS\");",
                    "APPLID :\n\tRETURN(\"IMS\")\n\tONOUTPUT  ;\n"},
        ListingCase{"KeywordsInAnyCase", "ApPlId: ReTuRn(\"x\") OnInPuT;",
                    "APPLID :\n\tRETURN(\"x\")\n\tONINPUT  ;\n"},
        ListingCase{"WordComparators",
                    "TRANID: 1 EQ 1 AND 2 LT 3 AND 4 GT 5 AND 6 LE 7 AND 8 GE 9 AND 1 NE 2 "
                    "AND \"a\" ~EQ \"b\" AND \"c\" ~= \"d\" RETURN(\"r\");",
                    "TRANID :\n\t(1 EQ 1) AND (2 LT 3) AND (4 GT 5) AND (6 LE 7) AND (8 GE 9) "
                    "AND (1 NE 2) AND (\"a\" ~= \"b\") AND (\"c\" ~= \"d\")\n\tRETURN(\"r\")\n"
                    "\tONOUTPUT  ;\n"},
        ListingCase{"SignComparators",
                    "TRANID: 1=1 AND 2<3 AND 4>5 AND 6<=7 AND 8>=9 AND 1!=2 RETURN(\"r\");",
                    "TRANID :\n\t(1 EQ 1) AND (2 LT 3) AND (4 GT 5) AND (6 LE 7) AND (8 GE 9) "
                    "AND (1 NE 2)\n\tRETURN(\"r\")\n\tONOUTPUT  ;\n"},
        ListingCase{"OnePrecedenceFromTheLeft", "TRANID: 1 + 2 * 3 - 4 / 5 % 6 = 0 RETURN(\"r\");",
                    "TRANID :\n\t((((((1 + 2) * 3) - 4) / 5) % 6) EQ 0)\n\tRETURN(\"r\")\n"
                    "\tONOUTPUT  ;\n"},
        ListingCase{"ParenthesesGroup", "TRANID: (1 + (2 * 3)) = ((7)) RETURN(\"r\");",
                    "TRANID :\n\t((1 + (2 * 3)) EQ 7)\n\tRETURN(\"r\")\n\tONOUTPUT  ;\n"},
        ListingCase{"ParenthesisedConditions",
                    "TRANID: ((FIND(1,1,\"A\")) AND (MSM(\"M\"))) RETURN(\"r\") ONINPUT;",
                    "TRANID :\n\tFIND(1, 1, \"A\") AND MSM(\"M\")\n\tRETURN(\"r\")\n"
                    "\tONINPUT  ;\n"},
        ListingCase{"SubstrOfVariable",
                    "TRANID: SUBSTR(&SYSCOL - 1, 4, &SYSAPPL) = \"CICS\" RETURN(&SYSAPPL);",
                    "TRANID :\n\t(SUBSTR((&SYSCOL - 1), 4, &SYSAPPL) EQ \"CICS\")\n"
                    "\tRETURN(&SYSAPPL)\n\tONOUTPUT  ;\n"},
        ListingCase{"AidConstants",
                    "TRANID: &SYSKEY = &SYSCLEAR AND &SYSKEY != &SYSPA1 AND &SYSPF24 = &SYSATTN "
                    "RETURN(\"k\") ONINPUT;",
                    "TRANID :\n\t(&SYSKEY EQ &SYSCLEAR) AND (&SYSKEY NE &SYSPA1) AND "
                    "(&SYSPF24 EQ &SYSATTN)\n\tRETURN(\"k\")\n\tONINPUT  ;\n"},
        ListingCase{"SearchWithZeroRowAndColumn", "TRANID: SEARCH(0,0,\"X\") RETURN(\"s\");",
                    "TRANID :\n\tSEARCH(0, 0, \"X\")\n\tRETURN(\"s\")\n\tONOUTPUT  ;\n"},
        ListingCase{"MsmOnInputInTranid", "TRANID: MSM(\"A\") RETURN(\"m\") ONINPUT;",
                    "TRANID :\n\tMSM(\"A\")\n\tRETURN(\"m\")\n\tONINPUT  ;\n"},
        ListingCase{"EscapedQuoteAndNoOtherEscapes", "APPLID: RETURN(\"say \\\"hi\\\" \\n\");",
                    "APPLID :\n\tRETURN(\"say \"hi\" \\n\")\n\tONOUTPUT  ;\n"},
        ListingCase{"StringAcrossLines", "APPLID: RETURN(\"two\nlines\");",
                    "APPLID :\n\tRETURN(\"two\nlines\")\n\tONOUTPUT  ;\n"},
        ListingCase{"CrLfLineEnds", "APPLID:\r\nRETURN(\"w\");\r\n",
                    "APPLID :\n\tRETURN(\"w\")\n\tONOUTPUT  ;\n"},
        ListingCase{"LargeLiteralStopsAtTheLargestInteger",
                    "TRANID: 99999999999 = 2147483647 RETURN(\"big\");",
                    "TRANID :\n\t(2147483647 EQ 2147483647)\n\tRETURN(\"big\")\n"
                    "\tONOUTPUT  ;\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    const char* source;
    int line;
    const char* message;
    const char* token; // null: no token
};

class RuleErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RuleErrors, ReportsTheMessageOnItsLine) {
    const ErrorCase& c = GetParam();
    RecordingOutput out;
    CompileResult r = CompileRuleText("t.rul", c.source, out);
    EXPECT_EQ(r.status, CompileStatus::Failed);
    EXPECT_TRUE(r.rules.empty());
    ASSERT_EQ(out.errors.size(), 1u) << out.transcript;
    const CompileError& e = out.errors[0];
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(e.line, c.line);
    EXPECT_EQ(e.hasToken, c.token != nullptr);
    if (c.token) {
        EXPECT_EQ(e.token, c.token);
    }
}

const char* const kPad = "APPLID: RETURN(\"ok\");\n";

INSTANTIATE_TEST_SUITE_P(
    Messages, RuleErrors,
    ::testing::Values(
        ErrorCase{"SyntaxError", "APPLID: RETURN(\"A\") ;\nTRANID RETURN(\"B\");", 2,
                  "syntax error", "RETURN"},
        ErrorCase{"SyntaxErrorAtStringToken", "APPLID: \"x\" RETURN(\"A\");", 1, "syntax error",
                  "RETURN"},
        ErrorCase{"MissingSemicolonAtTheEnd", "APPLID: RETURN(\"A\")", 1, "syntax error", nullptr},
        ErrorCase{"LowerCaseComparatorIsAName", "TRANID: 1 eq 1 RETURN(\"A\");", 1, "syntax error",
                  "eq"},
        ErrorCase{"NameInAnExpression", "TRANID: ABC = 1 RETURN(\"A\");", 1, "syntax error", "ABC"},
        ErrorCase{"EmptyRuleBase", "# nothing\n", 1, "syntax error", nullptr},
        ErrorCase{"LowerCaseVariable", "TRANID: &sysrows = 24 RETURN(\"A\");", 1,
                  "Invalid variable", "&sysrows"},
        ErrorCase{"UnknownVariable", "\n\nTRANID: &SYSPF25 = &SYSKEY RETURN(\"A\");", 3,
                  "Invalid variable", "&SYSPF25"},
        ErrorCase{"Underscore", "APPLID: RETURN(\"A\")_;", 1, "invalid character", "_"},
        ErrorCase{"Dollar", "APPLID: $", 1, "invalid character", "$"},
        ErrorCase{"LoneBang", "TRANID: 1 ! 2 RETURN(\"A\");", 1, "invalid character", "!"},
        ErrorCase{"LoneTilde", "TRANID: 1 ~ 2 RETURN(\"A\");", 1, "invalid character", "~"},
        ErrorCase{"LoneCarriageReturn", "APPLID:\r RETURN(\"A\");", 1, "invalid character", "\r"},
        ErrorCase{"HashInsideALine", "APPLID: RETURN(\"A\"); # no comment", 1, "invalid character",
                  "#"},
        ErrorCase{"AddString", "TRANID: 1 + \"a\" = 1 RETURN(\"A\");", 1,
                  "incompatible data types for operation: 1 + \"a\"\n", nullptr},
        ErrorCase{"SubtractKey", "TRANID: &SYSKEY - 1 = 1 RETURN(\"A\");", 1,
                  "incompatible data types for operation: &SYSKEY - 1\n", nullptr},
        ErrorCase{"MultiplyString", "TRANID: &SYSAPPL * 2 = 1 RETURN(\"A\");", 1,
                  "incompatible data types for operation: &SYSAPPL * 2\n", nullptr},
        ErrorCase{"DivideKey", "TRANID: 4 / &SYSPF1 = 1 RETURN(\"A\");", 1,
                  "incompatible data types for operation: 4 / &SYSPF1\n", nullptr},
        ErrorCase{"ModuloString", "TRANID: SUBSTR(0,1,\"ab\") % 2 = 1 RETURN(\"A\");", 1,
                  "incompatible data types for operation: SUBSTR(0, 1, \"ab\") % 2\n", nullptr},
        ErrorCase{"KeyAgainstInteger", "TRANID: &SYSKEY = 3 RETURN(\"A\");", 1,
                  "incompatible data types for operation &SYSKEY EQ 3", nullptr},
        ErrorCase{"StringLessThanInteger", "TRANID: \"a\" < 3 RETURN(\"A\");", 1,
                  "incompatible data types for operation \"a\" LT 3", nullptr},
        ErrorCase{"CaseFreeEqualityOfInteger", "TRANID: 1 ~= \"a\" RETURN(\"A\");", 1,
                  "incompatible data types for operation 1 ?? \"a\"", nullptr},
        ErrorCase{"NotEqualKeyString", "TRANID: &SYSENTER != &SYSTRAN RETURN(\"A\");", 1,
                  "incompatible data types for operation &SYSENTER NE &SYSTRAN", nullptr},
        ErrorCase{"FindRowString", "TRANID: FIND(\"1\", 1, \"X\") RETURN(\"A\");", 1,
                  "find: incompatible data type for row value: \"1\"\n", nullptr},
        ErrorCase{"FindRowZero", "TRANID: FIND(0, 1, \"X\") RETURN(\"A\");", 1,
                  "find: do not specify zero for row value\n", nullptr},
        ErrorCase{"FindColumnKey", "TRANID: FIND(1, &SYSKEY, \"X\") RETURN(\"A\");", 1,
                  "find: incompatible data type for column value: &SYSKEY\n", nullptr},
        ErrorCase{"FindColumnZero", "TRANID: FIND(2, 0, \"X\") RETURN(\"A\");", 1,
                  "find: do not specify zero for column value\n", nullptr},
        ErrorCase{"SearchRowString", "TRANID: SEARCH(&SYSAPPL, 0, \"X\") RETURN(\"A\");", 1,
                  "search: incompatible data type for row value: &SYSAPPL\n", nullptr},
        ErrorCase{"SearchColumnKey", "TRANID: SEARCH(0, &SYSPA2, \"X\") RETURN(\"A\");", 1,
                  "search: incompatible data type for column value: &SYSPA2\n", nullptr},
        ErrorCase{"ReturnRowString", "TRANID: RETURN(\"1\", 1, 8);", 1,
                  "return: incompatible data type for row value: \"1\"\n", nullptr},
        ErrorCase{"ReturnColumnKey", "TRANID: RETURN(1, &SYSKEY, 8);", 1,
                  "return: incompatible data type for column value: &SYSKEY\n", nullptr},
        ErrorCase{"ReturnLengthString", "TRANID: RETURN(1, 1, \"8\");", 1,
                  "return: incompatible data type for length value: \"8\"\n", nullptr},
        ErrorCase{"ReturnSubstr", "TRANID: RETURN(SUBSTR(0, 2, &SYSTRAN));", 1,
                  "return: non-string expression", nullptr},
        ErrorCase{"ReturnInteger", "APPLID: RETURN(&SYSROWS);", 1, "return: non-string expression",
                  nullptr},
        ErrorCase{"ReturnKey", "APPLID: RETURN(&SYSPF1);", 1, "return: non-string expression",
                  nullptr},
        ErrorCase{"SubstrOffset", "TRANID: SUBSTR(\"0\", 1, \"ab\") = \"a\" RETURN(\"A\");", 1,
                  "SUBSTR: invalid data type for operand 1", nullptr},
        ErrorCase{"SubstrLength", "TRANID: SUBSTR(0, &SYSKEY, \"ab\") = \"a\" RETURN(\"A\");", 1,
                  "SUBSTR: invalid data type for operand 2", nullptr},
        ErrorCase{"SubstrString", "TRANID: SUBSTR(0, 1, 5) = \"a\" RETURN(\"A\");", 1,
                  "SUBSTR: invalid data type for operand 3", nullptr},
        ErrorCase{"MsmOnInputInApplid",
                  "APPLID: RETURN(\"ok\");\nAPPLID: FIND(1,1,\"A\") AND MSM(\"X\")\n"
                  "RETURN(\"A\") ONINPUT;",
                  3, "MSM function not allowed with ONINPUT", nullptr},
        ErrorCase{"ErrorAfterAStringAcrossLines",
                  "APPLID: RETURN(\"one\ntwo\nthree\");\nTRANID: FIND(0,1,\"x\") RETURN(\"B\");", 4,
                  "find: do not specify zero for row value\n", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RuleErrorText, LineTextLosesItsLeadingBlanks) {
    RecordingOutput out;
    CompileRuleText("dir/t.rul", std::string(kPad) + " \t  TRANID: RETURN(1);\n", out);
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_EQ(out.errors[0].lineText, "TRANID: RETURN(1);");
    EXPECT_EQ(FormatErrorLines("dir/t.rul", out.errors[0]),
              " dir/t.rul (2) : TRANID: RETURN(1);\n*** Error *** return: non-string expression\n");
    EXPECT_EQ(FormatErrorBox("dir/t.rul", out.errors[0]),
              "Rulebase: dir/t.rul\nLine(2)\nTRANID: RETURN(1);\nreturn: non-string expression");
}

TEST(RuleErrorText, TokenIsQuotedAfterTheMessage) {
    RecordingOutput out;
    CompileRuleText("t.rul", "APPLID: RETURN(&SYSFOO);", out);
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_EQ(
        FormatErrorLines("t.rul", out.errors[0]),
        " t.rul (1) : APPLID: RETURN(&SYSFOO);\n*** Error *** Invalid variable \"&SYSFOO\"\n");
    EXPECT_EQ(FormatErrorBox("t.rul", out.errors[0]),
              "Rulebase: t.rul\nLine(1)\nAPPLID: RETURN(&SYSFOO);\nInvalid variable \"&SYSFOO\"");
}

TEST(RuleCompiledForm, HoldsCodesKindsAndDirections) {
    RuleSet s = MustCompile("APPLID: RETURN(\"A\");\n"
                            "TRANID: 1 < 2 AND \"a\" ~= \"b\" RETURN(&SYSTRAN) ONINPUT;\n"
                            "TRANID: FIND(1,2,\"xyz\") RETURN(3, 4, 5) ONOUTPUT;\n");
    ASSERT_EQ(s.applid.size(), 1u);
    EXPECT_EQ(s.applid[0].condition, nullptr);
    EXPECT_EQ(s.applid[0].direction, DIR_OUTPUT);
    EXPECT_EQ(s.applid[0].ret.kind, ReturnKind::Text);
    EXPECT_EQ(s.applid[0].ret.text, "A");
    ASSERT_EQ(s.tranid.size(), 2u);
    const Rule& r0 = s.tranid[0];
    EXPECT_EQ(r0.direction, DIR_INPUT);
    ASSERT_NE(r0.condition, nullptr);
    EXPECT_EQ(r0.condition->kind, NodeKind::And);
    EXPECT_EQ(r0.condition->left->kind, NodeKind::Comparison);
    EXPECT_EQ(r0.condition->left->value, CMP_LT);
    EXPECT_EQ(r0.condition->right->value, CMP_CIEQ);
    EXPECT_EQ(r0.ret.kind, ReturnKind::Variable);
    EXPECT_EQ(r0.ret.variable->variable->var, Var::SysTran);
    const Rule& r1 = s.tranid[1];
    EXPECT_EQ(r1.condition->kind, NodeKind::Find);
    EXPECT_EQ(r1.condition->text, "xyz");
    EXPECT_EQ(r1.condition->left->value, 1);
    EXPECT_EQ(r1.condition->right->value, 2);
    EXPECT_EQ(r1.ret.kind, ReturnKind::Screen);
    EXPECT_EQ(r1.ret.row->value, 3);
    EXPECT_EQ(r1.ret.column->value, 4);
    EXPECT_EQ(r1.ret.length->value, 5);
}

TEST(RuleCompiledForm, ComparatorCodes) {
    const struct {
        const char* op;
        int32_t code;
    } cases[] = {{"=", 0},  {"EQ", 0}, {"<", 1},  {"LT", 1}, {">", 2},  {"GT", 2}, {"<=", 3},
                 {"LE", 3}, {">=", 4}, {"GE", 4}, {"!=", 5}, {"NE", 5}, {"~=", 6}, {"~EQ", 6}};
    for (const auto& c : cases) {
        RuleSet s = MustCompile(std::string("TRANID: \"a\" ") + c.op + " \"b\" RETURN(\"r\");");
        ASSERT_EQ(s.tranid.size(), 1u) << c.op;
        EXPECT_EQ(s.tranid[0].condition->value, c.code) << c.op;
    }
}

TEST(RuleInput, LastLineWithoutLineEndCompilesAlike) {
    const std::string body = "APPLID: RETURN(\"A\");\nTRANID: RETURN(\"B\") ONINPUT;";
    RecordingOutput with, without;
    CompileResult a = CompileRuleText("t.rul", body + "\n", with);
    CompileResult b = CompileRuleText("t.rul", body, without);
    ASSERT_EQ(a.status, CompileStatus::Ok);
    ASSERT_EQ(b.status, CompileStatus::Ok);
    EXPECT_EQ(with.listing, without.listing);
    EXPECT_EQ(b.rules.tranid.size(), 1u);
    // A comment as the very last line needs the extra line end too.
    RecordingOutput c;
    EXPECT_EQ(CompileRuleText("t.rul", body + "\n# end", c).status, CompileStatus::Ok);
}

std::string Nested(int depth) {
    return "TRANID: " + std::string(size_t(depth), '(') + "1" + std::string(size_t(depth), ')') +
           " = 1 RETURN(\"n\");";
}

std::string Chain(int terms) {
    std::string s = "TRANID: 1";
    for (int i = 1; i < terms; ++i)
        s += " + 1";
    return s + " = 1 RETURN(\"c\");";
}

TEST(RuleParserLimits, DeepNestingUpToTheStack) {
    MustCompile(Nested(100));
    MustCompile(Nested(400));
    MustCompile(Chain(400));
}

TEST(RuleParserLimits, NestingBeyondTheStackOverflows) {
    for (const std::string& source : {Nested(600), Nested(5000), Chain(600), Chain(20000)}) {
        RecordingOutput out;
        CompileResult r = CompileRuleText("t.rul", std::string(kPad) + source, out);
        EXPECT_EQ(r.status, CompileStatus::Failed);
        ASSERT_EQ(out.errors.size(), 1u);
        EXPECT_EQ(out.errors[0].message, "yacc stack overflow");
        EXPECT_FALSE(out.errors[0].hasToken);
        EXPECT_EQ(out.errors[0].line, 2);
    }
}

TEST(RuleFatal, UnterminatedStringIsAFatalFailedCompile) {
    RecordingOutput out;
    CompileResult r = CompileRuleText("t.rul", std::string(kPad) + "TRANID: RETURN(\"open;\n", out);
    EXPECT_EQ(r.status, CompileStatus::Fatal);
    EXPECT_TRUE(r.rules.empty());
    EXPECT_EQ(out.fatals, std::vector<std::string>{"Unterminated character string"});
    EXPECT_TRUE(out.errors.empty());
}

TEST(RuleRepeat, EveryCompileStartsAfresh) {
    // Alternate bad and good inputs in one process: line counts, scanner and parser state
    // never carry over.
    for (int round = 0; round < 3; ++round) {
        RecordingOutput bad;
        EXPECT_EQ(CompileRuleText("t.rul", "APPLID: RETURN(\"x", bad).status, CompileStatus::Fatal);
        RecordingOutput bad2;
        CompileRuleText("t.rul", "\n\nAPPLID: (((", bad2);
        ASSERT_EQ(bad2.errors.size(), 1u);
        EXPECT_EQ(bad2.errors[0].line, 3);
        RecordingOutput bad3;
        CompileRuleText("t.rul", "TRANID: ~", bad3);
        ASSERT_EQ(bad3.errors.size(), 1u);
        EXPECT_EQ(bad3.errors[0].line, 1);
        EXPECT_EQ(bad3.errors[0].message, "invalid character");
        RuleSet good = MustCompile("APPLID: RETURN(\"x\");");
        EXPECT_EQ(good.applid.size(), 1u);
    }
}

TEST(RuleBaseSets, FailedRecompileKeepsTheActiveRules) {
    RuleBase base;
    RecordingOutput out;
    std::vector<std::string> emulators;
    const std::string first = TempRuleFile(
        "first.rul", "EMULATOR(A.EXE);\nAPPLID: RETURN(\"ONE\");\nTRANID: RETURN(\"T\");\n");
    ASSERT_EQ(base.Compile(first, out, false, &emulators), CompileStatus::Ok);
    EXPECT_EQ(emulators, std::vector<std::string>{"A.EXE"});
    ASSERT_EQ(base.Active().applid.size(), 1u);
    const Rule* before = &base.Active().applid[0];

    const std::string broken =
        TempRuleFile("broken.rul", "APPLID: RETURN(\"TWO\");\nTRANID: FIND(");
    EXPECT_EQ(base.Compile(broken, out, true), CompileStatus::Failed);
    EXPECT_EQ(&base.Active().applid[0], before);
    EXPECT_EQ(base.Active().applid[0].ret.text, "ONE");
    EXPECT_TRUE(base.Pending().empty());

    const std::string fatal = TempRuleFile("fatal.rul", "APPLID: RETURN(\"TWO);\n");
    EXPECT_EQ(base.Compile(fatal, out, true), CompileStatus::Fatal);
    EXPECT_EQ(base.Active().applid[0].ret.text, "ONE");
    EXPECT_TRUE(base.Pending().empty());

    const std::string second = TempRuleFile("second.rul", "APPLID: RETURN(\"TWO\");\n"
                                                          "APPLID: RETURN(\"THREE\");\n");
    EXPECT_EQ(base.Compile(second, out, true), CompileStatus::Ok);
    ASSERT_EQ(base.Active().applid.size(), 2u);
    EXPECT_EQ(base.Active().applid[0].ret.text, "TWO");
    EXPECT_TRUE(base.Active().tranid.empty());
    EXPECT_TRUE(base.Pending().empty());
}

} // namespace
