// The document's window-free command lines: the terminal option's parameter string and
// the restart command line.
#include "restart_command.h"
#include "tn3270_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qor;

namespace {

struct CodePageCase {
    int32_t index;
    const char* option;
};

TEST(Tn3270Command, CodePageTableWithClampedIndexes) {
    const CodePageCase cases[] = {
        {0, "/C 273"},  {1, "/C 274"},  {2, "/C 500"},  {3, "/C 037"},  {4, "/C 277"},
        {5, "/C 278"},  {6, "/C 297"},  {7, "/C 273"},  {8, "/C 871"},  {9, "/C 280"},
        {10, "/C 037"}, {11, "/C 277"}, {12, "/C 037"}, {13, "/C 284"}, {14, "/C 278"},
        {15, "/C 500"}, {16, "/C 500"}, {17, "/C 285"}, {18, "/C 037"}, {19, "/C 037"},
        {25, "/C 037"}, {-3, "/C 273"},
    };
    for (const CodePageCase& c : cases)
        EXPECT_STREQ(HostCodePageOption(c.index), c.option) << c.index;
}

struct OptionCase {
    Tn3270Options o;
    const char* text;
};

TEST(Tn3270Command, OptionTextForTraceAndTaskbarStyles) {
    const OptionCase cases[] = {
        {{0, 0, 0, 1007, 0}, ""},
        {{0, 0, 0, 1008, 0}, " /I"},
        {{0, 0, 0, 1009, 0}, " /IM"},
        {{1, 0, 0, 1007, 0}, "/T IO "},
        {{0, 1, 0, 1007, 0}, "/T BUFFER "},
        {{0, 0, 1, 1007, 0}, "/T RULE"},
        {{1, 1, 1, 1008, 0}, "/T IO BUFFER RULE /I"},
        {{1, 0, 1, 1009, 0}, "/T IO RULE /IM"},
    };
    for (const OptionCase& c : cases)
        EXPECT_EQ(Tn3270OptionText(c.o), c.text);
}

TEST(Tn3270Command, WholeParameterString) {
    char out[256];
    ASSERT_TRUE(BuildTn3270Parameters("/E PCOMM.EXE ", {0, 0, 0, 1007, 25}, out, sizeof out));
    // Program, blank, list (ending in a blank), blank, empty options, blank, code page.
    EXPECT_STREQ(out, "Dov3270.exe /E PCOMM.EXE   /C 037");
    ASSERT_TRUE(BuildTn3270Parameters("/E A.EXE B.EXE ", {1, 1, 1, 1009, 8}, out, sizeof out));
    EXPECT_STREQ(out, "Dov3270.exe /E A.EXE B.EXE  /T IO BUFFER RULE /IM /C 871");
    char small[20];
    EXPECT_FALSE(BuildTn3270Parameters("/E PCOMM.EXE ", {}, small, sizeof small));
    EXPECT_STREQ(small, "");
}

struct ListCase {
    const char* list;
    const char* kept;
    std::vector<std::string> refused;
};

TEST(Tn3270Command, ModuleNamesThatCannotSplitTheLine) {
    const ListCase cases[] = {
        {"", "", {}},
        {"/E PCOMM.EXE ", "/E PCOMM.EXE ", {}},
        {"/E A.EXE B_1-2.EXE ", "/E A.EXE B_1-2.EXE ", {}},
        {"/E \"Q\".EXE /X.EXE C.EXE ", "/E C.EXE ", {"\"Q\".EXE", "/X.EXE"}},
        {"/E /X.EXE ", "", {"/X.EXE"}},
        {"PCOMM.EXE ", "", {"PCOMM.EXE "}},
        {"/E A\\B.EXE ", "", {"A\\B.EXE"}},
        {"/E ABCDEFGHIJKLMNOPQRSTUVWXYZ1234.EXE ", "", {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234.EXE"}},
    };
    for (const ListCase& c : cases) {
        std::vector<std::string> refused;
        EXPECT_EQ(FilterTn3270ModuleList(c.list, &refused), c.kept) << c.list;
        EXPECT_EQ(refused, c.refused) << c.list;
    }
}

struct RestartCase {
    const char* commandLine;
    const char* mode;
    const char* expected;
};

TEST(RestartCommand, ModeWordReplacedOrAppended) {
    const std::string path = "C:\\Prog\\QorAgent.exe";
    const RestartCase cases[] = {
        {"\"C:\\Prog\\QorAgent.exe\" -hidden", "normal", "C:\\Prog\\QorAgent.exe -normal"},
        {"c:\\prog\\qoragent.exe -hidden", "normal", "C:\\Prog\\QorAgent.exe -normal"},
        {"\"C:\\Prog\\QorAgent.exe\"", "debug", "C:\\Prog\\QorAgent.exe -debug"},
        {"\"C:\\Prog\\QorAgent.exe\" -logrestart -lockmemory", "admin",
         "C:\\Prog\\QorAgent.exe -LOGRESTART -LOCKMEMORY -admin"},
        // DEBUG is looked for first; every occurrence of the first word found is replaced.
        {"\"C:\\Prog\\QorAgent.exe\" /normal /debug", "hidden",
         "C:\\Prog\\QorAgent.exe /NORMAL /hidden"},
        {"\"C:\\Prog\\QorAgent.exe\" -admin -admin", "silent",
         "C:\\Prog\\QorAgent.exe -silent -silent"},
        {"\"C:\\Prog\\QorAgent.exe\" -hidden", "", "\"C:\\Prog\\QorAgent.exe\" -hidden"},
    };
    for (const RestartCase& c : cases)
        EXPECT_EQ(BuildRestartCommandLine(path, c.commandLine, c.mode), c.expected)
            << c.commandLine;
    EXPECT_EQ(
        LowerAscii(BuildRestartCommandLine(path, "\"C:\\Prog\\QorAgent.exe\" -hidden", "normal")),
        "c:\\prog\\qoragent.exe -normal");
    EXPECT_EQ(RestartArguments(path, "\"C:\\Prog\\QorAgent.exe\" -hidden", "normal"), "-normal");
}

} // namespace
