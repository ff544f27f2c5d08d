// The Collector's end of the terminal option's pipe, met by a pipe client as the option
// reads it: whole messages, the heartbeat's size and spacing, the bytes of each command,
// and a second option served after the first went away.
#include "tn3270_pipe_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace qor;

namespace {

constexpr DWORD kStepMs = 200;

struct Received {
    std::vector<uint8_t> bytes;
    DWORD at = 0;
    int32_t code() const {
        Tn3270Message m;
        return DecodeTn3270Message(bytes.data(), bytes.size(), m) ? m.code : -1;
    }
};

class Client {
public:
    // Connects the way the option does, waiting at most ms for the pipe.
    bool Connect(const std::string& name, DWORD ms = 10000) {
        const std::string path = "\\\\.\\pipe\\" + name;
        const DWORD end = GetTickCount() + ms;
        while (int32_t(end - GetTickCount()) > 0) {
            if (WaitNamedPipeA(path.c_str(), 200)) {
                pipe_ = CreateFileA(path.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
                if (pipe_ != INVALID_HANDLE_VALUE) {
                    DWORD mode = PIPE_READMODE_MESSAGE;
                    return SetNamedPipeHandleState(pipe_, &mode, nullptr, nullptr) != 0;
                }
            }
            Sleep(20); // the pipe is not there yet: poll again
        }
        return false;
    }
    ~Client() { Close(); }
    void Close() {
        if (pipe_ != INVALID_HANDLE_VALUE)
            CloseHandle(pipe_);
        pipe_ = INVALID_HANDLE_VALUE;
    }
    // One whole message, waited for at most ms.
    bool Read(Received& r, DWORD ms = 10000) {
        const DWORD end = GetTickCount() + ms;
        for (;;) {
            DWORD avail = 0, left = 0;
            if (!PeekNamedPipe(pipe_, nullptr, 0, nullptr, &avail, &left))
                return false;
            if (avail || left)
                break;
            if (int32_t(end - GetTickCount()) <= 0)
                return false;
            Sleep(2);
        }
        r.at = GetTickCount();
        r.bytes.assign(4096, 0);
        DWORD got = 0;
        if (!ReadFile(pipe_, r.bytes.data(), DWORD(r.bytes.size()), &got, nullptr))
            return false;
        r.bytes.resize(got);
        return true;
    }
    // The next message that is not a heartbeat.
    bool ReadCommand(Received& r) {
        for (int i = 0; i < 20; ++i) {
            if (!Read(r))
                return false;
            if (r.code() != TN3270_HEARTBEAT)
                return true;
        }
        return false;
    }

private:
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
};

class PipeServer : public ::testing::Test {
protected:
    void SetUp() override {
        name_ = "ZYT_TN3270_TEST_" + std::to_string(GetCurrentProcessId()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Tn3270PipeServer::Config c;
        c.name = name_;
        c.stepMs = kStepMs;
        c.writeTimeoutMs = 500;
        c.stopping = [this] { return stopping_.load(); };
        c.log = [this](int, const char* line) {
            std::lock_guard<std::mutex> g(logLock_);
            log_.push_back(line);
        };
        server_ = std::make_unique<Tn3270PipeServer>(c);
        thread_ = std::thread([this] { server_->Run(); });
    }
    void TearDown() override {
        stopping_ = true;
        client_.Close();
        thread_.join();
    }
    bool Logged(const std::string& line) {
        std::lock_guard<std::mutex> g(logLock_);
        for (const auto& l : log_)
            if (l == line)
                return true;
        return false;
    }

    std::string name_;
    std::atomic<bool> stopping_{false};
    std::mutex logLock_;
    std::vector<std::string> log_;
    std::unique_ptr<Tn3270PipeServer> server_;
    std::thread thread_;
    Client client_;
};

TEST_F(PipeServer, HeartbeatsAreFourByteMessagesEverySixStepsAndEveryStepWhenStopping) {
    ASSERT_TRUE(client_.Connect(name_));
    std::vector<Received> beats(4);
    for (auto& b : beats)
        ASSERT_TRUE(client_.Read(b));
    for (size_t i = 0; i < beats.size(); ++i) {
        EXPECT_EQ(beats[i].bytes.size(), 4u) << i;
        EXPECT_EQ(beats[i].code(), TN3270_HEARTBEAT) << i;
        if (i > 0) {
            // Six steps of 200 ms; a late wake-up only makes the gap longer.
            EXPECT_GE(beats[i].at - beats[i - 1].at, 6 * kStepMs - 60) << i;
            EXPECT_LT(beats[i].at - beats[i - 1].at, 6 * kStepMs + 1500) << i;
        }
    }
    stopping_ = true;
    Received first, later;
    ASSERT_TRUE(client_.Read(first));  // the one of the step in which the flag was seen
    ASSERT_TRUE(client_.Read(later));
    ASSERT_TRUE(client_.Read(first));
    EXPECT_EQ(first.code(), TN3270_HEARTBEAT);
    EXPECT_LT(first.at - later.at, 3 * kStepMs) << "one step apart once the Collector stops";
}

TEST_F(PipeServer, NothingIsSentBeforeAnOptionConnects) {
    // The pipe exists (a client could open it) but nobody has: a command is refused.
    const std::string path = "\\\\.\\pipe\\" + name_;
    const DWORD end = GetTickCount() + 10000;
    while (!WaitNamedPipeA(path.c_str(), 100) && int32_t(end - GetTickCount()) > 0)
        Sleep(20);
    ASSERT_TRUE(Logged("Wating for the TN3270 Pipe connection..."));
    EXPECT_FALSE(server_->ready());
    EXPECT_FALSE(server_->Send(TN3270_NEW_RULES));
}

TEST_F(PipeServer, CommandsAreTheCodeAndTheirTextAsOneMessage) {
    ASSERT_TRUE(client_.Connect(name_));
    Received r;
    ASSERT_TRUE(client_.Read(r)); // the first heartbeat comes as soon as it connected
    ASSERT_TRUE(server_->ready());

    struct Case {
        int32_t code;
        std::string text;
        size_t size;
    };
    const std::string longList = "/E " + std::string(1100, 'X');
    const Case cases[] = {
        {TN3270_REPLACE_BM, "/E TN3270.EXE PCOMM.EXE ", 4 + 24},
        {TN3270_REPLACE_BM, "", 4},
        {TN3270_REPLACE_BM, longList, 4 + kTn3270MaxText},
        {TN3270_NEW_RULES, "", 4},
        {TN3270_IDLE, "", 4},
        {TN3270_ACTIVATE, "", 4},
        {TN3270_SHUTDOWN, "", 4},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(server_->Send(c.code, c.text)) << c.code;
        ASSERT_TRUE(client_.ReadCommand(r)) << c.code;
        ASSERT_EQ(r.bytes.size(), c.size) << c.code;
        EXPECT_EQ(r.code(), c.code);
        EXPECT_EQ(std::string(r.bytes.begin() + 4, r.bytes.end()),
                  c.text.substr(0, kTn3270MaxText));
    }
}

TEST_F(PipeServer, ASecondOptionIsServedAfterTheFirstWentAway) {
    ASSERT_TRUE(client_.Connect(name_));
    Received r;
    ASSERT_TRUE(client_.Read(r));
    client_.Close();
    // The first write after it left fails and lets the server wait for the next one.
    EXPECT_FALSE(server_->Send(TN3270_IDLE));
    EXPECT_FALSE(server_->ready());

    Client second;
    ASSERT_TRUE(second.Connect(name_));
    ASSERT_TRUE(second.Read(r));
    EXPECT_EQ(r.code(), TN3270_HEARTBEAT);
    ASSERT_TRUE(server_->ready());
    ASSERT_TRUE(server_->Send(TN3270_ACTIVATE));
    ASSERT_TRUE(second.ReadCommand(r));
    EXPECT_EQ(r.code(), TN3270_ACTIVATE);
    EXPECT_TRUE(Logged("Sending TN3270 cmd...Failed"));
    second.Close();
}

TEST_F(PipeServer, AnOptionThatStopsReadingHoldsACommandOnlyForTheWriteBound) {
    ASSERT_TRUE(client_.Connect(name_));
    Received r;
    ASSERT_TRUE(client_.Read(r));
    // Nothing more is read: the pipe's buffer fills and a write must give up.
    bool refused = false;
    for (int i = 0; i < 5000 && !refused; ++i)
        refused = !server_->Send(TN3270_REPLACE_BM, std::string(kTn3270MaxText, 'L'));
    EXPECT_TRUE(refused);
    EXPECT_FALSE(server_->ready());
}

TEST_F(PipeServer, TheThreadEndsWhenTheOptionGoesWhileTheCollectorStops) {
    ASSERT_TRUE(client_.Connect(name_));
    Received r;
    ASSERT_TRUE(client_.Read(r));
    stopping_ = true;
    client_.Close();
    const DWORD end = GetTickCount() + 10000;
    while (!Logged("The Tn3270PipeThread has ended.") && int32_t(end - GetTickCount()) > 0)
        Sleep(20);
    EXPECT_TRUE(Logged("The Tn3270PipeThread has ended."));
    EXPECT_TRUE(Logged("The Tn3270 write failed. rc=232") || Logged("The Tn3270 write failed. rc=109"))
        << "the heartbeat after the option left";
}

} // namespace
