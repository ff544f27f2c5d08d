// The log writer's Windows parts: the named mutex shared with other processes and the
// choice of the log folder at start-up.
#include "agent_log.h"
#include "agent_log_control.h"
#include "log_test_util.h"
#include "process_launch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using logtest::Lines;
using logtest::Messages;

namespace {

std::string ProgramFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path);
    return p.substr(0, p.rfind('\\'));
}

struct Child {
    test_process::Proc proc;
    bool Start(const std::string& args) {
        proc = test_process::Launch("\"" + ProgramFolder() + "\\log_mutex_holder.exe\" " + args);
        return proc.process != nullptr;
    }
    DWORD Wait() {
        proc.Ended(INFINITE);
        return proc.ExitCode();
    }
    ~Child() {
        if (proc.process)
            CloseHandle(proc.process);
    }
};

class LogMutex : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) / "qorlog_win_mutex";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        qor::ResetAppLog();
        qor::AgentLog().traceLevel = 1;
        qor::AgentLog().sizeLimitKb = 0;
        ASSERT_TRUE(qor::SetAgentLogFolder(dir_.string().c_str()));
    }
    void TearDown() override {
        qor::ResetAppLog();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(LogMutex, AbandonedByAnotherProcessIsTakenAndMarked) {
    LogMsg(LOG_ERROR, AREA_ALWAYS, "before"); // creates our handle to the mutex
    Child holder;
    ASSERT_TRUE(holder.Start("abandon"));
    ASSERT_EQ(holder.Wait(), 0u);
    LogMsg(LOG_ERROR, AREA_ALWAYS, "after the holder died");
    LogMsg(LOG_ERROR, AREA_ALWAYS, "next");
    const auto lines = Lines(dir_ / "QorAgent.log");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(logtest::StatusOf(lines[0]), "");
    EXPECT_EQ(logtest::MessageOf(lines[1]), "after the holder died");
    EXPECT_EQ(logtest::StatusOf(lines[1]), "ABANDONED");
    EXPECT_EQ(logtest::StatusOf(lines[2]), "");
}

TEST_F(LogMutex, LineIsLostWhileAnotherProcessHoldsTheMutex) {
    const std::string ready = "QorLogTestReady" + std::to_string(GetCurrentProcessId());
    const std::string go = "QorLogTestGo" + std::to_string(GetCurrentProcessId());
    HANDLE readyEvent = CreateEventA(nullptr, TRUE, FALSE, ready.c_str());
    HANDLE goEvent = CreateEventA(nullptr, TRUE, FALSE, go.c_str());
    ASSERT_TRUE(readyEvent && goEvent);
    Child holder;
    ASSERT_TRUE(holder.Start("hold " + ready + " " + go));
    ASSERT_EQ(WaitForSingleObject(readyEvent, 20000), WAIT_OBJECT_0);
    LogMsg(LOG_ERROR, AREA_ALWAYS, "while held");
    SetEvent(goEvent);
    EXPECT_EQ(holder.Wait(), 0u);
    LogMsg(LOG_ERROR, AREA_ALWAYS, "while held"); // not a repeat: it was never written
    EXPECT_EQ(Messages(dir_ / "QorAgent.log"), (std::vector<std::string>{"while held"}));
    EXPECT_EQ(logtest::StatusOf(Lines(dir_ / "QorAgent.log")[0]), "");
    CloseHandle(readyEvent);
    CloseHandle(goEvent);
}

TEST_F(LogMutex, TwoProcessesShareOneFileLineByLine) {
    const int kLines = 200;
    Child writer;
    ASSERT_TRUE(
        writer.Start("write \"" + dir_.string() + "\" " + std::to_string(kLines) + " child"));
    for (int i = 0; i < kLines; ++i)
        LogMsg(LOG_ERROR, AREA_ALWAYS, "parent line %d", i);
    ASSERT_EQ(writer.Wait(), 0u);
    int parent = 0, child = 0;
    for (const auto& m : Messages(dir_ / "QorAgent.log")) {
        if (m.rfind("parent line ", 0) == 0 && std::stoi(m.substr(12)) == parent)
            ++parent;
        else if (m.rfind("child line ", 0) == 0 && std::stoi(m.substr(11)) == child)
            ++child;
        else
            ADD_FAILURE() << "damaged or out-of-order line: " << m;
    }
    EXPECT_EQ(parent, kLines);
    EXPECT_EQ(child, kLines);
}

// The file holds the line format's own "\r\n", byte for byte (no text-mode translation).
TEST_F(LogMutex, LinesEndInOneCarriageReturnAndLineFeed) {
    LogMsg(LOG_ERROR, AREA_ALWAYS, "first");
    LogMsg(LOG_ERROR, AREA_ALWAYS, "second");
    std::ifstream f(dir_ / "QorAgent.log", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_NE(bytes.find("second"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("\r\r"), std::string::npos) << bytes;
    size_t lines = 0;
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
        ++lines;
        EXPECT_TRUE(at > 0 && bytes[at - 1] == '\r') << "bare line feed at " << at;
    }
    EXPECT_GE(lines, 2u);
    EXPECT_EQ(bytes.back(), '\n');
}

// InitializeAppLog picks <parent of the program folder>\log here, since the current folder
// is set to the program folder (a prefix of the program path).
class LogFolderChoice : public ::testing::Test {
protected:
    void SetUp() override {
        char cur[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, cur);
        saved_ = cur;
        program_ = ProgramFolder();
        expected_ = program_.substr(0, program_.rfind('\\')) + "\\log";
        std::error_code ec;
        fs::remove_all(expected_, ec);
        qor::AgentLog().folder[0] = '\0';
    }
    void TearDown() override {
        SetCurrentDirectoryA(saved_.c_str());
        std::error_code ec;
        fs::remove_all(expected_, ec);
        qor::ResetAppLog();
    }
    std::string saved_, program_, expected_;
};

TEST_F(LogFolderChoice, LogBesideTheCurrentFolder) {
    ASSERT_TRUE(SetCurrentDirectoryA(program_.c_str()));
    ASSERT_TRUE(qor::InitializeAppLog());
    EXPECT_STREQ(qor::AgentLog().folder, expected_.c_str());
    EXPECT_TRUE(fs::is_directory(expected_));
    EXPECT_TRUE(fs::exists(expected_ + "\\QorAgent.log"));
}

TEST_F(LogFolderChoice, CurrentFolderElsewhereUsesTheProgramsFolder) {
    const fs::path elsewhere = fs::path(::testing::TempDir()) / "qorlog_elsewhere";
    fs::create_directories(elsewhere);
    ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.string().c_str()));
    ASSERT_TRUE(qor::InitializeAppLog());
    EXPECT_STREQ(qor::AgentLog().folder, expected_.c_str());
    SetCurrentDirectoryA(saved_.c_str());
    fs::remove_all(elsewhere);
}

TEST_F(LogFolderChoice, UnusableFolderFallsBackToTheTemporaryFolder) {
    // A plain file where the folder should be: neither the folder nor the log can be made.
    {
        std::FILE* f = std::fopen(expected_.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    ASSERT_TRUE(SetCurrentDirectoryA(program_.c_str()));
    ASSERT_TRUE(qor::InitializeAppLog());
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string t(temp);
    if (t.size() > 1 && t.back() == '\\')
        t.pop_back();
    EXPECT_STREQ(qor::AgentLog().folder, t.c_str());
    EXPECT_TRUE(fs::is_regular_file(expected_)); // left alone
    qor::ResetAppLog();
    qor::AgentLog().traceLevel = 1;
    const std::string mark = "fallback line " + std::to_string(GetCurrentProcessId());
    LogMsg(LOG_ERROR, AREA_ALWAYS, "%s", mark.c_str());
    const auto msgs = Messages(t + "\\QorAgent.log");
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back(), mark);
    std::remove(expected_.c_str());
}

} // namespace
