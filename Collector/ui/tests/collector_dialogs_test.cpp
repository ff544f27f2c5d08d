// The dialogs' commands in the Collector's own application object under Xvfb. File,
// Preferences (32772) opens the sheet over the main window; General's line limit and the
// tray icon's choice are edited and OK is pressed. Then the file's bytes, the log line, the
// tray icon and the hook trace block (which keeps the trace settings that the ADMIN mode's
// resets removed from the record) are checked. Help, About (57664) and the list's Authors
// command (32786) open their dialogs over the main window.
// Before windows.h (agent_app.h brings it): the manager stand-in speaks Winsock 2.
#include <winsock2.h>

#include "agent_app.h"
#include "agent_log_control.h"
#include "main_frame.h"
#include "resource_ids.h"
#include "preferences_sheet.h"
#include "property_sheet.h"
#include "res/preferences_ids.h"
#include "shared_block.h"
#include "ui_calls.h"

#include "collector_profile.h"
#include "manager_standin.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using namespace collector_profile;

constexpr UINT kStepMessage = WM_APP + 9;

std::string ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::function<void()>> g_steps;

LRESULT CALLBACK StepProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kStepMessage)
        return DefWindowProcA(h, msg, wp, lp);
    if (wp < g_steps.size()) {
        g_steps[wp]();
        PostMessageA(h, kStepMessage, wp + 1, 0);
    } else if (HWND s = PreferencesSheetWindow()) {
        ADD_FAILURE() << "the sheet was left open";
        PostMessageA(s, WM_COMMAND, IDCANCEL, 0);
    }
    return 0;
}

// The window whose step messages run g_steps inside the next modal loop.
HWND MakeStepper() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = StepProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "CollectorDialogSteps";
    RegisterClassA(&wc);
    return CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

HWND Sheet() {
    return PreferencesSheetWindow();
}
HWND Page() {
    return reinterpret_cast<HWND>(SendMessageA(Sheet(), PSM_GETCURRENTPAGEHWND, 0, 0));
}

TEST(CollectorDialogs, PreferencesOkWritesTheFileAndTheCollectorTakesTheNewSettings) {
    ClearProfile();
    SetProfileInt("Running Mode", "Mode", MODE_ADMIN);
    CAgentApp::SetMode(MODE_HIDDEN);
    CAgentApp::SetStartMode(0);
    // The stored record: no tray icon, and trace settings that ADMIN mode does not keep.
    qor::SettingsRecord stored;
    qor::FillSettingsDefaults(stored, false);
    stored.word[qor::sw::TASKBAR_ICON] = qor::kTaskbarNoIcon;
    stored.word[qor::sw::HOOK_TRACE_LEVEL] = 3;
    stored.word[qor::sw::HOOK_AREA_MASK] = 0x21;
    stored.word[qor::sw::AGENT_AREA_MASK] = 0x04;
    {
        std::ofstream f("QorAgent.Set", std::ios::binary);
        f.write(reinterpret_cast<const char*>(&stored), sizeof stored);
    }
    // A manager that answers "#OK": the start's sign-on ends after its settings record, so
    // OK's sign-on is a new one.
    manager_test::ManagerStandIn manager;
    ASSERT_TRUE(manager.listening());
    qor::AgentRunState().mgrClientPortOverride = manager.port();
    auto app = std::make_unique<CAgentApp>();
    ASSERT_TRUE(app->InitApplication());
    ASSERT_TRUE(app->InitInstance());
    ASSERT_NE(app->MainFrame(), nullptr);
    EXPECT_FALSE(app->tray_icon_added());
    ASSERT_TRUE(manager.WaitForRecords(2, 10000));
    for (int i = 0; i < 100 && app->signon_state() != 0; ++i)
        Sleep(50);
    ASSERT_EQ(app->signon_state(), 0);
    const std::string log = std::string(qor::AgentLog().folder) + "\\QorAgent.log";
    const size_t logStart = ReadBytes(log).size();

    std::vector<std::string> boxes;
    static std::vector<std::string>* s_boxes = &boxes;
    qfw::SetMessageBoxFunction([](HWND, const char* t, const char*, UINT) {
        s_boxes->push_back(t);
        return IDOK;
    });
    HWND stepper = MakeStepper();
    std::vector<std::string> tabs;
    HWND sheetOwner = nullptr;
    bool disabledMain = false;
    g_steps = {
        [&] {
            sheetOwner = GetWindow(Sheet(), GW_OWNER);
            disabledMain = !IsWindowEnabled(app->main_hwnd());
            tabs = qfw::PropertySheet::PageCaptions(Sheet());
            SetDlgItemInt(Page(), IDC_MAX_LINES, 40, FALSE);
            SendMessageA(Sheet(), PSM_SETCURSEL, 1, 0);
        },
        [&] {
            SendDlgItemMessageA(Page(), IDC_TASKBAR_FULL, BM_CLICK, 0, 0);
            SendMessageA(Sheet(), PSM_PRESSBUTTON, PSBTN_OK, 0);
        },
    };
    PostMessageA(stepper, kStepMessage, 0, 0);
    SendMessageA(app->main_hwnd(), WM_COMMAND, ID_PREFERENCES, 0);
    qfw::SetMessageBoxFunction(nullptr);

    EXPECT_EQ(sheetOwner, app->main_hwnd());
    EXPECT_TRUE(disabledMain);
    EXPECT_EQ(tabs, (std::vector<std::string>{"General", "Taskbar Icon", "Transaction",
                                              "History Log", "R/3 ID Collection", "Segmentation"}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(app->preferences_open());

    // The file: the two edits, and ADMIN mode's resets of the trace words.
    qor::SettingsRecord want = stored;
    want.word[qor::sw::MAX_DISPLAY_LINES] = 40;
    want.word[qor::sw::TASKBAR_ICON] = qor::kTaskbarIconFullMenu;
    want.word[qor::sw::HOOK_TRACE_LEVEL] = 1;
    want.word[qor::sw::HOOK_AREA_MASK] = 0;
    want.word[qor::sw::AGENT_AREA_MASK] = 0;
    EXPECT_EQ(ReadBytes("QorAgent.Set"),
              std::string(reinterpret_cast<const char*>(&want), sizeof want));
    EXPECT_EQ(app->settings().GetMaxDisplayLines(), 40);

    const std::string lines = ReadBytes(log).substr(logStart);
    EXPECT_NE(lines.find("Changing Collector settings locally..."), std::string::npos) << lines;
    EXPECT_NE(lines.find("Refreshing application data..Msg("), std::string::npos) << lines;
    EXPECT_NE(lines.find("SignOnThread TID="), std::string::npos) << lines;
    // The new sign-on reports the status again.
    ASSERT_TRUE(manager.WaitForRecords(3, 10000));
    EXPECT_EQ(manager.Texts()[2].rfind("QOR_STATUS^", 0), 0u) << manager.Texts()[2];
    EXPECT_TRUE(app->tray_icon_added());
    EXPECT_NE(lines.find("Tray icon "), std::string::npos) << lines;

    // The reload rewrote the block; it keeps what the record held when the sheet opened.
    qor::SharedMemory* m = qor::SharedView();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->HookTraceSettings, 3u);
    EXPECT_EQ(m->HookTraceAreas, 0x21u);
    EXPECT_EQ(m->HookTraceNameCount, 0u);
    EXPECT_EQ(app->settings().HookTraceLevel(), 3);
    EXPECT_EQ(app->settings().AgentAreaMask(), 0x04u);

    DestroyWindow(stepper);
    PostMessageA(app->main_hwnd(), WM_CLOSE, 0, 0);
    app->Run();
    app->ExitInstance();
    app.reset();
    DeleteFileA("QorAgent.Set");
    ClearProfile();
}

TEST(CollectorDialogs, AboutAndAuthorsCommandsOpenTheirDialogs) {
    ClearProfile();
    SetProfileInt("Running Mode", "Mode", MODE_NORMAL);
    CAgentApp::SetMode(MODE_HIDDEN);
    CAgentApp::SetStartMode(0);
    auto app = std::make_unique<CAgentApp>();
    ASSERT_TRUE(app->InitApplication());
    ASSERT_TRUE(app->InitInstance());
    HWND stepper = MakeStepper();
    struct Row {
        UINT command;
        const char* caption;
    };
    for (const Row& row :
         {Row{ID_APP_ABOUT, "About Tarnex Collector"}, Row{32786, "Tarnex Authors"}}) {
        HWND dialog = nullptr, owner = nullptr;
        g_steps = {[&] {
            dialog = FindWindowA(nullptr, row.caption);
            owner = GetWindow(dialog, GW_OWNER);
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        }};
        PostMessageA(stepper, kStepMessage, 0, 0);
        SendMessageA(app->main_hwnd(), WM_COMMAND, row.command, 0);
        EXPECT_NE(dialog, nullptr) << row.caption;
        EXPECT_EQ(owner, app->main_hwnd()) << row.caption;
        EXPECT_FALSE(IsWindow(dialog)) << row.caption;
    }
    DestroyWindow(stepper);
    PostMessageA(app->main_hwnd(), WM_CLOSE, 0, 0);
    app->Run();
    app->ExitInstance();
    app.reset();
    ClearProfile();
}

} // namespace
