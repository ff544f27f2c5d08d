// The console compiler as a user runs it: a child process with its standard output and
// standard error captured, and its exit code.
#include "rule_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#ifdef _WIN32
#define popen _popen
#define pclose _pclose
#else
#include <sys/wait.h>
#endif

namespace {

using qor::tn::testing::TempRuleFile;

std::string RulecPath() {
    std::string p = RULEC_PATH;
#ifdef _WIN32
    // The build tree seen from Wine's drive for the root of the file system.
    if (!p.empty() && p[0] == '/')
        p = "Z:" + p;
    for (char& c : p)
        if (c == '/')
            c = '\\';
#endif
    return p;
}

std::string ReadFile(const std::string& path) {
    std::string s;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

struct RulecRun {
    std::string out, err;
    int code = -1;
};

RulecRun RunRulec(const std::string& args) {
    // One file per test: natively every test runs as its own process, side by side.
    const std::string errPath = std::string(::testing::TempDir()) + "tn_rulec_stderr_" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                ".txt";
    std::remove(errPath.c_str());
    std::string cmd = "\"" + RulecPath() + "\"" + args + " 2>\"" + errPath + "\"";
#ifdef _WIN32
    cmd = "\"" + cmd + "\""; // cmd /c keeps the inner quotes only when the whole line is quoted
#endif
    RulecRun r;
    std::FILE* p = popen(cmd.c_str(), "r");
    EXPECT_NE(p, nullptr) << cmd;
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int status = pclose(p);
#ifdef _WIN32
    r.code = status;
#else
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    r.err = ReadFile(errPath);
    // Text-mode pipes on Windows turn line ends into CR LF.
    for (std::string* s : {&r.out, &r.err}) {
        std::string t;
        for (size_t i = 0; i < s->size(); ++i)
            if (!((*s)[i] == '\r' && i + 1 < s->size() && (*s)[i + 1] == '\n'))
                t += (*s)[i];
        *s = t;
    }
    return r;
}

const char kBanner[] = "*********************************************************************\n"
                       "*  Zelmor Transaction Description Language Compiler V1.1.0          *\n"
                       "*             Build: Apr  4 2006 15:52:10                           *\n"
                       "*********************************************************************\n"
                       "\n";

TEST(Rulec, WithoutArgumentsPrintsUsage) {
    RulecRun r = RunRulec("");
    EXPECT_EQ(r.out, "Usage: rulec <rulefile>\n");
    EXPECT_EQ(r.code, 0);
}

TEST(Rulec, ListsAGoodRuleBaseAndExitsZero) {
    const std::string path =
        TempRuleFile("rulec_good.rul", "EMULATOR(E.EXE);\nAPPLID: RETURN(\"A\");\n"
                                       "TRANID: FIND(1,1,\"X\") RETURN(1, 2, 3) ONINPUT;\n");
    RulecRun r = RunRulec(" \"" + path + "\" ignored-argument");
    EXPECT_EQ(r.out, std::string(kBanner) + "Rulebase input file: " + path + "\n" +
                         "Emulator(E.EXE)\n"
                         "APPLID :\n\tRETURN(\"A\")\n\tONOUTPUT  ;\n"
                         "TRANID :\n\tFIND(1, 1, \"X\")\n\tRETURN( 1 ,2 ,3 )\n\tONINPUT  ;\n"
                         "Rulebase compiled successfully\n\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

TEST(Rulec, SyntaxErrorOnLineSevenExitsOne) {
    const std::string path =
        TempRuleFile("rulec_bad.rul", "# line 1\n"
                                      "APPLID: RETURN(\"A\");\n"
                                      "\n"
                                      "# line 4\n"
                                      "TRANID: RETURN(\"B\");\n"
                                      "\n"
                                      "  TRANID: RETURN(\"C\") ONINPUT ONOUTPUT;\n"
                                      "TRANID: RETURN(\"D\");\n");
    RulecRun r = RunRulec(" \"" + path + "\"");
    EXPECT_EQ(r.out, std::string(kBanner) + "Rulebase input file: " + path + "\n" +
                         "APPLID :\n\tRETURN(\"A\")\n\tONOUTPUT  ;\n"
                         "TRANID :\n\tRETURN(\"B\")\n\tONOUTPUT  ;\n"
                         " " +
                         path + " (7) : TRANID: RETURN(\"C\") ONINPUT ONOUTPUT;\n" +
                         "*** Error *** syntax error \"ONOUTPUT\"\n" +
                         "Rulebase  compile failed\n");
    EXPECT_EQ(r.code, 1);
}

TEST(Rulec, MissingFileExitsOne) {
    const std::string path = std::string(::testing::TempDir()) + "tn_rulec_missing.rul";
    std::remove(path.c_str());
    RulecRun r = RunRulec(" \"" + path + "\"");
    EXPECT_EQ(r.out, std::string(kBanner) + "Failed to open rulebase file: " + path + "\n");
    EXPECT_EQ(r.code, 1);
}

TEST(Rulec, UnterminatedStringGoesToStandardError) {
    const std::string path = TempRuleFile("rulec_open.rul", "APPLID: RETURN(\"A);\n");
    RulecRun r = RunRulec(" \"" + path + "\"");
    EXPECT_EQ(r.err, "Unterminated character string\n");
    EXPECT_EQ(r.out, std::string(kBanner) + "Rulebase input file: " + path + "\n" +
                         "Rulebase  compile failed\n");
    EXPECT_EQ(r.code, 1);
}

} // namespace
