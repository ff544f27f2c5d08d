#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
    const char* line;
    std::vector<std::string> args;
};

TEST(SplitCommandLine, SplitsLikeTheStartUpCode) {
    const SplitCase cases[] = {
        {"QorAgent.exe", {}},
        {"\"C:\\Program Files\\QorAgent.exe\" /normal", {"/normal"}},
        {"QorAgent.exe   /p:100   -debug", {"/p:100", "-debug"}},
        {"a.exe \"two words\" plain", {"two words", "plain"}},
        {"a.exe say\\\"hi\\\"", {"say\"hi\""}},
        {"a.exe c:\\dir\\ x", {"c:\\dir\\", "x"}},
        {"a.exe \"c:\\dir\\\\\"", {"c:\\dir\\"}},
        {"a.exe \"\"", {""}},
        {"", {}},
        // A leading blank is an empty program name: the first word is an argument.
        {" -hidden", {"-hidden"}},
        {"  a  b", {"a", "b"}},
        {"\"C:\\Program Files\\Tarnex\\qoragent.exe\"  -hidden", {"-hidden"}},
        // Within the program name backslashes are plain and quotes only group.
        {"C:\\a\\\"b c\"\\x.exe y", {"y"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(qfw::SplitCommandLine(c.line), c.args) << c.line;
}

struct Recorder : qfw::CommandLineInfo {
    struct Param {
        std::string text;
        bool flag, last;
        bool operator==(const Param& o) const {
            return text == o.text && flag == o.flag && last == o.last;
        }
    };
    std::vector<Param> seen;
    void ParseParam(const char* p, bool flag, bool last) override {
        seen.push_back({p, flag, last});
        qfw::CommandLineInfo::ParseParam(p, flag, last);
    }
};

TEST(ParseCommandLine, HandsSwitchesWithoutTheirLeadCharacter) {
    Recorder r;
    qfw::ParseCommandLine("QorAgent.exe /normal -p:20 file.txt other", r);
    std::vector<Recorder::Param> want = {{"normal", true, false},
                                         {"p:20", true, false},
                                         {"file.txt", false, false},
                                         {"other", false, true}};
    EXPECT_EQ(r.seen, want);
    EXPECT_EQ(r.file_name, "file.txt");
    EXPECT_EQ(r.shell_command, qfw::CommandLineInfo::FileNew);
}

} // namespace
