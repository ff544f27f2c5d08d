#include "agent_command_line.h"
#include "agent_log_control.h"
#include "log_test_util.h"
#include "test_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int32_t kNone = -100; // nothing stored

struct Expect {
    int32_t mode, debug, start;
    int logRestart;
    int32_t limit, lock, days, listen, mgr;
};

struct Case {
    std::vector<const char*> args;
    int32_t stored;
    Expect e;
};

qor::RunState ParseArgs(const std::vector<const char*>& args, int32_t stored) {
    auto profile = proftest::FreshProfile();
    if (stored != kNone)
        qor::StoreMode(*profile, stored);
    std::vector<const char*> argv{"QorAgent.exe"};
    argv.insert(argv.end(), args.begin(), args.end());
    qor::RunState state;
    qor::CAgentCommandLineInfo info(state, *profile);
    qor::ParseCommandLine(info, static_cast<int>(argv.size()), argv.data());
    qor::CompleteRunningMode(state, *profile);
    return state;
}

std::string Join(const std::vector<const char*>& args) {
    std::string s;
    for (const char* a : args)
        s += std::string(a) + " ";
    return s;
}

class CommandLine : public ::testing::Test {
protected:
    void TearDown() override {
#if defined(_WIN32)
        proftest::DeleteTestKey();
#endif
    }
};

TEST_F(CommandLine, SwitchesAndStoredMode) {
    using namespace qor;
    //                                                      mode debug start rst limit lock days
    //                                                      listen mgr
    const Case cases[] = {
        {{}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{}, MODE_ADMIN, {MODE_ADMIN, 0, 0, 0, 0, 0, 0, 0, 0}}, // taken at the instance start
        {{"-debug"}, MODE_ADMIN, {MODE_DEBUG, 1, MODE_DEBUG, 0, 0, 0, 0, 0, 0}},
        {{"-debug"}, kNone, {MODE_DEBUG, 1, MODE_DEBUG, 0, 0, 0, 0, 0, 0}},
        {{"-admin"}, MODE_NORMAL, {MODE_ADMIN, 0, MODE_ADMIN, 0, 0, 0, 0, 0, 0}},
        {{"/ADMIN"}, kNone, {MODE_ADMIN, 0, MODE_ADMIN, 0, 0, 0, 0, 0, 0}},
        {{"-normal"}, MODE_ADMIN, {MODE_ADMIN, 0, MODE_ADMIN, 0, 0, 0, 0, 0, 0}},
        {{"-normal"}, kNone, {MODE_NORMAL, 0, MODE_NORMAL, 0, 0, 0, 0, 0, 0}},
        {{"-normal"}, MODE_HIDDEN, {MODE_HIDDEN, 0, MODE_HIDDEN, 0, 0, 0, 0, 0, 0}},
        {{"-admin", "-normal"}, MODE_ADMIN, {MODE_ADMIN, 0, MODE_ADMIN, 0, 0, 0, 0, 0, 0}},
        {{"-admin", "-normal"}, kNone, {MODE_NORMAL, 0, MODE_NORMAL, 0, 0, 0, 0, 0, 0}},
        {{"-admin", "-normal"}, MODE_DEBUG, {MODE_DEBUG, 0, MODE_DEBUG, 0, 0, 0, 0, 0, 0}},
        {{"-normal", "-admin"}, MODE_NORMAL, {MODE_ADMIN, 0, MODE_ADMIN, 0, 0, 0, 0, 0, 0}},
        {{"-debug", "-normal"}, kNone, {MODE_NORMAL, 1, MODE_NORMAL, 0, 0, 0, 0, 0, 0}},
        {{"-hidden"}, MODE_NORMAL, {MODE_NORMAL, 0, MODE_NORMAL, 0, 0, 0, 0, 0, 0}},
        {{"-silent"}, kNone, {MODE_HIDDEN, 0, MODE_HIDDEN, 0, 0, 0, 0, 0, 0}},
        {{"file.txt"}, MODE_NORMAL, {MODE_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"-p"}, kNone, {MODE_HIDDEN, 0, 0, 1, 0, 0, 0, 0, 0}},
        {{"-p500"}, kNone, {MODE_HIDDEN, 0, 0, 0, 500, 0, 0, 0, 0}},
        {{"-p2M"}, kNone, {MODE_HIDDEN, 0, 0, 0, 2048, 0, 0, 0, 0}},
        {{"-p500", "-port"}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"-p", "-p1"}, kNone, {MODE_HIDDEN, 0, 0, 1, 1, 0, 0, 0, 0}},
        {{"-p99999999999m"}, kNone, {MODE_HIDDEN, 0, 0, 0, INT32_MAX, 0, 0, 0, 0}},
        {{"-ld30"}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 0, 30, 0, 0}},
        {{"-ld"}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"-ld30", "-ld"}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 0, 30, 0, 0}},
        {{"-ld000000000000000000030"}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Longer than 20 and holding "ld": nothing of it is applied, not even the "p".
        {{"-pld000000000000000000005"}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"-lockmemory"}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 1, 0, 0, 0}},
        {{"-LockMemory"}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 1, 0, 0, 0}},
        {{"-rqport0x1389"}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 0, 0, 5001, 0}},
        {{"-rqport5002  "}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 0, 0, 5002, 0}},
        {{"-rqport010"}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 0, 0, 8, 0}},
        {{"-rqport"}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"-rqport00000000000000005"}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"/ruxport9300"}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 0, 0, 0, 9300}},
        {{"-ruxport0x2400"}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 0, 0, 0, 9216}},
        {{"-ruxport"}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"-ruxport0000000000000007"}, kNone, {MODE_HIDDEN, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"-admin", "-p1m", "-ld7", "-rqport6000", "-ruxport6001", "-lockmemory"},
         MODE_NORMAL,
         {MODE_ADMIN, 0, MODE_ADMIN, 0, 1024, 1, 7, 6000, 6001}},
    };
    for (const Case& c : cases) {
        const qor::RunState s = ParseArgs(c.args, c.stored);
        const std::string what = Join(c.args) + "stored " + std::to_string(c.stored);
        EXPECT_EQ(s.mode, c.e.mode) << what;
        EXPECT_EQ(s.debugFlag, c.e.debug) << what;
        EXPECT_EQ(s.startMode, c.e.start) << what;
        EXPECT_EQ(s.logRestart, c.e.logRestart) << what;
        EXPECT_EQ(s.logSizeLimitKb, c.e.limit) << what;
        EXPECT_EQ(s.lockMemory, c.e.lock) << what;
        EXPECT_EQ(s.historyRetentionDays, c.e.days) << what;
        EXPECT_EQ(s.listenPortOverride, c.e.listen) << what;
        EXPECT_EQ(s.mgrClientPortOverride, c.e.mgr) << what;
    }
}

TEST_F(CommandLine, SizeLimitReachesTheLog) {
    const qor::RunState s = ParseArgs({"-p3"}, kNone);
    qor::ApplyLogOptions(s);
    EXPECT_EQ(qor::AgentLog().sizeLimitKb, 3);
    qor::ApplyLogOptions(qor::RunState{});
    EXPECT_EQ(qor::AgentLog().sizeLimitKb, 0);
}

TEST_F(CommandLine, ModeNamesAndTests) {
    struct Case {
        int32_t mode;
        const char* name;
        bool hidden, normal, debug;
    } cases[] = {{0, "HIDDEN", true, false, false},  {1, "NORMAL", false, true, false},
                 {2, "ADMIN", false, false, false},  {3, "DEBUG", false, false, true},
                 {4, "HIDDEN", false, false, false}, {-1, "HIDDEN", false, false, false}};
    for (const Case& c : cases) {
        EXPECT_STREQ(qor::ModeName(c.mode), c.name);
        qor::RunState s;
        s.mode = c.mode;
        EXPECT_EQ(s.IsHiddenMode(), c.hidden) << c.mode;
        EXPECT_EQ(s.IsNormalMode(), c.normal) << c.mode;
        EXPECT_EQ(s.IsDebugMode(), c.debug) << c.mode;
    }
}

TEST_F(CommandLine, NewNetworkFormula) {
    struct Case {
        const char* line;
        bool found;
    } cases[] = {{"QorAgent.exe /nf", true},         {"QorAgent.exe /NF -admin", true},
                 {"QorAgent.exe -nf", false},        {"QorAgent.exe", false},
                 {"C:\\x\\QorAgent.exe /nfx", true}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(qor::HasNewNetworkFormulaSwitch(c.line), c.found) << c.line;
    EXPECT_FALSE(qor::HasNewNetworkFormulaSwitch(nullptr));
}

// Log lines of the parser, written into a folder of the test's own.
class CommandLineLog : public CommandLine {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) / "qorcmd_log";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        qor::ResetAppLog();
        qor::AgentLog().traceLevel = 2;
        ASSERT_TRUE(qor::SetAgentLogFolder(dir_.string().c_str()));
    }
    void TearDown() override {
        qor::ResetAppLog();
        qor::AgentLog().traceLevel = 1;
        std::error_code ec;
        fs::remove_all(dir_, ec);
        CommandLine::TearDown();
    }
    std::vector<std::string> Messages() { return logtest::Messages(dir_ / "QorAgent.log"); }
    fs::path dir_;
};

TEST_F(CommandLineLog, LinesOfTheParser) {
    ParseArgs({"-normal", "-admin", "-debug", "-p", "-p2m", "-admin"}, kNone);
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Switching from NORMAL mode to ADMIN mode!",
                              "Switching from ADMIN mode to DEBUG mode!",
                              "Restart Log set",
                              "Filesize limited to 2048K bytes",
                              "Switching from DEBUG mode to ADMIN mode!",
                          }));
}

TEST_F(CommandLineLog, FormulaIsWorkedOutOnceAndLogged) {
    qor::SetNetworkFormulaCommandLine("QorAgent.exe -admin /NF");
    EXPECT_EQ(qor::IsNewNetworkFormula(), 1);
    EXPECT_EQ(qor::IsNewNetworkFormula(), 1);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"New network formula will be used."}));
    qor::SetNetworkFormulaCommandLine("QorAgent.exe -admin");
    EXPECT_EQ(qor::IsNewNetworkFormula(), 0);
    EXPECT_EQ(Messages().size(), 1u);
}

} // namespace
