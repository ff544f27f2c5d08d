// The Collector's application object, frame and dispatch in this process, under Xvfb:
// placement by mode and profile, the status bar, the mode and state messages, the
// service's message, and notifications from a writer process reaching the document.
#include <winsock2.h>

#include "agent_app.h"
#include "agent_doc.h"
#include "agent_log_control.h"
#include "main_frame.h"
#include "shared_block.h"

#include "collector_profile.h"
#include "in_process_collector.h"
#include "manager_standin.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace collector_profile;

struct Shell : ::testing::Test {
    // The manager client the Collector signs on to, so no real one is reached.
    manager_test::ManagerStandIn manager;
    qtest::InProcessCollector app;

    // Starts the Collector's stages in this process with the stored mode `mode`.
    void Start(int mode, int32_t taskbar_icon = qor::kTaskbarIconFullMenu) {
        qor::AgentRunState().mgrClientPortOverride = manager.port();
        ASSERT_TRUE(app.Start(mode, [&](CAgentApp& a) {
            a.settings().Record().word[qor::sw::TASKBAR_ICON] = taskbar_icon;
        }));
        ASSERT_NE(app->MainFrame(), nullptr);
    }
    std::string NewLog() { return app.NewLog(); }
    void Pump() { app.Pump(); }
    void TearDown() override {
        app.Close();
        ClearProfile();
    }
    CMainFrame* frame() { return app->MainFrame(); }
    HWND bar() { return GetDlgItem(app->main_hwnd(), 59393); }
};

TEST_F(Shell, NormalStartPlacesTheFrameAtItsDefaults) {
    ClearProfile();
    Start(MODE_NORMAL);
    HWND h = app->main_hwnd();
    EXPECT_TRUE(IsWindowVisible(h));
    int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
    RECT r{};
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, sy - 185);
    EXPECT_EQ(r.right - r.left, sx - 10);
    EXPECT_EQ(r.bottom - r.top, 160);
    EXPECT_EQ(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    char caption[64] = {};
    GetWindowTextA(h, caption, sizeof caption);
    EXPECT_STREQ(caption, "Tarnex Collector");
    EXPECT_EQ(FindWindowA(nullptr, "Tarnex Collector"), h);

    ASSERT_NE(bar(), nullptr);
    int edges[16] = {};
    ASSERT_EQ(SendMessageA(bar(), SB_GETPARTS, 16, reinterpret_cast<LPARAM>(edges)), 7);
    RECT br{};
    GetClientRect(bar(), &br);
    const int widths[] = {0, 130, 100, 75, 20, 65, 35};
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(edges[i] - edges[i - 1], widths[i]) << "pane " << i;
    EXPECT_EQ(br.right - edges[5], 35);
    EXPECT_EQ(frame()->PaneText(5), "Normal Mode");
    EXPECT_EQ(frame()->PaneText(6), "Active");

    std::string log = NewLog();
    for (const char* line :
         {"OS version: major=", "SignOnThread TID=", "QorListenThread TID=", "QorMsgQueue TID=",
          "Collector event Name=QOREVENT created!", "Tray icon "})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_TRUE(app->tray_icon_added());
}

TEST_F(Shell, HiddenStartMakesAnEmptyHiddenFrame) {
    ClearProfile();
    SetProfileInt("General", "CX", 700); // ignored while hidden
    Start(MODE_HIDDEN);
    HWND h = app->main_hwnd();
    EXPECT_FALSE(IsWindowVisible(h));
    RECT r{};
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(r.bottom - r.top, 0);
    EXPECT_EQ(frame()->PaneText(5), "");
}

TEST_F(Shell, StoredPlacementCountsOnlyOnTheSameScreen) {
    int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        int xscreen, yscreen, on_top;
        int want_x, want_y, want_cx, want_cy;
        bool topmost;
    };
    const Case cases[] = {
        {sx, sy, 0, 40, 50, 600, 300, false},
        {sx, sy, 1, 40, 50, 600, 300, true},
        {sx + 1, sy, 0, 5, sy - 185, sx - 10, 160, false},
        {sx, sy - 1, 1, 5, sy - 185, sx - 10, 160, true},
    };
    for (const Case& c : cases) {
        ClearProfile();
        SetProfileInt("General", "X", 40);
        SetProfileInt("General", "Y", 50);
        SetProfileInt("General", "CX", 600);
        SetProfileInt("General", "CY", 300);
        SetProfileInt("General", "XScreen", c.xscreen);
        SetProfileInt("General", "YScreen", c.yscreen);
        SetProfileInt("View", "OnTop", c.on_top);
        Start(MODE_ADMIN);
        RECT r{};
        GetWindowRect(app->main_hwnd(), &r);
        EXPECT_EQ(r.left, c.want_x) << c.xscreen << "x" << c.yscreen;
        EXPECT_EQ(r.top, c.want_y);
        EXPECT_EQ(r.right - r.left, c.want_cx);
        EXPECT_EQ(r.bottom - r.top, c.want_cy);
        EXPECT_EQ((GetWindowLongA(app->main_hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, c.topmost);
        EXPECT_EQ(frame()->PaneText(5), "Admin Mode");
        TearDown();
    }
}

TEST_F(Shell, ModeAndStateMessagesChangeWindowPanesAndProfile) {
    ClearProfile();
    Start(MODE_HIDDEN);
    HWND h = app->main_hwnd();
    struct Case {
        UINT message;
        bool visible;
        const char* pane5;
        const char* pane6;
        int stored_mode, stored_state;
        bool hooks;
    };
    const Case cases[] = {
        {1145, true, "Normal Mode", "Active", 1, -1, true},
        {1146, true, "Admin Mode", "Active", 2, -1, true},
        {1148, true, "Admin Mode", " Idle ", 2, 0, false},
        {1149, true, "Admin Mode", "Active", 2, 1, true},
        {1147, true, "Debug Mode", "Active", 3, 1, true},
        {1144, false, "Debug Mode", "Active", 0, 1, true},
    };
    int sx = GetSystemMetrics(SM_CXSCREEN);
    for (const Case& c : cases) {
        PostMessageA(h, c.message, 0, 0);
        Pump();
        EXPECT_EQ(IsWindowVisible(h) != 0, c.visible) << c.message;
        EXPECT_EQ(frame()->PaneText(0), "Changing Mode and/or State...") << c.message;
        EXPECT_EQ(frame()->PaneText(5), c.pane5) << c.message;
        EXPECT_EQ(frame()->PaneText(6), c.pane6) << c.message;
        EXPECT_EQ(GetProfileIntRaw("Running Mode", "Mode", -1), c.stored_mode) << c.message;
        EXPECT_EQ(GetProfileIntRaw("Running Mode", "State", -1), c.stored_state) << c.message;
        EXPECT_EQ(app->ActiveDoc()->hooks_set(), c.hooks) << c.message;
    }
    // The first show after a hidden start placed the window once, at the defaults.
    RECT r{};
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, sx - 10);
    EXPECT_EQ(CAgentApp::GetStartMode(), -1);
    EXPECT_NE(NewLog().find("Switching from NORMAL mode to ADMIN mode!"), std::string::npos);
}

TEST_F(Shell, ServiceMessageIsAnsweredWithTheMainWindow) {
    ClearProfile();
    Start(MODE_HIDDEN);
    UINT svc = RegisterWindowMessageA("WM_ZYT_COLLECTOR_SVC");
    UINT svc2 = RegisterWindowMessageA("WM_ZYT_COLLECTOR_SVC2");
    PostMessageA(app->main_hwnd(), svc, GetCurrentThreadId(), 0);
    MSG m{};
    bool answered = false;
    for (int i = 0; i < 100 && !answered; ++i) {
        if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.hwnd == nullptr && m.message == svc2) {
                answered = true;
                break;
            }
            if (!app->PreTranslateMessage(&m))
                DispatchMessageA(&m);
        } else {
            Sleep(5);
        }
    }
    ASSERT_TRUE(answered);
    EXPECT_EQ(reinterpret_cast<HWND>(m.wParam), app->main_hwnd());
    EXPECT_NE(NewLog().find("Received message from QorSvc"), std::string::npos);
}

TEST_F(Shell, NoTrayIconWhenTheSettingsSayNone) {
    ClearProfile();
    Start(MODE_NORMAL, qor::kTaskbarNoIcon);
    EXPECT_FALSE(app->tray_icon_added());
    app->RemoveTrayIcon();
    EXPECT_EQ(NewLog().find("Tray icon"), std::string::npos);
    // Both icon styles show it.
    for (int32_t style : {qor::kTaskbarIconNoMenu, qor::kTaskbarIconFullMenu}) {
        app->settings().Update(
            [&](qor::SettingsRecord& r) { r.word[qor::sw::TASKBAR_ICON] = style; });
        app->ResetTrayIcon();
        EXPECT_TRUE(app->tray_icon_added()) << style;
    }
}

TEST_F(Shell, PrivateMessagesWithoutDocumentOrCopyRunNoHandler) {
    ClearProfile();
    Start(MODE_HIDDEN);
    for (UINT msg : {1125u, 1150u, 1153u, 1159u})
        PostMessageA(app->main_hwnd(), msg, 0, 0);
    Pump();
    EXPECT_EQ(NewLog().find("Notification "), std::string::npos);
}

TEST_F(Shell, CloseRemovesTheTrayIconAndReleasesTheBlock) {
    ClearProfile();
    Start(MODE_NORMAL);
    ASSERT_NE(qor::SharedView(), nullptr);
    PostMessageA(app->main_hwnd(), WM_CLOSE, 0, 0);
    app->Run();
    EXPECT_EQ(qor::SharedView(), nullptr);
    app->ExitInstance();
    std::string log = NewLog();
    EXPECT_NE(log.find("The Tarnex Collector is terminating..."), std::string::npos);
    size_t added = log.find("Tray icon add");
    size_t removed = log.find("Tray icon remove");
    EXPECT_NE(added, std::string::npos);
    EXPECT_NE(removed, std::string::npos);
    EXPECT_GT(removed, added);
    EXPECT_EQ(CAgentApp::StopFlag(), 1);
    // The placement of a shown Collector is kept for the next start.
    EXPECT_EQ(GetProfileIntRaw("General", "X", -1), 5);
    app.reset();
}

} // namespace
