#include "agent_log.h"
#include "agent_log_control.h"
#include "log_test_util.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using logtest::Lines;
using logtest::Messages;

namespace {

TEST(LogFilter, LevelAndAreaDecideTogether) {
    struct Case {
        int level;
        uint32_t area;
        int32_t traceLevel;
        uint32_t mask;
        bool passes;
    } cases[] = {
        {1, 255, 1, 0, true},    // always-area at the default level
        {2, 255, 1, 0, false},   // Info not written at level 1
        {1, 16, 1, 0, false},    // SDS area without its bit
        {1, 16, 1, 16, true},    // with it
        {1, 16, 1, 0x2F, false}, // every other bit
        {1, 3, 1, 2, true},      // one shared bit is enough
        {4, 1, 4, 1, true},      // State at level State
        {4, 1, 3, 1, false},     {3, 255, 4, 0, true},
        {1, 254, 1, 0, false}, // only 255 exactly means always
        {0, 255, 1, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qor::LogLinePasses(c.level, c.area, c.traceLevel, c.mask), c.passes)
            << "level " << c.level << " area " << c.area << " trace " << c.traceLevel << " mask "
            << c.mask;
}

TEST(LogLine, LayoutOfOneLine) {
    char line[256];
    const size_t n = qor::FormatLogLine(line, sizeof line, 12.3456, "Tue Apr  4 15:52:18 2006",
                                        "alice", 0x1a, "Hello", "");
    EXPECT_STREQ(line, "0000000012.346 Tue Apr  4 15:52:18 (alice) [001a] Hello \r\n");
    EXPECT_EQ(n, std::strlen(line));
    qor::FormatLogLine(line, sizeof line, 98765.0, "Wed Jun 30 21:49:08", "SYSTEM", 0x12345, "x",
                       "ABANDONED");
    EXPECT_STREQ(line, "0000098765.000 Wed Jun 30 21:49:08 (SYSTEM) [12345] x ABANDONED\r\n");
}

TEST(LogLine, CutToTheBuffer) {
    char line[16];
    std::memset(line, 'z', sizeof line);
    const size_t n = qor::FormatLogLine(line, sizeof line, 1.0, "Tue Apr  4 15:52:18", "u", 1,
                                        "a long message", "");
    EXPECT_EQ(n, sizeof line - 1);
    EXPECT_EQ(line[sizeof line - 1], '\0');
}

TEST(LogLine, DateTextIsWeekdayMonthDayAndTime) {
    struct Case {
        int year, month, day, hour, min, sec;
        const char* expected;
    } cases[] = {
        {2006, 4, 4, 15, 52, 18, "Tue Apr  4 15:52:18"},
        {1993, 6, 30, 21, 49, 8, "Wed Jun 30 21:49:08"},
        {2026, 12, 19, 0, 0, 5, "Sat Dec 19 00:00:05"},
    };
    for (const Case& c : cases) {
        std::tm t{};
        t.tm_year = c.year - 1900;
        t.tm_mon = c.month - 1;
        t.tm_mday = c.day;
        t.tm_hour = c.hour;
        t.tm_min = c.min;
        t.tm_sec = c.sec;
        t.tm_isdst = -1;
        char text[20];
        qor::LogDateText(text, std::mktime(&t));
        EXPECT_STREQ(text, c.expected);
    }
}

TEST(LogLine, ShownUser) {
    struct Case {
        const char* process;
        const char* monitored;
        const char* shown;
    } cases[] = {
        {"SYSTEM", "bob", "bob"},  {"SYSTEM", "", "SYSTEM"},    {"SYSTEM", nullptr, "SYSTEM"},
        {"alice", "bob", "alice"}, {"system", "bob", "system"}, {"", "bob", "N/A"},
        {nullptr, nullptr, "N/A"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(qor::ShownUserName(c.process, c.monitored), c.shown)
            << (c.process ? c.process : "(null)");
}

TEST(LogFolder, ChosenFromCurrentFolderOrProgram) {
    struct Case {
        const char* program;
        const char* current;
        const char* folder; // null: refused
    } cases[] = {
        {"C:\\Tarnex\\bin\\QorAgent.exe", "C:\\Tarnex\\bin", "C:\\Tarnex\\log"},
        {"C:\\TARNEX\\BIN\\QorAgent.exe", "c:\\tarnex\\bin", "c:\\tarnex\\log"},
        {"C:\\Tarnex\\bin\\QorAgent.exe", "C:\\Tarnex", "C:\\log"},
        {"C:\\Tarnex\\bin\\QorAgent.exe", "D:\\work", "C:\\Tarnex\\log"},
        {"C:\\QorAgent.exe", "D:\\work", "C:..\\log"},
        {"QorAgent.exe", "D:\\work", nullptr},
        {"C:\\Tarnex\\bin\\QorAgent.exe", "C:", nullptr},
    };
    for (const Case& c : cases) {
        char out[qor::kLogPathSize] = "unchanged";
        const bool ok = qor::ChooseLogFolder(c.program, c.current, out);
        if (c.folder) {
            EXPECT_TRUE(ok) << c.program << " / " << c.current;
            EXPECT_STREQ(out, c.folder) << c.program << " / " << c.current;
        } else {
            EXPECT_FALSE(ok) << c.program << " / " << c.current;
        }
    }
    char out[qor::kLogPathSize];
    const std::string deep = "C:\\" + std::string(300, 'a') + "\\b\\QorAgent.exe";
    EXPECT_FALSE(qor::ChooseLogFolder(deep.c_str(), "D:\\", out));
}

// A fresh writer logging into a folder of its own.
class LogWriter : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) / (std::string("qorlog_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        qor::ResetAppLog();
        qor::AgentLogState& s = qor::AgentLog();
        s.traceLevel = 1;
        s.areaMask = 0;
        s.sizeLimitKb = 0;
        s.userName[0] = '\0';
        s.monitoredUser = nullptr;
        ASSERT_TRUE(qor::SetAgentLogFolder(dir_.string().c_str()));
    }
    void TearDown() override {
        qor::ResetAppLog();
        qor::AgentLog().monitoredUser = nullptr;
        qor::AgentLog().userName[0] = '\0';
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path Log() const { return dir_ / "QorAgent.log"; }
    fs::path Rolled() const { return dir_ / "QorAgent1.log"; }
    fs::path dir_;
};

// Splits a written line by its layout; false when it does not follow it. Template
// characters: 9 a digit, A an upper-case letter, a a lower-case letter, _ a blank or digit.
bool ParseLine(const std::string& line, std::string& user, std::string& text) {
    const std::string head = "9999999999.999 Aaa Aaa _9 99:99:99 (";
    if (line.size() < head.size())
        return false;
    for (size_t i = 0; i < head.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        switch (head[i]) {
        case '9':
            if (!std::isdigit(c))
                return false;
            break;
        case 'A':
            if (!std::isupper(c))
                return false;
            break;
        case 'a':
            if (!std::islower(c))
                return false;
            break;
        case '_':
            if (c != ' ' && !std::isdigit(c))
                return false;
            break;
        default:
            if (c != static_cast<unsigned char>(head[i]))
                return false;
        }
    }
    const size_t close = line.find(") [", head.size());
    if (close == std::string::npos)
        return false;
    user = line.substr(head.size(), close - head.size());
    const size_t hexStart = close + 3, hexEnd = line.find("] ", hexStart);
    if (hexEnd == std::string::npos || hexEnd - hexStart < 4 || hexEnd - hexStart > 8)
        return false;
    for (size_t i = hexStart; i < hexEnd; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(line[i])) ||
            std::isupper(static_cast<unsigned char>(line[i])))
            return false;
    if (line.back() != ' ')
        return false;
    text = line.substr(hexEnd + 2, line.size() - hexEnd - 3);
    return true;
}

TEST(LogLine, ParserRejectsOtherLayouts) {
    std::string user, text;
    EXPECT_TRUE(ParseLine("0000000012.346 Tue Apr  4 15:52:18 (alice) [001a] Hello ", user, text));
    EXPECT_EQ(user, "alice");
    EXPECT_EQ(text, "Hello");
    for (const char* bad : {
             "000000012.346 Tue Apr  4 15:52:18 (alice) [001a] Hello ",
             "0000000012.346 Tue Apr  4 15:52:18 2006 (alice) [001a] Hello ",
             "0000000012.346 Tue Apr  4 15:52:18 (alice) [1a] Hello ",
             "0000000012.346 Tue Apr  4 15:52:18 (alice) [001A] Hello ",
             "0000000012.346 Tue Apr  4 15:52:18 (alice) [001a] Hello",
         })
        EXPECT_FALSE(ParseLine(bad, user, text)) << bad;
}

TEST_F(LogWriter, LinesFollowTheLayout) {
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Tarnex Collector %s", "- Initializing");
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Number %d and %s", 42, "text");
    const auto lines = Lines(Log());
    ASSERT_EQ(lines.size(), 2u);
    std::string user, text;
    ASSERT_TRUE(ParseLine(lines[0], user, text)) << lines[0];
    EXPECT_EQ(user, qor::AgentLog().userName);
    EXPECT_NE(user, "");
    EXPECT_EQ(text, "Tarnex Collector - Initializing");
    ASSERT_TRUE(ParseLine(lines[1], user, text)) << lines[1];
    EXPECT_EQ(text, "Number 42 and text");
}

TEST_F(LogWriter, FilterDecidesWhatReachesTheFile) {
    qor::AgentLog().areaMask = AREA_VIEW | AREA_SOCKET;
    LogMsg(LOG_INFO, AREA_ALWAYS, "info at level 1");
    LogMsg(LOG_ERROR, AREA_SDS_API, "sds without its bit");
    LogMsg(LOG_ERROR, AREA_SOCKET, "socket with its bit");
    LogMsg(LOG_ERROR, AREA_ALWAYS, "always");
    qor::AgentLog().traceLevel = 3;
    LogMsg(LOG_PATH, AREA_VIEW, "path at level 3");
    LogMsg(LOG_STATE, AREA_VIEW, "state at level 3");
    EXPECT_EQ(Messages(Log()),
              (std::vector<std::string>{"socket with its bit", "always", "path at level 3"}));
}

TEST_F(LogWriter, RepeatedLineIsDroppedOnlyWhenItFollowsItself) {
    LogMsg(LOG_ERROR, AREA_ALWAYS, "same");
    LogMsg(LOG_ERROR, AREA_ALWAYS, "same");
    LogMsg(LOG_ERROR, AREA_ALWAYS, "%s", "same");
    LogMsg(LOG_ERROR, AREA_ALWAYS, "other");
    LogMsg(LOG_ERROR, AREA_ALWAYS, "same");
    LogMsg(LOG_ERROR, AREA_ALWAYS, "%s", ""); // empty: nothing, and not remembered
    LogMsg(LOG_ERROR, AREA_ALWAYS, "same");
    EXPECT_EQ(Messages(Log()), (std::vector<std::string>{"same", "other", "same"}));
}

TEST_F(LogWriter, RollsOverPastTheLimitAndForgetsTheLastLine) {
    qor::AgentLog().sizeLimitKb = 1;
    const std::string chunk(500, 'x');
    int written = 0;
    while (!fs::exists(Rolled()) && written < 20) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "%d %s", written, chunk.c_str());
        ++written;
    }
    ASSERT_TRUE(fs::exists(Rolled()));
    EXPECT_FALSE(fs::exists(Log()));
    // Rolled at the first write that left it at 2048 bytes or more, not before.
    const auto rolledSize = fs::file_size(Rolled());
    EXPECT_GE(rolledSize, 2048u);
    EXPECT_LT(rolledSize - Lines(Rolled()).back().size(), 2048u + 4);
    EXPECT_EQ(Lines(Rolled()).size(), size_t(written));

    // The last line again goes into the new file, since the roll-over forgot it.
    const std::string again = std::to_string(written - 1) + " " + chunk;
    LogMsg(LOG_ERROR, AREA_ALWAYS, "%s", again.c_str());
    EXPECT_EQ(Messages(Log()), (std::vector<std::string>{again}));

    // A second roll-over replaces the first rolled file.
    while (fs::exists(Log()) && written < 40) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "%d %s", written, chunk.c_str());
        ++written;
    }
    EXPECT_FALSE(fs::exists(Log()));
    EXPECT_EQ(Messages(Rolled()).front(), again);
}

TEST_F(LogWriter, ThreadsWriteWholeLines) {
    const int kThreads = 4, kLines = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                LogMsg(LOG_ERROR, AREA_ALWAYS, "thread %d line %d", t, i);
        });
    for (auto& th : threads)
        th.join();
    std::vector<int> next(kThreads, 0);
    for (const auto& line : Lines(Log())) {
        std::string user, text;
        ASSERT_TRUE(ParseLine(line, user, text)) << line;
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(text.c_str(), "thread %d line %d", &t, &i), 2) << text;
        ASSERT_TRUE(t >= 0 && t < kThreads) << text;
        EXPECT_EQ(i, next[t]) << text;
        next[t] = i + 1;
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], kLines) << "thread " << t;
}

TEST_F(LogWriter, NoLimitNeverRolls) {
    const std::string chunk(1000, 'y');
    for (int i = 0; i < 10; ++i)
        LogMsg(LOG_ERROR, AREA_ALWAYS, "%d %s", i, chunk.c_str());
    EXPECT_FALSE(fs::exists(Rolled()));
    EXPECT_EQ(Lines(Log()).size(), 10u);
}

TEST_F(LogWriter, LongMessageIsCutNotOverrun) {
    const std::string huge(40000, 'q');
    LogMsg(LOG_ERROR, AREA_ALWAYS, "%s", huge.c_str());
    const auto msgs = Messages(Log());
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0], std::string(qor::kLogTextSize - 1, 'q'));
}

const char* MonitoredBob() {
    return "bob";
}

TEST_F(LogWriter, SystemShowsTheMonitoredUser) {
    std::strcpy(qor::AgentLog().userName, "SYSTEM");
    qor::AgentLog().monitoredUser = MonitoredBob;
    LogMsg(LOG_ERROR, AREA_ALWAYS, "as system");
    std::strcpy(qor::AgentLog().userName, "carol");
    LogMsg(LOG_ERROR, AREA_ALWAYS, "as carol");
    const auto lines = Lines(Log());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" (bob) "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" (carol) "), std::string::npos) << lines[1];
}

TEST_F(LogWriter, NothingBeforeTheFolderIsKnown) {
    qor::ResetAppLog();
    qor::AgentLog().folder[0] = '\0';
    LogMsg(LOG_ERROR, AREA_ALWAYS, "too early");
    ASSERT_TRUE(qor::SetAgentLogFolder(dir_.string().c_str()));
    LogMsg(LOG_ERROR, AREA_ALWAYS, "in time");
    EXPECT_EQ(Messages(Log()), (std::vector<std::string>{"in time"}));
}

TEST_F(LogWriter, UnwritableFolderSilencesTheRun) {
    const fs::path missing = dir_ / "missing";
    ASSERT_TRUE(qor::SetAgentLogFolder(missing.string().c_str()));
    qor::ResetAppLog();
    LogMsg(LOG_ERROR, AREA_ALWAYS, "lost");
    fs::create_directories(missing);
    LogMsg(LOG_ERROR, AREA_ALWAYS, "still lost");
    EXPECT_FALSE(fs::exists(missing / "QorAgent.log"));
    // A fresh start writes again.
    qor::ResetAppLog();
    LogMsg(LOG_ERROR, AREA_ALWAYS, "written");
    EXPECT_EQ(Messages(missing / "QorAgent.log"), (std::vector<std::string>{"written"}));
}

TEST_F(LogWriter, FolderThatDoesNotFitIsRefused) {
    const std::string longFolder(qor::kLogPathSize, 'f');
    EXPECT_FALSE(qor::SetAgentLogFolder(longFolder.c_str()));
    EXPECT_EQ(std::string(qor::AgentLog().folder), dir_.string());
}

TEST_F(LogWriter, StartRollOverMovesBothLogs) {
    LogMsg(LOG_ERROR, AREA_ALWAYS, "old agent line");
    qor::CloseAppLog();
    { std::ofstream(dir_ / "QorHook.log", std::ios::binary) << "old hook line\n"; }
    { std::ofstream(dir_ / "QorHook1.log", std::ios::binary) << "older hook line\n"; }
    qor::RollLogsAtStart(dir_.string().c_str());
    EXPECT_FALSE(fs::exists(Log()));
    EXPECT_FALSE(fs::exists(dir_ / "QorHook.log"));
    EXPECT_EQ(Messages(Rolled()), (std::vector<std::string>{"old agent line"}));
    EXPECT_EQ(logtest::ReadAll(dir_ / "QorHook1.log"), "old hook line\n");
    LogMsg(LOG_ERROR, AREA_ALWAYS, "new agent line");
    EXPECT_EQ(Messages(Log()), (std::vector<std::string>{"new agent line"}));
}

TEST_F(LogWriter, TraceSettingsDump) {
    qor::AgentLog().traceLevel = 2;
    char modules[qor::kTracedModules][qor::kTracedModuleName] = {"notepad.exe", "calc.exe"};
    std::memset(modules[2], 'm', sizeof modules[2]); // no NUL: cut at 31
    qor::TraceSettings t;
    t.agentLevel = 2;
    t.agentMask = 1 | 4 | 32;
    t.hookLevel = 9;
    t.hookMask = 4 | 8 | 64;
    t.moduleCount = 3;
    t.modules = modules;
    qor::LogTraceSettings(t);
    EXPECT_EQ(Messages(Log()), (std::vector<std::string>{
                                   "Agent trace set to Info level.",
                                   "Agent areas Data/Doc Behavior Socket will be traced.",
                                   "Hook trace set to Unknown level.",
                                   "Hook areas SendMsg GetMsg Functions will be traced.",
                                   "The following files will be traced in the hook:",
                                   "   notepad.exe",
                                   "   calc.exe",
                                   "   " + std::string(31, 'm'),
                               }));
}

TEST_F(LogWriter, TraceDumpClampsTheModuleCountAndNeedsLevelTwo) {
    char modules[qor::kTracedModules][qor::kTracedModuleName] = {};
    for (size_t i = 0; i < qor::kTracedModules; ++i)
        std::snprintf(modules[i], sizeof modules[i], "mod%zu", i);
    qor::TraceSettings t;
    t.agentMask = 0x3F;
    t.hookMask = 0x7F;
    t.moduleCount = 1000;
    t.modules = modules;
    qor::LogTraceSettings(t); // level 1: nothing
    EXPECT_FALSE(fs::exists(Log()));
    qor::AgentLog().traceLevel = 2;
    qor::LogTraceSettings(t);
    const auto msgs = Messages(Log());
    ASSERT_EQ(msgs.size(), 5u + qor::kTracedModules);
    EXPECT_EQ(msgs[1], "Agent areas Data/Doc View Behavior Arm Api SDS Api Socket will be traced.");
    EXPECT_EQ(msgs[3],
              "Hook areas Main WinMsgs SendMsg GetMsg CustomApp Browser Functions will be traced.");
    EXPECT_EQ(msgs.back(), "   mod9");
    t.moduleCount = -4;
    qor::ResetAppLog();
    fs::remove(Log());
    qor::LogTraceSettings(t);
    EXPECT_EQ(Messages(Log()).size(), 5u);
}

} // namespace
