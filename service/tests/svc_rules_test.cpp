// The service's window-free decisions: command words and texts, the binary path and the
// Collector's command line, the watch states and grace passes, relaunch pacing, the log.
#include "collector_launch.h"
#include "svc_log.h"
#include "svc_texts.h"
#include "watch.h"

#include "command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using qsvc::Command;

TEST(SvcCommands, WordsInAnyCaseAndNothingElse) {
    const struct {
        const char* arg;
        Command want;
    } cases[] = {
        {nullptr, Command::RunService},  {"-Start", Command::Start},
        {"-START", Command::Start},      {"-Stop", Command::Stop},
        {"-stop", Command::Stop},        {"-install", Command::Install},
        {"-UNINSTALL", Command::Uninstall}, {"-check", Command::Check},
        {"-Demand", Command::Demand},    {"-auto", Command::Auto},
        {"-Help", Command::Help},        {"-?", Command::Help},
        {"start", Command::RunService},  {"-Starting", Command::RunService},
        {"", Command::RunService},       {"/Start", Command::RunService},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(qsvc::ParseCommand(cases[i].arg), cases[i].want)
            << i << ": " << (cases[i].arg ? cases[i].arg : "(none)");
}

TEST(SvcCommands, ErrorTextsAndTheOneBuffer) {
    const struct {
        uint32_t code;
        const char* text;
    } cases[] = {
        {5, "Access denied."},       {6, "Invalid handle."},
        {122, "Insufficient data area."}, {997, "I/O pending."},
        {998, "Invalid access to memory."}, {1056, "The service is already running."},
        {1058, "The service is disabled."}, {1060, "The service is not installed."},
        {0, "rc=0"},                 {1073, "rc=1073"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(qsvc::SvcErrorText(c.code), c.text) << c.code;
    const char* first = qsvc::SvcErrorText(2);
    EXPECT_STREQ(first, "rc=2");
    qsvc::SvcErrorText(3);
    EXPECT_STREQ(first, "rc=3") << "every call overwrites the previous text";
}

TEST(SvcCommands, UsageTextLines) {
    std::vector<std::string> lines;
    std::istringstream in(qsvc::UsageText());
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0].rfind("QorSvc (version 106)", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "This is a service module and should be started via the Service Manager.");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Command line usage:");
    EXPECT_EQ(lines[6], "   -Install: Installs the service at current location.");
    EXPECT_EQ(lines[11], "     -Start: Start the service. Add optional Collector parameter");
    EXPECT_EQ(lines[12], "      -Stop: Stop the service.");
}

TEST(SvcCommands, CheckLines) {
    EXPECT_STREQ(qsvc::StartTypeLine(2), "Start= SERVICE_AUTO_START");
    EXPECT_STREQ(qsvc::StartTypeLine(3), "Start= SERVICE_DEMAND_START");
    EXPECT_STREQ(qsvc::StartTypeLine(4), "Start= SERVICE_DISABLED");
    EXPECT_EQ(qsvc::StartTypeLine(0), nullptr);
    EXPECT_EQ(qsvc::StartTypeLine(1), nullptr);
    EXPECT_STREQ(qsvc::StateLine(1), "SERVICE_STOPPED");
    EXPECT_STREQ(qsvc::StateLine(4), "SERVICE_RUNNING");
    EXPECT_EQ(qsvc::StateLine(2), nullptr) << "a service starting up has no state line";
    EXPECT_EQ(qsvc::StateLine(3), nullptr);
    const char* names[] = {"Unknown", "SERVICE_STOPPED", "SERVICE_START_PENDING",
                           "SERVICE_STOP_PENDING", "SERVICE_RUNNING", "Unknown"};
    for (uint32_t s = 0; s < 6; ++s)
        EXPECT_STREQ(qsvc::StatusName(s), names[s]) << s;
}

TEST(SvcBinaryPath, ConfiguredParameters) {
    const std::string module = "C:\\Program Files\\Tarnex\\QorSvc.exe";
    const struct {
        const char* path;
        const char* parameters;
        bool matched;
    } cases[] = {
        {"\"C:\\Program Files\\Tarnex\\QorSvc.exe\"", "", true},
        // The text after the closing quote, its blank included.
        {"\"C:\\Program Files\\Tarnex\\QorSvc.exe\" -hidden", " -hidden", true},
        {"\"C:\\Program Files\\Tarnex\\QorSvc.exe -hidden", "", false},
        {"C:\\Tarnex\\QorSvc.exe -normal p", "-normal p", true},
        {"C:\\Tarnex\\QorSvc.exe", "", true},
        // Unquoted with blanks: the running program's own path is not cut at its blank.
        {"C:\\Program Files\\Tarnex\\QorSvc.exe", "", true},
        {"c:\\program files\\tarnex\\qorsvc.exe -debug", "-debug", true},
        // Another program's unquoted path is cut at its first blank.
        {"C:\\Other Place\\QorSvc.exe -debug", "Place\\QorSvc.exe -debug", true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        qsvc::ConfiguredParameters p = qsvc::SplitBinaryPath(cases[i].path, module);
        EXPECT_EQ(p.parameters, cases[i].parameters) << i << ": " << cases[i].path;
        EXPECT_EQ(p.quotes_matched, cases[i].matched) << i;
    }
}

TEST(SvcCollectorLine, StartArgumentsAndTheCollectorsSplit) {
    const std::string program = "C:\\Program Files\\Tarnex\\qoragent.exe";
    const struct {
        std::vector<const char*> argv; // argv[0] is the service name
        const char* configured;
        const char* line;
        std::vector<std::string> collector_args;
    } cases[] = {
        {{"QorSvc", "a", "b", "c"}, "", "\"C:\\Program Files\\Tarnex\\qoragent.exe\" a b",
         {"a", "b"}},
        {{"QorSvc", "a", "b", "c", "d", "e"}, "", "\"C:\\Program Files\\Tarnex\\qoragent.exe\" a b",
         {"a", "b"}},
        {{"QorSvc", "-debug"}, " -hidden", "\"C:\\Program Files\\Tarnex\\qoragent.exe\" -debug",
         {"-debug"}},
        // The configured parameters keep their blank: two blanks before -hidden.
        {{"QorSvc"}, " -hidden", "\"C:\\Program Files\\Tarnex\\qoragent.exe\"  -hidden",
         {"-hidden"}},
        {{"QorSvc"}, "", "\"C:\\Program Files\\Tarnex\\qoragent.exe\"", {}},
        {{"QorSvc", "two words", "x"}, "",
         "\"C:\\Program Files\\Tarnex\\qoragent.exe\" two words x", {"two", "words", "x"}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const auto& c = cases[i];
        bool cut = true;
        std::string params = qsvc::ParametersFromStartArguments(
            static_cast<int>(c.argv.size()), c.argv.data(), &cut);
        EXPECT_FALSE(cut) << i;
        std::string line = qsvc::CollectorCommandLine(program, params, c.configured);
        EXPECT_EQ(line, c.line) << i;
        EXPECT_EQ(qfw::SplitCommandLine(line.c_str()), c.collector_args) << i << ": " << line;
    }
}

TEST(SvcCollectorLine, OverLongParametersAreCut) {
    std::string a(200, 'a'), b(100, 'b');
    const char* argv[] = {"QorSvc", a.c_str(), b.c_str()};
    bool cut = false;
    std::string p = qsvc::ParametersFromStartArguments(3, argv, &cut);
    EXPECT_TRUE(cut);
    ASSERT_EQ(p.size(), qsvc::kMaxParameters);
    EXPECT_EQ(p, (a + " " + b).substr(0, qsvc::kMaxParameters));

    std::string exact(qsvc::kMaxParameters, 'x');
    const char* argv2[] = {"QorSvc", exact.c_str()};
    EXPECT_EQ(qsvc::ParametersFromStartArguments(2, argv2, &cut), exact);
    EXPECT_FALSE(cut) << "259 characters fit";

    std::string path = "\"C:\\QorSvc.exe\" " + std::string(300, 'p');
    EXPECT_EQ(qsvc::SplitBinaryPath(path, "C:\\QorSvc.exe").parameters.size(),
              qsvc::kMaxParameters);
}

TEST(SvcCollectorLine, FolderOfAPath) {
    EXPECT_EQ(qsvc::FolderOf("C:\\Program Files\\Tarnex\\QorSvc.exe"),
              "C:\\Program Files\\Tarnex\\");
    EXPECT_EQ(qsvc::FolderOf("QorSvc.exe"), "");
}

// The passes from each state, walked as the main loop walks them.
TEST(SvcWatch, StatesAndGracePasses) {
    const struct {
        int state;
        bool check, forget;
        int next;
        const char* log;
    } cases[] = {
        {0, false, false, 0, nullptr},
        {1, true, false, 1, nullptr},
        {2, false, true, 3, "collectorstate=2 in monitor()"},
        {3, false, false, 4, "collectorstate=3 in monitor()"},
        {4, true, false, 4, nullptr},
        {7, true, false, 7, nullptr},
    };
    for (const auto& c : cases) {
        qsvc::PassStep s = qsvc::WatchPass(c.state);
        EXPECT_EQ(s.check, c.check) << c.state;
        EXPECT_EQ(s.forget, c.forget) << c.state;
        EXPECT_EQ(s.next, c.next) << c.state;
        if (c.log)
            EXPECT_STREQ(s.log, c.log) << c.state;
        else
            EXPECT_EQ(s.log, nullptr) << c.state;
    }
    // A normal close: 130, then two grace passes, and the third pass checks.
    int state = qsvc::StateForNotice(130);
    int checks_at = 0;
    for (int pass = 1; pass <= 5 && !checks_at; ++pass) {
        qsvc::PassStep s = qsvc::WatchPass(state);
        if (s.check)
            checks_at = pass;
        state = s.next;
    }
    EXPECT_EQ(checks_at, 3);
    EXPECT_EQ(qsvc::StateForNotice(129), 1);
    EXPECT_EQ(qsvc::StateForNotice(128), -1);
    EXPECT_EQ(qsvc::StateForNotice(131), -1);
}

TEST(SvcWatch, EndedCollector) {
    const qsvc::ProcessClock launch{1000, 0};
    const struct {
        qsvc::ProcessClock now;
        bool signalled, ended;
    } cases[] = {
        {{1000, 0}, false, false},
        {{1000, 2000}, false, true},   // exit time after creation
        {{1000, 500}, false, true},    // exit time moved since the launch
        {{1000, 0}, true, true},       // no exit time reported, handle signalled
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(qsvc::CollectorEnded(launch, cases[i].now, cases[i].signalled), cases[i].ended)
            << i;
}

TEST(SvcWatch, RelaunchPacing) {
    qsvc::RelaunchPacer p;
    EXPECT_EQ(p.DelayAfterEnd(60000), 0u) << "a long run relaunches at once";
    const uint32_t quick[] = {0, 5000, 10000, 20000, 40000, 80000, 160000, 300000, 300000};
    for (size_t i = 0; i < sizeof quick / sizeof quick[0]; ++i)
        EXPECT_EQ(p.DelayAfterEnd(1000), quick[i]) << i;
    EXPECT_EQ(p.DelayAfterEnd(29999), 300000u);
    EXPECT_EQ(p.DelayAfterEnd(30000), 0u) << "30 s is no quick death";
    EXPECT_EQ(p.DelayAfterEnd(10), 0u) << "one quick end after a long run: at once";
    EXPECT_EQ(p.DelayAfterEnd(10), 5000u) << "the doubling starts again";
}

TEST(SvcLog, LineFormat) {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 9;
    t.tm_wday = 3;
    t.tm_hour = 7;
    t.tm_min = 5;
    t.tm_sec = 3;
    EXPECT_EQ(qsvc::FormatLogLine(t, "Monitoring..."), "Wed Dec  9 07:05:03 2026 Monitoring... \n");
}

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(SvcLog, HeldLinesFollowThePreviousLog) {
    char tmpl[] = "/tmp/svclogXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string folder = std::string(tmpl) + "/";
    {
        std::ofstream old(folder + "QorSvc.log");
        old << "the previous run\n";
        std::ofstream older(folder + "QorSvc1.log");
        older << "the run before\n";
    }
    qsvc::ServiceLog log;
    log.Write("first line");
    EXPECT_EQ(log.path(), "");
    EXPECT_EQ(ReadAll(folder + "QorSvc.log"), "the previous run\n") << "held, not written";
    EXPECT_TRUE(log.Open(folder));
    log.Write("second line");
    EXPECT_EQ(ReadAll(folder + "QorSvc1.log"), "the previous run\n");
    std::string now = ReadAll(folder + "QorSvc.log");
    size_t first = now.find(" first line \n"), second = now.find(" second line \n");
    ASSERT_NE(first, std::string::npos) << now;
    ASSERT_NE(second, std::string::npos) << now;
    EXPECT_LT(first, second);
    EXPECT_EQ(now.find("previous"), std::string::npos);

    // No log here: the held lines begin one and the previous one stays.
    qsvc::ServiceLog fresh;
    std::remove((folder + "QorSvc.log").c_str());
    fresh.Write("alone");
    EXPECT_TRUE(fresh.Open(folder));
    EXPECT_NE(ReadAll(folder + "QorSvc.log").find(" alone \n"), std::string::npos);
    EXPECT_EQ(ReadAll(folder + "QorSvc1.log"), "the previous run\n");

    // Held lines beyond the limit are dropped, not the first ones.
    qsvc::ServiceLog full;
    std::remove((folder + "QorSvc.log").c_str());
    std::string big(1000, 'x');
    for (int i = 0; i < 40; ++i)
        full.Write((std::to_string(i) + big).c_str());
    full.Open(folder);
    std::string kept = ReadAll(folder + "QorSvc.log");
    EXPECT_LE(kept.size(), qsvc::ServiceLog::kMaxHeld);
    EXPECT_NE(kept.find(" 0xxx"), std::string::npos);
    EXPECT_EQ(kept.find(" 39xxx"), std::string::npos);

    std::remove((folder + "QorSvc.log").c_str());
    std::remove((folder + "QorSvc1.log").c_str());
    rmdir(tmpl);
}

} // namespace
