// QorHook.dll in real processes: a stub collector (this program) and a target GUI program
// copied under names that match module names.
#include "notification_sequence.h"
#include "stub_collector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace qor;
using namespace qor::testing;

namespace {

const uint32_t kMainFrameStyle =
    WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;

std::string Hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%X", v);
    return b;
}

std::string Post(const char* win, uint32_t msg, uint32_t wp) {
    return std::string("post:") + win + ":" + Hex(msg) + ":" + Hex(wp);
}
std::string PostLp(const char* win, uint32_t msg, uint32_t wp, uint32_t lp) {
    return Post(win, msg, wp) + ":" + Hex(lp);
}
std::string Send(const char* win, uint32_t msg, uint32_t wp) {
    return std::string("send:") + win + ":" + Hex(msg) + ":" + Hex(wp);
}

std::string Join(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts)
        s += p + " ";
    return s;
}

std::vector<uint32_t> Codes(const std::vector<Received>& r) {
    std::vector<uint32_t> c;
    for (const auto& x : r)
        c.push_back(x.code);
    return c;
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A fresh collector with a log folder of its own for every test.
class HookTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(c.Ok());
        char tmp[MAX_PATH];
        GetTempPathA(MAX_PATH, tmp);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        logDir = std::string(tmp) + "qorhook_" + info->name();
        for (char& ch : logDir)
            if (ch == '/')
                ch = '_';
        CreateDirectoryA(logDir.c_str(), nullptr);
        DeleteFileA((logDir + "\\QorHook.log").c_str());
        DeleteFileA((logDir + "\\QorHook1.log").c_str());
        std::snprintf(c.View()->LogDirectory, 260, "%s", logDir.c_str());
    }
    void Go(bool counter = false) {
        ASSERT_TRUE(c.InstallHooks(counter));
        c.StartReader();
    }
    std::string Log() { return ReadFile(logDir + "\\QorHook.log"); }
    // Log lines written by the process with this id.
    std::vector<std::string> LogOf(DWORD pid) {
        char tag[32];
        std::snprintf(tag, sizeof tag, " QORHOOK.DLL %04lx ", pid);
        std::vector<std::string> out;
        std::istringstream in(Log());
        for (std::string line; std::getline(in, line);)
            if (line.find(tag) != std::string::npos)
                out.push_back(line);
        return out;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& text) {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    StubCollector c;
    std::string logDir;
};

TEST_F(HookTest, UnmonitoredProcessPassesEveryMessageOnOnce) {
    ApplicationEntry& r = SetRecord(c.View(), 0, "QTARGETA", 90);
    r.Start[0] = {WM_COMMAND, 0, 0, 0, 0, 0};
    r.Start[1] = {WM_APP + 1, 0, 0, 0, 0, 0};
    c.View()->ApplicationCount = 1000; // a count past 40 must not walk off the records
    Go(true);
    const std::string script = Join({Post("main", WM_COMMAND, 1001), Post("main", WM_APP + 1, 0),
                                     Post("c1", WM_APP + 1, 0), Send("main", WM_APP + 2, 5),
                                     Send("c2", WM_APP + 2, 6), "refresh", "counter"});
    EXPECT_EQ(RunTarget("qidle.exe", script), 0u);
    EXPECT_TRUE(c.Settle().empty());
}

TEST_F(HookTest, MonitoredProcessChainsToAnEarlierHookOnce) {
    ApplicationEntry& r = SetRecord(c.View(), 0, "QCHAIN", 90);
    r.Start[0] = {WM_APP + 1, 0, 0, 0, 0, 0};
    c.View()->ApplicationCount = 1;
    Go(true);
    const std::string script =
        Join({Post("main", WM_APP + 1, 0), Post("c1", WM_APP + 3, 0), Send("main", WM_APP + 2, 1),
              Send("c1", WM_APP + 2, 2), "refresh", Post("main", WM_APP + 3, 0), "counter"});
    EXPECT_EQ(RunTarget("qchain.exe", script), 0u);
    EXPECT_SEQUENCE(std::vector<uint32_t>{QOR_CUSTOM_ACTIVATE}, Codes(c.Settle()));
}

TEST_F(HookTest, ThreadMessageFilterOfStartup) {
    struct Case {
        const char* exe;
        int passedOn;
    };
    const Case cases[] = {{"startup.exe", 0}, {"qstartupx.exe", 1}};
    SetRecord(c.View(), 0, "STARTUP", 90);
    c.View()->ApplicationCount = 1;
    Go(true);
    for (const auto& k : cases) {
        DWORD pid = 0;
        EXPECT_EQ(RunTarget(k.exe,
                            Join({"postthread:0x1069", "threadseen:" + std::to_string(k.passedOn),
                                  "counter"}),
                            nullptr, &pid),
                  0u)
            << k.exe;
        EXPECT_EQ(Has(LogOf(pid), "Message 0x1069 filtered for STARTUP.EXE"), k.passedOn == 0)
            << k.exe;
    }
}

TEST_F(HookTest, FirstMatchingRecordWins) {
    struct Case {
        int32_t appId;
        int32_t reported;
    };
    const Case cases[] = {{95, 95}, {8, 90}};
    for (const auto& k : cases) {
        SetRecord(c.View(), 0, "", 90).Start[0] = {WM_COMMAND, 0, 0, 0, 0, 0};
        SetRecord(c.View(), 1, "QNOMATCH", 90).Start[0] = {WM_COMMAND, 0, 0, 0, 0, 0};
        SetRecord(c.View(), 2, "QFIRSTA", k.appId).Start[0] = {WM_COMMAND, 0, 0, 0, 0, 0};
        SetRecord(c.View(), 3, "QFIRST", 90).Start[0] = {WM_COMMAND, 0, 0, 0, 0, 0};
        c.View()->ApplicationCount = 1000; // beyond 40: only the 40 records are searched
        if (k.appId == 95)
            Go();
        DWORD pid = 0;
        EXPECT_EQ(RunTarget("qfirsta.exe", Post("main", WM_COMMAND, 1001), nullptr, &pid), 0u);
        const auto got = c.Settle();
        ASSERT_EQ(got.size(), 1u) << k.appId;
        const NotificationBlock& b = got[0].block;
        EXPECT_EQ(got[0].code, uint32_t(QOR_CUSTOM_ACTIVATE));
        EXPECT_EQ(b.EntryIndex, 2);
        EXPECT_EQ(b.ApplicationType, k.reported);
        EXPECT_EQ(b.Pid, pid);
        EXPECT_NE(b.Tid, 0u);
        EXPECT_STREQ(b.Exe, "QFIRSTA.EXE");
        EXPECT_STREQ(got[0].record.LastExe, "QFIRSTA.EXE");
        EXPECT_EQ(got[0].record.LastPid, pid);
        EXPECT_NE(got[0].record.StartTick, 0u);
    }
}

TEST_F(HookTest, DefinitionsProduceTheirCodes) {
    ApplicationEntry& r = SetRecord(c.View(), 0, "QCODES", 90);
    r.Start[0] = {WM_COMMAND, 1001, 0, 0, 0, 0};
    r.Start[1] = {WM_KEYDOWN, 0x22, 0, 0, 0, 0};
    r.StartRange[0] = {WM_KEYDOWN, 1, 0, 0, 0x70, 0x7B};
    r.Update[0] = {WM_APP + 3, 0, 0, 0, 0, 0};
    r.End[0] = {WM_APP + 4, 0, 0, 0, 0, 0};
    r.EndUpdateTime[0] = {WM_APP + 5, 0, 0, 2001, 0, 0};
    r.Ignore[0] = {WM_COMMAND, 1002, 0, 0, 0, 0};
    c.View()->ApplicationCount = 1;
    Go();
    struct Case {
        const char* what;
        std::vector<std::string> script;
        std::vector<uint32_t> codes;
    };
    const Case cases[] = {
        {"start, update, end",
         {Post("main", WM_COMMAND, 1001), Post("main", WM_APP + 3, 0), Post("main", WM_APP + 4, 0)},
         {8, 9, 10}},
        {"start range F5, not F13",
         {Post("c1", WM_KEYDOWN, 0x74), Post("c1", WM_KEYDOWN, 0x7C)},
         {8}},
        {"page down: browse interest and a start", {Post("c1", WM_KEYDOWN, 0x22)}, {12, 8}},
        {"end-update on a window without a system menu", {Post("c1", WM_APP + 5, 0)}, {9, 10}},
        {"end-update of another control", {Post("c2", WM_APP + 5, 0)}, {}},
        {"ignored", {Post("main", WM_COMMAND, 1002)}, {}},
        {"a sent command never starts", {Send("main", WM_COMMAND, 1001)}, {}},
        {"no start while a menu is open, the end still counts",
         {Send("main", WM_ENTERMENULOOP, 0), Post("main", WM_COMMAND, 1001),
          Post("main", WM_APP + 4, 0), Send("main", WM_EXITMENULOOP, 0),
          Post("main", WM_COMMAND, 1001)},
         {10, 8}},
        {"screen saver completes everything", {Post("main", WM_SYSCOMMAND, SC_SCREENSAVE)}, {11}},
    };
    for (const auto& k : cases) {
        DWORD pid = 0;
        EXPECT_EQ(RunTarget("qcodes.exe", Join(k.script), nullptr, &pid), 0u) << k.what;
        const auto got = c.Settle();
        EXPECT_SEQUENCE(k.codes, Codes(got)) << k.what;
        for (const auto& x : got) {
            if (x.code == QOR_CUSTOM_COMPLETE_ALL)
                continue;
            EXPECT_EQ(x.block.Pid, pid) << k.what;
            EXPECT_EQ(x.block.EntryIndex, 0) << k.what;
            EXPECT_EQ(x.block.ApplicationType, 90) << k.what;
        }
    }
}

TEST_F(HookTest, EndUpdateOnAWindowWithSystemMenuSendsUpdateAndComplete) {
    // In the get path an input message that matches END_UPDATE_TIME sends the update only
    // for a window with a system menu.
    ApplicationEntry& r = SetRecord(c.View(), 0, "QENDUPD", 90);
    r.EndUpdateTime[0] = {WM_LBUTTONDBLCLK, 0, 0, 0, 0, 0};
    c.View()->ApplicationCount = 1;
    Go();
    EXPECT_EQ(RunTarget("qendupd.exe",
                        Join({Post("main", WM_LBUTTONDBLCLK, 1), Post("c1", WM_LBUTTONDBLCLK, 1)})),
              0u);
    EXPECT_SEQUENCE((std::vector<uint32_t>{9, 10, 10}), Codes(c.Settle()));
}

TEST_F(HookTest, UpdateOfApplicationEightIsNotSent) {
    ApplicationEntry& r = SetRecord(c.View(), 0, "QEIGHT", 8);
    r.Start[0] = {WM_COMMAND, 0, 0, 0, 0, 0};
    r.Update[0] = {WM_APP + 3, 0, 0, 0, 0, 0};
    r.End[0] = {WM_APP + 4, 0, 0, 0, 0, 0};
    c.View()->ApplicationCount = 1;
    Go();
    EXPECT_EQ(
        RunTarget("qeight.exe", Join({Post("main", WM_COMMAND, 1), Post("main", WM_APP + 3, 0),
                                      Post("main", WM_APP + 4, 0)})),
        0u);
    EXPECT_SEQUENCE((std::vector<uint32_t>{8, 10}), Codes(c.Settle()));
}

TEST_F(HookTest, PendingStartWaitsForTheSocketDataStart) {
    ApplicationEntry& r = SetRecord(c.View(), 0, "QPEND", 90);
    r.Start[0] = {WM_COMMAND, 0, 0, 0, 0, 0};
    r.SdsStart = {WM_APP + 9, 0, 0, 0, 0, 0};
    r.SdsUpdate = {WM_APP + 10, 1, 100, 3, 0, 0};
    c.View()->ApplicationCount = 1;
    Go();
    const std::string script =
        Join({Post("main", WM_COMMAND, 1), PostLp("main", WM_APP + 9, 2, 0x0100007F),
              PostLp("main", WM_APP + 10, 100u << 16 | 4, 0x0200007F),
              PostLp("main", WM_APP + 10, 101u << 16 | 4, 0x0300007F)});
    EXPECT_EQ(RunTarget("qpend.exe", script), 0u);
    const auto got = c.Settle();
    ASSERT_SEQUENCE((std::vector<uint32_t>{8, 9}), Codes(got));
    EXPECT_EQ(got[0].record.ServerAddress, 0x0100007Fu);
    EXPECT_EQ(got[1].record.ServerAddress, 0x0300007Fu);
}

TEST_F(HookTest, TitlesInEachStyle) {
    struct Case {
        const char* what;
        int32_t zorder, reverse, customMethod;
        bool minimisedChild;
        const char* trans;
        const char* recordTitle;
    };
    const Case cases[] = {
        {"default", 0, 0, 0, false, "C1", ""},
        {"default, reversed flag changes nothing", 0, 1, 0, false, "C1", ""},
        {"default, minimised child", 0, 0, 0, true, "Main", ""},
        {"z order", 1, 0, 0, false, "", "{C1}{C2}{Main}"},
        {"z order reversed", 1, 1, 0, false, "", "Main{C2{C1{}}}"},
        {"workflow", 0, 0, 1, false, "Main", "Main"},
        {"workflow reversed", 0, 1, 1, false, "{Main}", "{Main}"},
    };
    for (const auto& k : cases) {
        ApplicationEntry& r = SetRecord(c.View(), 0, "QTITLES", 90);
        r.Start[0] = {WM_COMMAND, 0, 0, 0, 0, 0};
        r.CustomMethod = k.customMethod;
        c.View()->ApplicationCount = 1;
        c.View()->Notification.TitlesInZOrder = k.zorder;
        c.View()->Notification.ReverseTitles = k.reverse;
        // A posted command starts without clearing the texts: begin each case clean.
        std::memset(c.View()->Notification.Trans, 0, sizeof c.View()->Notification.Trans);
        if (&k == &cases[0])
            Go();
        std::string script = Post("main", WM_COMMAND, 1);
        if (k.minimisedChild)
            script += " minc1";
        EXPECT_EQ(RunTarget("qtitles.exe", script), 0u) << k.what;
        const auto got = c.Settle();
        ASSERT_EQ(got.size(), 1u) << k.what;
        EXPECT_STREQ(got[0].block.Trans, k.trans) << k.what;
        EXPECT_STREQ(got[0].record.LastTitle, k.recordTitle) << k.what;
        EXPECT_STREQ(got[0].block.Exe, "QTITLES.EXE") << k.what;
    }
}

TEST_F(HookTest, FocusAndFrequencyFilters) {
    struct Case {
        const char* what;
        uint32_t focus, freq;
        std::vector<std::string> script;
        size_t most, least;
    };
    const Case cases[] = {
        {"click right after a focus change",
         60000,
         0,
         {Post("c1", WM_SETFOCUS, 0), Post("c1", WM_LBUTTONDOWN, MK_LBUTTON)},
         0,
         0},
        {"focus filter off",
         0,
         0,
         {Post("c1", WM_SETFOCUS, 0), Post("c1", WM_LBUTTONDOWN, MK_LBUTTON)},
         1,
         1},
        // One tick serves the whole set: the window's own sizing and painting when it
        // was made hide every update within the time.
        {"updates within the frequency time of the window's first messages",
         0,
         600000,
         {Post("main", 0x407, 0), "sleep:30", Post("main", 0x407, 0)},
         0,
         0},
        // The pauses let the first messages age past the time (the second one also
        // pumps what the first left queued); then the first update passes.
        {"a second update within the frequency time",
         0,
         300,
         {"sleep:500", "sleep:500", Post("main", 0x407, 0), "sleep:30", Post("main", 0x407, 0)},
         1,
         1},
        {"frequency filter off",
         0,
         0,
         {Post("main", 0x407, 0), "sleep:30", Post("main", 0x407, 0)},
         2,
         2},
    };
    for (const auto& k : cases) {
        ApplicationEntry& r = SetRecord(c.View(), 0, "QFILTER", 90);
        r.Start[0] = {WM_LBUTTONDOWN, 0, 0, 0, 0, 0};
        r.Update[0] = {0x407, 0, 0, 0, 0, 0};
        c.View()->ApplicationCount = 1;
        c.View()->FocusSympathyTime = k.focus;
        c.View()->UpdateSympathyTime = k.freq;
        if (&k == &cases[0])
            Go();
        EXPECT_EQ(RunTarget("qfilter.exe", Join(k.script)), 0u) << k.what;
        // The target has ended: all it wrote is in once the mailbox is free.
        const auto got = c.Settle();
        EXPECT_LE(got.size(), k.most) << k.what;
        EXPECT_GE(got.size(), k.least) << k.what << ": " << got.size();
    }
}

TEST_F(HookTest, RefreshRereadsTheRecord) {
    SetRecord(c.View(), 0, "QREFRESH", 90).Start[0] = {WM_COMMAND, 0, 0, 0, 0, 0};
    c.View()->ApplicationCount = 1;
    Go(true);
    HANDLE phase1 = CreateEventA(nullptr, TRUE, FALSE, "QorHookTestPhase1");
    HANDLE phase2 = CreateEventA(nullptr, TRUE, FALSE, "QorHookTestPhase2");
    DWORD pid = 0;
    HANDLE p = StartTarget(
        "qrefresh.exe",
        Join({Post("main", WM_COMMAND, 1), "signal:QorHookTestPhase1", "wait:QorHookTestPhase2",
              "refresh", Post("main", WM_COMMAND, 2), "counter"}),
        nullptr, &pid);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(WaitForSingleObject(phase1, 20000), WAIT_OBJECT_0);
    auto first = c.Settle();
    // The record moves to another index while the target runs.
    SetRecord(c.View(), 0, "QSOMETHINGELSE", 90);
    SetRecord(c.View(), 5, "QREFRESH", 95).Start[0] = {WM_COMMAND, 0, 0, 0, 0, 0};
    c.View()->ApplicationCount = 6;
    SetEvent(phase2);
    EXPECT_EQ(FinishTarget(p), 0u);
    auto second = c.Settle();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].block.EntryIndex, 0);
    EXPECT_EQ(second[0].block.EntryIndex, 5);
    EXPECT_EQ(second[0].block.ApplicationType, 95);
    EXPECT_TRUE(Has(LogOf(pid), "Refreshing application data Msg="));
    CloseHandle(phase1);
    CloseHandle(phase2);
}

TEST_F(HookTest, MutexHeldPastTheBoundDropsTheNotification) {
    SetRecord(c.View(), 0, "QLOCKED", 90).Start[0] = {WM_COMMAND, 0, 0, 0, 0, 0};
    c.View()->ApplicationCount = 1;
    Go();
    // The library loaded here may have created the mutex already: take it explicitly.
    HANDLE m = CreateMutexA(nullptr, FALSE, "QORMUTEX");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    DWORD pid = 0;
    EXPECT_EQ(RunTarget("qlocked.exe",
                        Join({Post("main", WM_COMMAND, 1), Send("main", WM_APP + 2, 9)}), nullptr,
                        &pid),
              0u)
        << "the program's own results stay the same";
    EXPECT_TRUE(c.Settle().empty());
    EXPECT_TRUE(Has(LogOf(pid), "Lock() MutexLocked"));
    ReleaseMutex(m);
    CloseHandle(m);
    EXPECT_EQ(RunTarget("qlocked.exe", Post("main", WM_COMMAND, 1)), 0u);
    EXPECT_EQ(c.Settle().size(), 1u);
}

TEST_F(HookTest, BusyMailboxDropsTheNotification) {
    SetRecord(c.View(), 0, "QBUSY", 90).Start[0] = {WM_COMMAND, 0, 0, 0, 0, 0};
    c.View()->ApplicationCount = 1;
    // No reader: the mailbox stays taken by an earlier code.
    ASSERT_TRUE(c.InstallHooks(false));
    c.View()->NotificationCode = QOR_CUSTOM_UPDATE;
    DWORD pid = 0;
    EXPECT_EQ(RunTarget("qbusy.exe", Post("main", WM_COMMAND, 1), nullptr, &pid), 0u);
    EXPECT_EQ(c.View()->NotificationCode, uint32_t(QOR_CUSTOM_UPDATE));
    EXPECT_NE(c.View()->Notification.Pid, pid)
        << "the block is not written while the mailbox is busy";
    EXPECT_TRUE(Has(LogOf(pid), "Lock() MutexLocked"));
}

// One record whose status-text definition looks for "SECRET" in the edit (1002) on
// WM_GETTEXT, as a start.
void SetSecretStatusText(SharedMemory* v, const char* module) {
    ApplicationEntry& r = SetRecord(v, 0, module, 90);
    r.StatusTexts[0].Message = WM_GETTEXT;
    r.StatusTexts[0].ControlId = 1002;
    std::snprintf(r.StatusTexts[0].Text, 51, "%s", "SECRET");
    r.StatusTexts[0].Kind = 1;
    v->ApplicationCount = 1;
}

TEST_F(HookTest, StatusTextOnGetTextDoesNotRecurse) {
    SetSecretStatusText(c.View(), "QSTATUS");
    Go();
    EXPECT_EQ(RunTarget("qstatus.exe", "gettext:edit"), 0u);
    const auto got = c.Settle();
    ASSERT_SEQUENCE(std::vector<uint32_t>{QOR_STATUS_TEXT}, Codes(got));
    EXPECT_STREQ(got[0].record.MatchedStatusText, "SECRET TEXT");
    EXPECT_EQ(got[0].record.MatchedStatusKind, 1);
}

TEST_F(HookTest, PasswordFieldTextStaysOutOfTheTrace) {
    SetSecretStatusText(c.View(), "QPASSWD");
    Go();
    for (const char* style : {"plain", "password"}) {
        DeleteFileA((logDir + "\\QorHook.log").c_str());
        DWORD pid = 0;
        EXPECT_EQ(RunTarget("qpasswd.exe", std::string(style) + " gettext:edit",
                            "ZYTHOOKTRACE=state", &pid),
                  0u);
        ASSERT_EQ(Codes(c.Settle()), std::vector<uint32_t>{QOR_STATUS_TEXT}) << style;
        const auto lines = LogOf(pid);
        const bool password = std::strcmp(style, "password") == 0;
        EXPECT_TRUE(Has(lines, "Window Text:  ")) << style;
        EXPECT_EQ(Has(lines, "secret text") || Has(lines, "SECRET TEXT"), !password) << style;
        EXPECT_EQ(Has(lines, "Window Text:  (password), Match Text:  SECRET"), password) << style;
    }
}

TEST_F(HookTest, TraceSettingsAndLineFormat) {
    struct Case {
        const char* what;
        const char* env;
        const char* tracedName;
        const char* exe;
        bool steps;   // level-3 step lines of the get hook
        bool notices; // level-3 notification lines
    };
    const Case cases[] = {
        {"no tracing", nullptr, nullptr, "qtrace.exe", false, false},
        {"ZYTHOOKTRACE=path", "ZYTHOOKTRACE=path", nullptr, "qtrace.exe", true, true},
        {"traced name", nullptr, "QTRACE", "qtrace.exe", true, true},
        {"other traced name", nullptr, "QOTHER", "qtrace.exe", false, false},
    };
    for (const auto& k : cases) {
        DeleteFileA((logDir + "\\QorHook.log").c_str());
        ApplicationEntry& r = SetRecord(c.View(), 0, "QTRACE", 90);
        r.Start[0] = {WM_COMMAND, 0, 0, 0, 0, 0};
        c.View()->ApplicationCount = 1;
        c.View()->HookTraceSettings = 3;
        c.View()->HookTraceAreas = 0x14;
        c.View()->HookTraceNameCount = k.tracedName ? 1 : 0;
        std::snprintf(c.View()->HookTraceNames[0], 32, "%s", k.tracedName ? k.tracedName : "");
        if (&k == &cases[0])
            Go();
        DWORD pid = 0;
        EXPECT_EQ(RunTarget(k.exe,
                            Join({Post("c1", WM_CHAR, 'S'), PostLp("c1", WM_APP + 5, 0, 0),
                                  Post("main", WM_COMMAND, 1)}),
                            k.env, &pid),
                  0u)
            << k.what;
        c.Settle();
        const auto lines = LogOf(pid);
        ASSERT_FALSE(lines.empty()) << k.what;
        EXPECT_TRUE(Has(lines, "DLLStart started for")) << k.what;
        EXPECT_TRUE(Has(lines, "Behavior file found for")) << k.what;
        EXPECT_EQ(Has(lines, "CustomGetHookProc() WinMsg[0x0102] WinID=0x07D1 wParam=0x00000000 "
                             "lParam=0x00000000"),
                  k.steps)
            << k.what;
        // A message that no rule or filter acts on is still traced while step lines are on.
        EXPECT_EQ(Has(lines, "CustomGetHookProc() WinMsg[0x8005] WinID=0x07D1 wParam=0x00000000 "
                             "lParam=0x00000000"),
                  k.steps)
            << k.what;
        EXPECT_FALSE(Has(lines, "wParam=0x00000053")) << "typed characters stay out of the log";
        EXPECT_EQ(
            Has(lines,
                "QorSendNotification QOR_CUSTOM_ACTIVATE[0x0008] sent to Collector(Line=2452"),
            k.notices)
            << k.what;
        const std::regex form(
            R"(^\d{10}\.\d{3} (Sun|Mon|Tue|Wed|Thu|Fri|Sat) [A-Z][a-z]{2} [ 0-9]\d )"
            R"(\d\d:\d\d:\d\d .{12} QORHOOK\.DLL [0-9a-f]{4} [0-9a-f]{4} )"
            R"(\[(QTRACE|qtrace)\.(EXE|exe) {5}\] .* (OK|ABANDONED|<[^>]+>)\r$)");
        for (const auto& l : lines)
            EXPECT_TRUE(std::regex_match(l, form) || l.find(" DQ") != std::string::npos) << l;
    }
}

TEST_F(HookTest, LogRollsOverAtTheLimit) {
    ApplicationEntry& r = SetRecord(c.View(), 0, "QROLL", 90);
    r.Start[0] = {WM_COMMAND, 0, 0, 0, 0, 0};
    c.View()->ApplicationCount = 1;
    c.View()->LogSizeLimitKb = 2;
    Go();
    std::vector<std::string> script;
    for (int i = 0; i < 40; ++i)
        script.push_back(Post("main", WM_COMMAND, i));
    EXPECT_EQ(RunTarget("qroll.exe", Join(script), "ZYTHOOKTRACE=state"), 0u);
    c.Settle();
    const std::string old = ReadFile(logDir + "\\QorHook1.log");
    const std::string now = Log();
    EXPECT_GT(old.size(), 2048u);
    EXPECT_LT(old.size(), 2048u + 4096u + 300u) << "moved at the first line past the limit";
    // The new file starts with the switch line.
    const std::string firstLine = now.substr(0, now.find('\n'));
    EXPECT_NE(firstLine.find("LogSwitched OK\r"), std::string::npos) << firstLine;
}

} // namespace
