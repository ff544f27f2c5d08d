// The terminal option program on its own: the real socket data service manager, the
// provider stand-in replaying a captured TN3270E session, the real Dov3270.exe with the real
// ZytApi.dll, a stub Collector that reports each notification it takes, and the Collector's
// own pipe server sending commands.
#include "child_process.h"
#include "line_io.h"
#include "sds_test_support.h"
#include "shared_memory.h"
#include "tn3270_pipe_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace sdstest;

namespace {

constexpr char kEmulatorPath[] = "path C:\\WC3270\\WC3270.EXE";
constexpr uint32_t kEmulatorPid = 4242;

// What the stub Collector saw, one text per notification: "S name", "U name", "P name".
const char kWholeSession[] = "U TESTHOST - LOGON|S TESTHOST - SIGNON|U TESTHOST - MENU|"
                             "S TESTHOST - ENTER|U TESTHOST - REPORT|S TESTHOST - PF3|"
                             "U TESTHOST - SIGNOFF|S TESTHOST - CLEAR|U TESTHOST - CLEARED|"
                             "P TESTHOST - CLEARED";

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

bool WaitForCount(const std::string& path, const std::string& what, size_t n, DWORD ms = 30000) {
    return WaitUntil([&] { return Count(ReadText(path), what) >= n; }, ms);
}

class Option : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = BinFolder() + "dov3270.log";
        trace_ = BinFolder() + "dov3270.trc";
        rules_ = BinFolder() + "tn3270.rul";
        DeleteFileA(trace_.c_str());
        ASSERT_TRUE(CopyFileA((BinFolder() + "testhost_tn3270e.rul").c_str(), rules_.c_str(),
                              FALSE));
        ASSERT_TRUE(manager_.Start());
        ASSERT_TRUE(collector_.Start("zyt_stub_collector.exe"));
        ASSERT_EQ(collector_.Next(), "READY");

        qor::Tn3270PipeServer::Config c;
        c.stepMs = 100;
        c.stopping = [this] { return stopping_.load(); };
        pipe_ = std::make_unique<qor::Tn3270PipeServer>(c);
        pipeThread_ = std::thread([this] { pipe_->Run(); });
    }
    void TearDown() override {
        if (option_.Running())
            option_.End(FindWindowA("DOV3270", "Tarnex TN3270 Option"));
        stopping_ = true;
        pipeThread_.join();
        collector_.Quit();
    }

    void StartOption(const std::string& args = "/E WC3270.EXE /T IO BUFFER RULE") {
        ASSERT_TRUE(option_.Start("\"" + BinFolder() + "Dov3270.exe\" " + args));
        ASSERT_TRUE(WaitForText(log_, "SDSConnect success, waiting for data...", 30000))
            << ReadText(log_);
        WaitReceiving();
    }
    // The manager takes a new client's entries up on its own time; records before that go
    // nowhere. A connection on port 0 (never followed, so never timed) opened and closed
    // shows when they arrive.
    void WaitReceiving() {
        const size_t before = Count(ReadText(trace_), "CLOSE Port 0\r\n");
        for (int i = 0; i < 30; ++i) {
            ASSERT_EQ(RunStandin({kEmulatorPath, "pid 999", "connect 127.0.0.1 0",
                                  "close 127.0.0.1 0"})
                          .exitCode,
                      0);
            if (WaitForCount(trace_, "CLOSE Port 0\r\n", before + 1, 500))
                return;
        }
        FAIL() << "no record reached the option\n" << ReadText(trace_);
    }
    void WaitConnected() {
        ASSERT_TRUE(WaitForText(log_, "Waiting for pipe input...", 30000)) << ReadText(log_);
        ASSERT_TRUE(WaitUntil([this] { return pipe_->ready(); }, 30000));
    }
    void Replay(const std::vector<std::string>& more = {}) {
        std::vector<std::string> script = {kEmulatorPath, "pid " + std::to_string(kEmulatorPid),
                                           "connect 127.0.0.1 23", "server 127.0.0.1 23",
                                           "replay " + BinFolder() + "testhost_tn3270e.cap"};
        script.insert(script.end(), more.begin(), more.end());
        script.push_back("close 127.0.0.1 23");
        const StandinRun run = RunStandin(script);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ++replays_;
    }
    // Waits until the option has seen the close of the last replay.
    void WaitClosed() {
        ASSERT_TRUE(WaitForCount(trace_, "CLOSE Port 23", replays_))
            << ReadText(trace_) << "\nrunning: " << option_.Running() << " exit "
            << option_.WaitExit(0);
    }
    // The notifications that came from the option, as "S name" and so on.
    std::string Calls(size_t want, DWORD ms = 20000) {
        std::string out;
        for (size_t i = 0; i < want; ++i) {
            const std::string line = collector_.NextWith("N ", ms);
            if (line.empty())
                break;
            std::istringstream f(line);
            std::string tag, exe, tran;
            unsigned code = 0, pid = 0, tid = 0;
            f >> tag >> code >> pid >> tid >> exe >> tran;
            std::string exeText, tranText;
            qor::apitest::Unhex(exe, &exeText);
            qor::apitest::Unhex(tran, &tranText);
            EXPECT_EQ(pid, kEmulatorPid) << line;
            EXPECT_NE(tid, 0u) << line;
            EXPECT_EQ(exeText, "WC3270.EXE") << line;
            const char kind = code == qor::QOR_PELLAM_START    ? 'S'
                              : code == qor::QOR_PELLAM_UPDATE ? 'U'
                              : code == qor::QOR_PELLAM_STOP   ? 'P'
                                                               : '?';
            out += (out.empty() ? "" : "|") + std::string(1, kind) + " " + tranText;
        }
        return out;
    }

    std::string log_, trace_, rules_;
    ManagerProcess manager_;
    qor::apitest::Child collector_;
    Child option_;
    std::atomic<bool> stopping_{false};
    std::unique_ptr<qor::Tn3270PipeServer> pipe_;
    std::thread pipeThread_;
    size_t replays_ = 0;
};

TEST_F(Option, AReplayedSessionBecomesStartUpdateAndStopCallsWithoutItsPassword) {
    StartOption();
    Replay();
    EXPECT_EQ(Calls(10), kWholeSession);
    WaitClosed();
    const std::string log = ReadText(log_), trace = ReadText(trace_);
    EXPECT_NE(log.find("Parms: /E WC3270.EXE /T IO BUFFER RULE"), std::string::npos);
    EXPECT_NE(log.find("SDSRegisterApplication WC3270.EXE success"), std::string::npos);
    EXPECT_NE(trace.find("USER1"), std::string::npos) << "the trace shows the session";
    for (const std::string& text : {log, trace}) {
        EXPECT_EQ(text.find("S3CR3T"), std::string::npos);
        EXPECT_EQ(text.find("e2 f3 c3 d9 f3 e3"), std::string::npos);
        EXPECT_EQ(text.find("E2F3C3D9F3E3"), std::string::npos);
    }
    // Each record is dumped once, by its session: its record line, then its dump.
    EXPECT_EQ(Count(trace, "RECV_DATA "), 2 * Count(trace, "RECV_DATA SCB:"));
    EXPECT_EQ(Count(trace, "RECV_DATA SCB:"), 9u);
}

TEST_F(Option, AnEndedEmulatorStopsItsOpenTransaction) {
    StartOption();
    const std::string capture = BinFolder() + "testhost_tn3270e.cap";
    // Two connections of the emulator, neither closed before the program ends.
    const StandinRun run =
        RunStandin({kEmulatorPath, "pid " + std::to_string(kEmulatorPid), "connect 127.0.0.1 23",
                    "connect 127.0.0.1 24", "server 127.0.0.1 23", "replay " + capture, "end"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string calls = Calls(11);
    EXPECT_EQ(calls, std::string(kWholeSession) + "|P ") << "the second one's stop has no name";
    ASSERT_TRUE(WaitForText(log_, "Program ended: pid=4242, 2 SCB(s) closed")) << ReadText(log_);
}

TEST_F(Option, CommandsFromTheCollectorsPipe) {
    StartOption("/E WC3270.EXE /T IO");
    WaitConnected();

    // Idle: the session is followed, nothing is reported.
    ASSERT_TRUE(pipe_->Send(qor::TN3270_IDLE));
    ASSERT_TRUE(WaitForText(log_, "Read ZYT-PIPE cmd: TN3270_IDLE"));
    Replay();
    WaitClosed();
    EXPECT_EQ(collector_.NextWith("N ", 3000), "") << "no timing call while idle";

    ASSERT_TRUE(pipe_->Send(qor::TN3270_ACTIVATE));
    ASSERT_TRUE(WaitForText(log_, "Read ZYT-PIPE cmd TN3270_ACTIVATE"));

    // A new module list restarts the socket-data client; the emulator is registered once.
    ASSERT_TRUE(pipe_->Send(qor::TN3270_REPLACE_BM, "/E WC3270.EXE "));
    ASSERT_TRUE(WaitForText(log_, "Reinitializing SDS"));
    ASSERT_TRUE(WaitForCount(log_, "SDSConnect success, waiting for data...", 2));
    WaitReceiving();
    {
        AreaView area;
        ASSERT_TRUE(area.ok());
        EXPECT_EQ(area.CountNamed("WC3270.EXE"), 1);
    }
    Replay();
    EXPECT_EQ(Calls(10), kWholeSession);

    // A rule base that does not compile leaves the active rules in place.
    WriteFile(rules_, "TRANID: RETURN(;\n");
    ASSERT_TRUE(pipe_->Send(qor::TN3270_NEW_RULES));
    ASSERT_TRUE(WaitForText(log_, "TN3270_NEW_RULES compile failed."));
    Replay();
    EXPECT_EQ(Calls(10), kWholeSession);

    WriteFile(rules_, "APPLID: FIND(1, 2, \"TESTHOST\") RETURN(\"HOST2\");\n"
                      "TRANID: &SYSKEY = &SYSCLEAR RETURN(\"WIPE\") ONINPUT;\n");
    ASSERT_TRUE(pipe_->Send(qor::TN3270_NEW_RULES));
    ASSERT_TRUE(WaitForText(log_, "New rules are active."));
    Replay();
    const std::string calls = Calls(10);
    EXPECT_NE(calls.find("S HOST2 - WIPE"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("SIGNON"), std::string::npos) << calls;

    // Heartbeats keep coming; a run of them is logged once after each other command.
    const std::string log = ReadText(log_);
    EXPECT_GE(Count(log, "Read ZYT-PIPE cmd TN3270_HEARTBEAT"), 1u);
    EXPECT_LE(Count(log, "Read ZYT-PIPE cmd TN3270_HEARTBEAT"), 6u) << log;

    ASSERT_TRUE(pipe_->Send(qor::TN3270_SHUTDOWN));
    EXPECT_EQ(option_.WaitExit(20000), 0);
}

TEST_F(Option, ClosingItsWindowEndsTheOption) {
    StartOption();
    HWND w = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (w = FindWindowA("DOV3270", "Tarnex TN3270 Option")) != nullptr; },
                          10000));
    EXPECT_FALSE(IsWindowVisible(w));
    PostMessageA(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(option_.WaitExit(20000), 0);
}

TEST_F(Option, ASecondOptionEndsAtOnce) {
    StartOption();
    Child second;
    ASSERT_TRUE(second.Start("\"" + BinFolder() + "Dov3270.exe\" /E OTHER.EXE"));
    EXPECT_EQ(second.WaitExit(20000), 0);
}

} // namespace
