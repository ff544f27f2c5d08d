// The notification channel end to end: writer processes, the block, the mailbox thread
// and the UI thread's dispatch of each copy to its handler.
#include "injectors.h"
#include "mailbox.h"
#include "message_pump.h"
#include "notification_dispatch.h"
#include "notification_writer.h"
#include "process_launch.h"
#include "recording_log.h"
#include "shared_block.h"
#include "thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qor;

struct Call {
    std::string handler;
    int arg;
    NotificationCopy copy;
};

struct Recorder : NotificationHandlers {
    std::vector<Call> calls;
    void Add(const char* h, int a, const NotificationCopy& n) { calls.push_back({h, a, n}); }
    void OnStatusUpdate(int f, const NotificationCopy& n) override { Add("OnStatusUpdate", f, n); }
    void OnFtpStart(const NotificationCopy& n) override { Add("OnFtpStart", 0, n); }
    void OnFtpDone(const NotificationCopy& n) override { Add("OnFtpDone", 0, n); }
    void OnFtpCancel(const NotificationCopy& n) override { Add("OnFtpCancel", 0, n); }
    void OnKeyStop(const NotificationCopy& n) override { Add("OnKeyStop", 0, n); }
    void OnScrolling(const NotificationCopy& n) override { Add("OnScrolling", 0, n); }
    void OnKeyInterrupt(int f, const NotificationCopy& n) override { Add("OnKeyInterrupt", f, n); }
    void OnCustomActivate(const NotificationCopy& n) override { Add("OnCustomActivate", 0, n); }
    void OnCustomUpdate(const NotificationCopy& n) override { Add("OnCustomUpdate", 0, n); }
    void OnCustomComplete(int f, const char*, const NotificationCopy& n) override {
        Add("OnCustomComplete", f, n);
    }
    void OnCustomCompleteAll(const NotificationCopy& n) override {
        Add("OnCustomCompleteAll", 0, n);
    }
    void OnCustomScrolling(const NotificationCopy& n) override { Add("OnCustomScrolling", 0, n); }
    void OnPellamActivate(const NotificationCopy& n) override { Add("OnPellamActivate", 0, n); }
    void OnPellamComplete(int k, const NotificationCopy& n) override {
        Add("OnPellamComplete", k, n);
    }
    void OnConnectNode(const NotificationCopy& n) override { Add("OnConnectNode", 0, n); }
    void UpdateElapsedTime(const NotificationCopy& n) override { Add("UpdateElapsedTime", 0, n); }
    std::string OnApplStatusText(const NotificationCopy& n) override {
        Add("OnApplStatusText", 0, n);
        return n.block.StatusText;
    }
    void OnHttpUrl(const NotificationCopy& n) override { Add("OnHttpUrl", 0, n); }
    void OnWindowUrl(const NotificationCopy& n) override { Add("OnWindowUrl", 0, n); }
    void UpdateWindowTitle(const NotificationCopy& n) override { Add("UpdateWindowTitle", 0, n); }
};

// A notification still in the block is posted within one of the reader's polls; a quiet
// window of several polls shows that nothing more comes.
const DWORD kQuietMs = 5 * Mailbox::Config{}.poll_ms;
// Beyond a writer's bound for one notification: with nothing taken for this long the
// channel is stuck.
constexpr DWORD kStalledMs = 30000;
constexpr DWORD kSettleBoundMs = 240000; // within the test's time limit

std::string HelperPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    char* slash = strrchr(path, '\\');
    if (slash)
        slash[1] = '\0';
    return std::string(path) + "notify_writer_helper.exe";
}

// Polls the recorded log for a line (a bound of ten seconds).
bool WaitLogged(const std::string& part) {
    for (DWORD t0 = GetTickCount(); !Logged(part); Sleep(5))
        if (GetTickCount() - t0 > 10000)
            return false;
    return true;
}

struct Channel : ::testing::Test {
    std::string mapping, event, mutex;
    HANDLE event_handle = nullptr;
    HWND window = nullptr;
    std::unique_ptr<Mailbox> mailbox;
    Recorder recorder;
    std::vector<HANDLE> writers;
    std::vector<UINT> unhandled; // private messages without a handler run

    void SetUp() override {
        static int n = 0;
        std::string tag = std::to_string(GetCurrentProcessId()) + "." + std::to_string(++n);
        mapping = "QorChanTest.DAT." + tag;
        event = "QorChanTest.EVENT." + tag;
        mutex = "QorChanTest.MUTEX." + tag;
        ASSERT_EQ(CreateSharedMemory(mapping.c_str()), 0u);
        event_handle = CreateChannelEvent(event.c_str());
        ASSERT_NE(event_handle, nullptr);
        window = CreateWindowExA(0, "STATIC", "channel", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        ClearLog();
    }
    void StartMailbox() {
        Mailbox::Config c;
        c.names.mapping = mapping.c_str();
        c.names.event = event.c_str();
        c.names.mutex = mutex.c_str();
        HWND w = window;
        c.target = [w] { return w; };
        c.view = [] { return SharedView(); };
        mailbox = std::make_unique<Mailbox>(c);
        DWORD tid = 0;
        ASSERT_TRUE(mailbox->Start(&tid));
        EXPECT_NE(tid, 0u);
    }
    void TearDown() override {
        for (HANDLE h : writers)
            CloseHandle(h);
        if (mailbox) {
            mailbox->Stop();
            EXPECT_TRUE(mailbox->Join(10000));
        }
        mailbox.reset();
        DestroyWindow(window);
        ReleaseSharedMemory();
        CloseHandle(event_handle);
        EXPECT_EQ(SharedView(), nullptr);
    }
    HANDLE Spawn(const std::string& args) {
        std::string cmd =
            "\"" + HelperPath() + "\" " + mapping + " " + event + " " + mutex + " " + args;
        const HANDLE p = test_process::Launch(cmd).process;
        EXPECT_NE(p, nullptr) << cmd;
        writers.push_back(p);
        return p;
    }
    DWORD ExitCode(HANDLE p) {
        WaitForSingleObject(p, 60000);
        DWORD code = 999;
        GetExitCodeProcess(p, &code);
        return code;
    }
    // The UI loop's filter: a mailbox message goes to its handler, the rest is dispatched.
    bool Take(MSG& m) {
        if (m.message < kFirstDispatchedMessage || m.message > kLastDispatchedMessage)
            return false;
        std::string pane;
        if (!DispatchFromMailbox(*mailbox, m.message, m.wParam, recorder, &pane))
            unhandled.push_back(m.message);
        return true;
    }
    bool WritersEnded() const {
        for (HANDLE h : writers)
            if (WaitForSingleObject(h, 0) != WAIT_OBJECT_0)
                return false;
        return true;
    }
    // Runs the UI loop until the writers have ended and the mailbox is free again (the
    // reader frees it only once the copy was posted, so every notification written is in
    // this thread's queue by then), then for a whole quiet window more, so that one that
    // should not come has the time to. It gives up when the reader has taken nothing for
    // kStalledMs (a loaded machine is slow, a broken build stuck).
    void Settle() {
        const qtest::MessageFilter take = [this](MSG& m) { return Take(m); };
        uint32_t taken = 0;
        DWORD since = GetTickCount();
        bool stalled = false;
        const bool done = qtest::PumpUntil(
            [&] {
                if (WritersEnded() && GetNotificationCode() == QOR_NONE)
                    return true;
                const uint32_t now = mailbox ? mailbox->posted() + mailbox->dropped() : 0;
                if (now != taken) {
                    taken = now;
                    since = GetTickCount();
                }
                stalled = GetTickCount() - since > kStalledMs;
                return stalled;
            },
            kSettleBoundMs, take);
        EXPECT_TRUE(done && !stalled) << "the writers or the reader did not finish";
        qtest::PumpFor(kQuietMs, take);
    }
};

TEST_F(Channel, EveryWriterCodeReachesItsHandlerWithItsOwnFields) {
    StartMailbox();
    struct Case {
        uint32_t code;
        const char* handler;
        int arg;
    };
    const Case cases[] = {
        {1, "OnStatusUpdate", 0},
        {2, "OnFtpStart", 0},
        {3, "OnFtpDone", 0},
        {4, "OnFtpCancel", 0},
        {5, "OnKeyStop", 0},
        {6, "OnScrolling", 0},
        {7, "OnKeyInterrupt", 0},
        {8, "OnCustomActivate", 0},
        {9, "OnCustomUpdate", 0},
        {10, "OnCustomComplete", 0},
        {11, "OnCustomCompleteAll", 0},
        {12, "OnCustomScrolling", 0},
        {14, "OnKeyInterrupt", 1},
        {15, "OnPellamActivate", 0},
        {16, "OnPellamComplete", 2},
        {17, "OnPellamComplete", 1},
        {18, "OnPellamComplete", 3},
        {19, "OnStatusUpdate", 1},
        {30, "OnConnectNode", 0},
        {31, "UpdateElapsedTime", 0},
        {32, "OnApplStatusText", 0},
        {33, "OnHttpUrl", 0},
        {34, "OnWindowUrl", 0},
        {35, "UpdateWindowTitle", 0},
    };
    SharedView()->ApplicationCount = 2; // index 2 is beyond the records in use
    std::string list;
    for (const Case& c : cases)
        list += (list.empty() ? "" : ",") + std::to_string(c.code);
    HANDLE w = Spawn("codes " + list);
    Settle();
    EXPECT_EQ(ExitCode(w), 0u);
    ASSERT_EQ(recorder.calls.size(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Call& got = recorder.calls[k];
        const Case& c = cases[k];
        EXPECT_EQ(got.handler, c.handler) << c.code;
        EXPECT_EQ(got.arg, c.arg) << c.code;
        EXPECT_EQ(got.copy.code, c.code);
        EXPECT_EQ(std::string(got.copy.block.Title), "title-" + std::to_string(c.code));
        EXPECT_EQ(std::string(got.copy.block.Trans),
                  "trans-" + std::to_string(c.code) + "-" + std::to_string(k));
        EXPECT_EQ(got.copy.block.ApplicationType, static_cast<int32_t>(c.code));
        EXPECT_EQ(got.copy.entry, k % 3 == 2 ? -1 : static_cast<int32_t>(k % 3));
    }
    EXPECT_TRUE(unhandled.empty());
    EXPECT_EQ(mailbox->dropped(), 0u);
    EXPECT_TRUE(Logged("QorMsgQueue Thread started."));
}

TEST_F(Channel, TwoWritersBackToBackLoseNothingAndMixNothing) {
    StartMailbox();
    SharedView()->ApplicationCount = 3;
    const int per_writer = 10000;
    HANDLE a = Spawn("stream 1 " + std::to_string(per_writer));
    HANDLE b = Spawn("stream 2 " + std::to_string(per_writer));
    Settle();
    EXPECT_EQ(ExitCode(a), 0u) << "writer 1 timed out on some notifications";
    EXPECT_EQ(ExitCode(b), 0u) << "writer 2 timed out on some notifications";
    ASSERT_EQ(recorder.calls.size(), static_cast<size_t>(2 * per_writer));
    std::map<int, int> next; // per writer: the next sequence it must show
    uint32_t last_sequence = 0;
    for (const Call& c : recorder.calls) {
        const NotificationBlock& blk = c.copy.block;
        int id = blk.ApplicationType;
        ASSERT_TRUE(id == 1 || id == 2) << id;
        int i = static_cast<int>(blk.Tid);
        ASSERT_EQ(i, next[id]) << "writer " << id << " out of order";
        next[id] = i + 1;
        ASSERT_EQ(std::string(blk.Trans), "w" + std::to_string(id) + "-" + std::to_string(i));
        ASSERT_EQ(std::string(blk.Title), "title-" + std::to_string(id) + "-" + std::to_string(i));
        ASSERT_EQ(blk.EntryIndex, id);
        // The record's texts of this notification, not of a later one of the same writer.
        const std::string k = std::to_string(id) + "-" + std::to_string(i);
        ASSERT_EQ(std::string(c.copy.texts.LastTitle), "last-" + k);
        ASSERT_EQ(std::string(c.copy.texts.ModuleUrl),
                  "http://w" + std::to_string(id) + "/" + std::to_string(i));
        ASSERT_EQ(std::string(c.copy.texts.MatchedStatusText), "status-" + k);
        ASSERT_EQ(c.copy.texts.MatchedStatusKind, i % 3 + 1);
        ASSERT_GT(c.copy.sequence, last_sequence);
        last_sequence = c.copy.sequence;
    }
    EXPECT_EQ(next[1], per_writer);
    EXPECT_EQ(next[2], per_writer);
    EXPECT_EQ(mailbox->posted(), static_cast<uint32_t>(2 * per_writer));
}

TEST_F(Channel, CodesWritersMayNotSendAreLoggedAndDropped) {
    StartMailbox();
    SharedView()->ApplicationCount = 40;
    // 0 leaves the mailbox free; the rest are not writers' codes; the final 1 is.
    HANDLE w = Spawn("garbage 0,13,20,25,26,27,28,29,36,99,2000,4294967295,1");
    Settle();
    EXPECT_EQ(ExitCode(w), 0u);
    ASSERT_EQ(recorder.calls.size(), 1u);
    const NotificationCopy& n = recorder.calls[0].copy;
    EXPECT_EQ(recorder.calls[0].handler, "OnStatusUpdate");
    EXPECT_EQ(n.entry, -1) << "index 77 is no application";
    EXPECT_EQ(strlen(n.block.StatusText), 259u);
    EXPECT_EQ(strlen(n.block.Trans), 511u);
    EXPECT_EQ(strlen(n.block.Exe), 33u);
    EXPECT_EQ(strlen(n.block.ApiTransaction), 261u);
    EXPECT_EQ(mailbox->dropped(), 11u);
    for (const char* code :
         {"13", "20", "25", "26", "27", "28", "29", "36", "99", "2000", "4294967295"})
        EXPECT_TRUE(Logged(std::string("QorMsgQueue dropped notification code ") + code)) << code;
    EXPECT_FALSE(Logged("QorMsgQueue dropped notification code 0"));
    EXPECT_TRUE(unhandled.empty());
}

TEST_F(Channel, PrivateMessagesWithoutACopyRunNothing) {
    StartMailbox();
    PostMessageA(window, 1125, 0, 0);
    PostMessageA(window, 1159, 12345, 0);
    PostMessageA(window, 1150, 0, 0);
    Settle();
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(unhandled, (std::vector<UINT>{1125, 1159, 1150}));
}

TEST_F(Channel, StopValueFromAWriterIsDroppedAndEndsNothing) {
    StartMailbox();
    NotificationWriter w;
    ChannelNames names{mapping.c_str(), event.c_str(), mutex.c_str()};
    ASSERT_TRUE(w.Open(names));
    // 1150 arrives like any code; the Collector's stop flag is not set.
    EXPECT_EQ(w.Send(kMailboxStop, 1000, [](SharedMemory&) {}), NotificationWriter::Result::Sent);
    EXPECT_EQ(w.Send(QOR_RESPONSE, 2000, [](SharedMemory&) {}), NotificationWriter::Result::Sent);
    Settle();
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].handler, "OnStatusUpdate");
    EXPECT_EQ(mailbox->dropped(), 1u);
    EXPECT_TRUE(Logged("QorMsgQueue dropped notification code 1150"));
    EXPECT_FALSE(Logged("QorMsgQueue Thread ended."));
    EXPECT_FALSE(mailbox->Join(0)) << "the thread still runs";
}

TEST_F(Channel, AWriterThatDiesBeforeTheEventStallsNothing) {
    StartMailbox();
    HANDLE dead = Spawn("diebeforesignal 8");
    EXPECT_EQ(ExitCode(dead), 0u);
    // Each of these gives up after one second of a busy mailbox.
    HANDLE w = Spawn("quick 10,1");
    Settle();
    EXPECT_EQ(ExitCode(w), 0u) << "a later writer found the mailbox stalled";
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.calls[0].handler, "OnCustomActivate");
    EXPECT_EQ(std::string(recorder.calls[0].copy.block.Title), "dead writer");
    EXPECT_EQ(recorder.calls[1].handler, "OnCustomComplete");
    EXPECT_EQ(recorder.calls[2].handler, "OnStatusUpdate");
}

TEST_F(Channel, AWriterWithoutTheMutexWritesNothing) {
    StartMailbox();
    const int count = 2000;
    HANDLE locked = Spawn("stream 1 " + std::to_string(count));
    HANDLE unlocked = Spawn("nomutex 3 " + std::to_string(count));
    Settle();
    EXPECT_EQ(ExitCode(locked), 0u);
    EXPECT_EQ(ExitCode(unlocked), static_cast<DWORD>(count)) << "every one dropped";
    ASSERT_EQ(recorder.calls.size(), static_cast<size_t>(count));
    for (const Call& c : recorder.calls) {
        const NotificationBlock& blk = c.copy.block;
        const std::string i = std::to_string(blk.Tid);
        ASSERT_EQ(blk.ApplicationType, 1);
        ASSERT_EQ(std::string(blk.Trans), "w1-" + i);
        ASSERT_EQ(std::string(blk.Title), "title-1-" + i);
        ASSERT_EQ(blk.EntryIndex, 1);
    }
}

TEST_F(Channel, AFailedPostIsRetriedAndLosesNothing) {
    // Back-pressure starts below the 10,000 messages a thread's queue may hold.
    EXPECT_LT(Mailbox::Config{}.queue_limit, 10000u);
    Mailbox::Config c;
    c.names.mapping = mapping.c_str();
    c.names.event = event.c_str();
    c.names.mutex = mutex.c_str();
    HWND w = window;
    // The window is there when the thread starts, then gone (every post fails) until the
    // flag says.
    auto asked = std::make_shared<std::atomic<int>>(0);
    auto available = std::make_shared<std::atomic<int>>(0);
    c.target = [w, asked, available] {
        return asked->fetch_add(1) == 0 || available->load() ? w : static_cast<HWND>(nullptr);
    };
    c.view = [] { return SharedView(); };
    mailbox = std::make_unique<Mailbox>(c);
    ASSERT_TRUE(mailbox->Start(nullptr));
    HANDLE writer = Spawn("codes 8,9,10");
    ASSERT_TRUE(WaitLogged("QorMsgQueue cannot post code 8"));
    available->store(1);
    Settle();
    EXPECT_EQ(ExitCode(writer), 0u);
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.calls[0].handler, "OnCustomActivate");
    EXPECT_EQ(recorder.calls[1].handler, "OnCustomUpdate");
    EXPECT_EQ(recorder.calls[2].handler, "OnCustomComplete");
    EXPECT_EQ(mailbox->posted(), 3u);
}

TEST_F(Channel, StopFlagEndsTheThreadEvenWhenTheMutexIsHeld) {
    StartMailbox();
    // Another process holds the writers' mutex for good (it took it and died: abandoned);
    // a live holder is simulated by taking it on a thread of ours that keeps it.
    struct Holder {
        std::string name;
        HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    } h{mutex};
    qfw::StartedThread t = qfw::StartThread(
        [](void* p) -> DWORD {
            auto* h = static_cast<Holder*>(p);
            HANDLE m = CreateMutexA(nullptr, FALSE, h->name.c_str());
            WaitForSingleObject(m, INFINITE);
            SetEvent(h->taken);
            WaitForSingleObject(h->release, INFINITE);
            ReleaseMutex(m);
            CloseHandle(m);
            return 0;
        },
        &h);
    ASSERT_EQ(WaitForSingleObject(h.taken, 10000), WAIT_OBJECT_0);
    mailbox->Stop();
    EXPECT_TRUE(mailbox->Join(10000));
    EXPECT_TRUE(Logged("QorMsgQueue Thread ended."));
    SetEvent(h.release);
    WaitForSingleObject(t.handle.get(), 10000);
    CloseHandle(h.taken);
    CloseHandle(h.release);
    mailbox.reset();
}

TEST_F(Channel, StopBeforeTheThreadWaitsIsNotLost) {
    StartMailbox();
    mailbox->Stop(); // possibly before the thread reached its first wait
    EXPECT_TRUE(mailbox->Join(10000));
    mailbox.reset();
}

TEST_F(Channel, AnAbandonedWritersMutexDoesNotBlockTheChannel) {
    StartMailbox();
    HANDLE holder = Spawn("holdmutex");
    EXPECT_EQ(ExitCode(holder), 0u);
    HANDLE w = Spawn("codes 8,10");
    Settle();
    EXPECT_EQ(ExitCode(w), 0u);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].handler, "OnCustomActivate");
    EXPECT_EQ(recorder.calls[1].handler, "OnCustomComplete");
}

TEST_F(Channel, NoWindowEndsTheThreadAndSaysSo) {
    Mailbox::Config c;
    c.names.mapping = mapping.c_str();
    c.names.event = event.c_str();
    c.names.mutex = mutex.c_str();
    c.target = [] { return static_cast<HWND>(nullptr); };
    c.view = [] { return SharedView(); };
    mailbox = std::make_unique<Mailbox>(c);
    ASSERT_TRUE(mailbox->Start(nullptr));
    EXPECT_TRUE(mailbox->Join(10000));
    EXPECT_TRUE(Logged("Error: Cannot find Collector's window. The QorMsgQueue is not created..."));
    mailbox.reset();
}

TEST_F(Channel, MissingEventClosesTheWindowAndReportsTheText) {
    Mailbox::Config c;
    c.names.mapping = mapping.c_str();
    c.names.event = "QorChanTest.NoSuchEvent";
    c.names.mutex = mutex.c_str();
    HWND w = window;
    c.target = [w] { return w; };
    c.view = [] { return SharedView(); };
    std::string fatal;
    c.fatal = [&fatal](const std::string& t) { fatal = t; };
    mailbox = std::make_unique<Mailbox>(c);
    ASSERT_TRUE(mailbox->Start(nullptr));
    EXPECT_TRUE(mailbox->Join(10000));
    EXPECT_NE(fatal.find("opening event name QorChanTest.NoSuchEvent... The Tarnex Collector "
                         "will be terminated."),
              std::string::npos)
        << fatal;
    EXPECT_EQ(fatal.rfind("Critical Error ", 0), 0u) << fatal;
    MSG m;
    EXPECT_TRUE(PeekMessageA(&m, window, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    mailbox.reset();
}

TEST_F(Channel, InjectorsWriteTheirFieldsAndArriveWhole) {
    StartMailbox();
    SharedMemory* v = SharedView();
    v->ApplicationCount = 5;
    std::strcpy(v->Applications[4].AppName, "Portal");
    NotificationWriter w;
    ASSERT_TRUE(w.Attach(v, event_handle, mutex.c_str()));

    NotifyOnConnect(w, 1, 2, 3, "");  // empty: nothing at all
    NotifyOnUrl(w, 1, 2, 3, nullptr); // the same
    EXPECT_EQ(GetNotificationCode(), 0u);
    NotifyOnUpdate(w, 100, 200, 3, 0x0100007F, "averyveryverylongexecutablename_beyond31.exe");
    std::string long_url = "http://host/" + std::string(300, 'u');
    // Each URL goes to the record it names, not to the one the block's last index names.
    NotifyOnConnect(w, 101, 201, 4, long_url.c_str());
    NotifyOnUrl(w, 102, 202, 3, "http://host/page");
    NotifyOnComplete(w, 103);
    NotifyOnReceive(w, 104, 204);
    NotifyOnUpdate(w, 105, 205, 45, 7, "bad.exe"); // index beyond the records: none written
    Settle();
    ASSERT_EQ(recorder.calls.size(), 6u);
    struct Expect {
        const char* handler;
        uint32_t pid;
    };
    const Expect want[] = {{"OnCustomUpdate", 100},    {"OnConnectNode", 101},
                           {"OnHttpUrl", 102},         {"OnCustomComplete", 103},
                           {"UpdateElapsedTime", 104}, {"OnCustomUpdate", 105}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(recorder.calls[i].handler, want[i].handler) << i;
        EXPECT_EQ(recorder.calls[i].copy.block.Pid, want[i].pid) << i;
    }
    const NotificationBlock& up = recorder.calls[0].copy.block;
    EXPECT_EQ(up.Tid, 200u);
    EXPECT_EQ(up.EntryIndex, 3);
    EXPECT_EQ(std::string(up.Exe), "averyveryverylongexecutablename");
    EXPECT_EQ(v->Applications[3].LastPid, 100u);
    EXPECT_EQ(v->Applications[3].LastTid, 200u);
    EXPECT_EQ(v->Applications[3].ServerAddress, 0x0100007Fu);

    const NotificationBlock& con = recorder.calls[1].copy.block;
    EXPECT_EQ(std::string(con.Url), long_url.substr(0, 259));
    EXPECT_EQ(std::string(con.Title), long_url.substr(0, 259));
    EXPECT_EQ(recorder.calls[2].copy.block.Url, std::string("http://host/page"));
    EXPECT_EQ(std::string(v->Applications[4].ModuleUrl), long_url.substr(0, 259));
    EXPECT_EQ(std::string(v->Applications[3].ModuleUrl), "http://host/page");
    EXPECT_EQ(recorder.calls[4].copy.block.Tid, 204u);
    EXPECT_EQ(recorder.calls[5].copy.entry, -1);
    EXPECT_TRUE(
        Logged("NotifyOnConnect() pid=101 tid=201 Index=4  Appid=0 SDSStatus=0 chUrl(res)=" +
               long_url.substr(0, 259)));
    EXPECT_TRUE(Logged("AppName=Portal"));
    EXPECT_TRUE(Logged("SDS NotifyOnUrl pid=102 tid=202 Url=http://host/page"));
}

} // namespace
