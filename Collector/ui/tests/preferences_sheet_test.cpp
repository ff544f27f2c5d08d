// The Preferences sheet under Wine with a test host: the page sets read through the tab
// control, each page's controls driven with PSM_SETCURSEL, BM_CLICK, SetDlgItemInt and
// PSM_PRESSBUTTON and read back from QorAgent.Set, refusals that keep the page and the
// sheet, Cancel, and a second command while the sheet is open.
#include "preferences_sheet.h"
#include "property_sheet.h"
#include "res/preferences_ids.h"
#include "ui_calls.h"

#include "test_preferences_host.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qor;
using Step = std::function<void()>;

constexpr UINT kStepMessage = WM_APP + 7;
constexpr UINT kPreferencesCommand = 32772;

std::vector<std::string> g_boxes;
int RecordBox(HWND, const char* text, const char*, UINT) {
    g_boxes.push_back(text);
    return IDOK;
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

SettingsRecord RecordOf(const std::string& bytes) {
    SettingsRecord r{};
    std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
    return r;
}

struct SheetTest : ::testing::Test {
    static inline SheetTest* current = nullptr;
    std::string folder;
    std::unique_ptr<TestPreferencesHost> host;
    HWND owner = nullptr;
    std::vector<Step> steps;
    LPARAM run = 0; // the steps' run: messages of an earlier one are passed over
    bool leftOpen = false;

    void SetUp() override {
        current = this;
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        folder = std::string(temp) + "qor_prefs_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        DeleteFileA((folder + "\\QorAgent.Set").c_str());
        host = std::make_unique<TestPreferencesHost>(folder);
        g_boxes.clear();
        qfw::SetMessageBoxFunction(RecordBox);
        WNDCLASSA wc{};
        wc.lpfnWndProc = &SheetTest::OwnerProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "PreferencesTestOwner";
        RegisterClassA(&wc);
        owner = CreateWindowExA(0, wc.lpszClassName, "Owner", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                                nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override {
        DestroyWindow(owner);
        DeleteFileA(host->SettingsPath().c_str());
        RemoveDirectoryA(folder.c_str());
        qfw::SetMessageBoxFunction(nullptr);
        current = nullptr;
    }

    static LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        SheetTest* t = current;
        if (t && msg == WM_COMMAND && LOWORD(wp) == kPreferencesCommand) {
            ShowPreferences(*t->host, h);
            return 0;
        }
        if (t && msg == kStepMessage && lp == t->run) {
            const size_t i = wp;
            if (i < t->steps.size()) {
                t->steps[i]();
                PostMessageA(h, kStepMessage, i + 1, t->run);
            } else if (HWND s = PreferencesSheetWindow()) {
                // A sheet still open when the steps end would wait for a person.
                t->leftOpen = true;
                PostMessageA(s, WM_COMMAND, IDCANCEL, 0);
            }
            return 0;
        }
        return DefWindowProcA(h, msg, wp, lp);
    }

    // Runs the command; the steps run one by one inside the sheet's own loop, each after
    // what the previous one posted.
    void Run(std::vector<Step> s) {
        steps = std::move(s);
        leftOpen = false;
        ++run;
        PostMessageA(owner, kStepMessage, 0, run);
        SendMessageA(owner, WM_COMMAND, kPreferencesCommand, 0);
        EXPECT_EQ(PreferencesSheetWindow(), nullptr);
        // The step after the last one may still wait in the queue.
        MSG m;
        while (PeekMessageA(&m, owner, kStepMessage, kStepMessage, PM_REMOVE)) {
        }
    }

    static HWND Sheet() { return PreferencesSheetWindow(); }
    static HWND Page() {
        return reinterpret_cast<HWND>(SendMessageA(Sheet(), PSM_GETCURRENTPAGEHWND, 0, 0));
    }
    static int PageIndex() {
        return static_cast<int>(
            SendMessageA(Sheet(), PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(Page()), 0));
    }
    static std::vector<std::string> Tabs() { return qfw::PropertySheet::PageCaptions(Sheet()); }
    static void Select(int i) { SendMessageA(Sheet(), PSM_SETCURSEL, i, 0); }
    static void Click(int id) { SendMessageA(GetDlgItem(Page(), id), BM_CLICK, 0, 0); }
    static void SetInt(int id, unsigned v) { SetDlgItemInt(Page(), id, v, FALSE); }
    static void Ok() { SendMessageA(Sheet(), PSM_PRESSBUTTON, PSBTN_OK, 0); }
    static void Cancel() { SendMessageA(Sheet(), PSM_PRESSBUTTON, PSBTN_CANCEL, 0); }
};

TEST_F(SheetTest, PageSetsByConfiguration) {
    const std::vector<std::string> base = {"General", "Taskbar Icon", "Transaction", "History Log",
                                           "R/3 ID Collection"};
    struct Row {
        const char* name;
        bool citrixApi, citrixFlag, dov;
        int mode;
        std::vector<std::string> more;
    };
    const Row rows[] = {
        {"plain", false, false, false, 2, {"Segmentation"}},
        {"Citrix", true, true, true, 2, {"Citrix", "Segmentation"}},
        {"TN3270 option present", false, false, true, 2, {"Segmentation", "TN3270 Option"}},
        {"DEBUG", false, false, true, 3, {"Segmentation", "TN3270 Option", "Debug", "Trace"}},
    };
    for (const Row& row : rows) {
        host->citrixApi = row.citrixApi;
        host->citrixFlag = row.citrixFlag;
        host->dov3270 = row.dov;
        host->mode = row.mode;
        std::vector<std::string> tabs;
        char caption[64] = {};
        Run({[&] {
            tabs = Tabs();
            GetWindowTextA(Sheet(), caption, sizeof caption);
            EXPECT_EQ(PageIndex(), 0) << row.name;
            HWND apply = GetDlgItem(Sheet(), 0x3021); // IDAPPLY
            EXPECT_TRUE(!apply || !IsWindowVisible(apply)) << "no Apply button";
            Cancel();
        }});
        std::vector<std::string> want = base;
        want.insert(want.end(), row.more.begin(), row.more.end());
        EXPECT_EQ(tabs, want) << row.name;
        EXPECT_STREQ(caption, "Tarnex Collector Preferences") << row.name;
        EXPECT_FALSE(leftOpen);
    }
}

// Every page of the sheet: what a person does on it, then OK, then the words of the file.
TEST_F(SheetTest, EachControlSetsItsWordThroughTheSheet) {
    host->citrixApi = true; // the library alone: the page, with the flag left clear
    host->dov3270 = true;
    host->mode = 3;
    host->modules = {"NOTEPAD.EXE", "CALC.EXE"};
    enum Kind { Click_, Int, Combo, Entry };
    struct Action {
        Kind kind;
        int id;
        unsigned value;
    };
    struct Row {
        int page;
        std::vector<Action> actions;
        std::vector<std::pair<int, int32_t>> words;
    };
    const Row rows[] = {
        {0, {{Int, IDC_MAX_LINES, 77}}, {{sw::MAX_DISPLAY_LINES, 77}}},
        {0, {{Click_, IDC_RESOLVE_NAMES, 0}}, {{sw::RESOLVE_SERVER_NAMES, 1}}},
        {0,
         {{Int, IDC_COLLECTOR_PORT, 6001}, {Int, IDC_MGRCLIENT_PORT, 9300}},
         {{sw::COLLECTOR_PORT, 6001}, {sw::MGRCLIENT_PORT, 9300}}},
        {1, {{Click_, IDC_TASKBAR_FULL, 0}}, {{sw::TASKBAR_ICON, 1009}}},
        {2, {{Click_, IDC_TITLE_WORKFLOW, 0}}, {{sw::TITLE_STYLE, 1032}}},
        {2, {{Click_, IDC_REVERSE_TITLES, 0}}, {{sw::REVERSE_TITLES, 1}}},
        {2,
         {{Click_, IDC_URL_ALL, 0}, {Click_, IDC_IE5_SUPPORT, 0}},
         {{sw::FRAMES_URL_SELECT, 1063}, {sw::ENABLE_IE5_SUPPORT, 1}}},
        {3, {{Click_, IDC_HISTORY_ENABLE, 0}}, {{sw::ENABLE_HISTORY_LOG, 0}}},
        {3, {{Click_, IDC_HISTORY_NO_LOGON, 0}}, {{sw::HISTORY_EXCLUDE_LOGONID, 1}}},
        {3,
         {{Click_, IDC_AUTO_DELETE, 0}, {Int, IDC_LOG_DAYS, 30}},
         {{sw::AUTO_DELETE_LOG, 1}, {sw::LOG_FILE_DAYS, 30}}},
        {3,
         {{Click_, IDC_IEA_ENABLE, 0},
          {Int, IDC_EXCLUDE_MSECS, 75},
          {Click_, IDC_EXCLUDE_SHORT, 0}},
         {{sw::ENABLE_IEA, 0}, {sw::EXCLUDE_MSECS, 75}, {sw::EXCLUDE_MSECS_FLAG, 0}}},
        {4,
         {{Click_, IDC_SAP_DISABLE, 0}, {Click_, IDC_SAP_USER, 0}},
         {{sw::SAP_GUI_ID_DISABLE, 0}, {sw::SAP_GUI_ID_SELECTION, 1085}}},
        {5,
         {{Int, IDC_TRAN_THRESHOLD, 5}, {Int, IDC_MESSAGE_SIZE, 512}, {Int, IDC_MAX_COUNT, 50}},
         {{sw::TRAN_THREASHOLD, 5}, {sw::MESSAGE_SIZE, 512}, {sw::CITRIX_MAX_USER_COUNT, 50}}},
        {6,
         {{Int, IDC_PING_SIZE, 700}, {Int, IDC_PING_FREQ, 60}, {Click_, IDC_SEGMENT_DEBUG_SHOW, 0}},
         {{sw::PING_SIZE, 700}, {sw::PING_FREQ, 60}, {sw::DISPLAY_DEBUG_SEGMENTATION, 1}}},
        {6,
         {{Click_, IDC_SEGMENT_DEBUG_LOG, 0}, {Click_, IDC_SEGMENTATION_ENABLE, 0}},
         {{sw::LOG_DEBUG_SEGMENTATION, 1}, {sw::ENABLE_RESPONSE_TIME, 0}}},
        {7,
         {{Click_, IDC_TN3270_TRACE_IO, 0},
          {Click_, IDC_TN3270_RULE, 0},
          {Combo, IDC_HOST_CODE_PAGE, 3}},
         {{sw::TN3270_TRACE_IO, 1}, {sw::TN3270_RULE, 1}, {sw::TN_3270_HOST_LANGUAGE, 3}}},
        {7, {{Click_, IDC_TN3270_DISABLE, 0}}, {{sw::DISABLE_TN3270, 1}}},
        {8,
         {{Click_, IDC_LOG_STATUS_MSG, 0}, {Int, IDC_UPDATE_SYMPATHY, 60}},
         {{sw::LOG_STATUS_MSG, 1}, {sw::UPDATE_SYMPATHY_TIME, 60}}},
        {8,
         {{Int, IDC_INPUT_SYMPATHY, 20},
          {Int, IDC_FOCUS_SYMPATHY, 5},
          {Click_, IDC_SYMPATHY_DEFAULTS, 0}},
         {}},
        {9,
         {{Click_, IDC_AGENT_INFO, 0}, {Click_, IDC_HOOK_PATH, 0}},
         {{sw::AGENT_TRACE_LEVEL, 2}, {sw::HOOK_TRACE_LEVEL, 3}}},
        {9,
         {{Click_, IDC_AGENT_DATA, 0},
          {Click_, IDC_HOOK_FUNCTIONS, 0},
          {Entry, IDC_TRACE_MODULES, 1}},
         {{sw::AGENT_AREA_MASK, 1}, {sw::HOOK_AREA_MASK, 0x40}, {sw::TRACED_MODULE_COUNT, 1}}},
    };
    SettingsRecord defaults;
    FillSettingsDefaults(defaults, false);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        DeleteFileA(host->SettingsPath().c_str());
        host->calls.clear();
        int shown = -1;
        Run({[&] { Select(row.page); },
             [&] {
                 shown = PageIndex();
                 for (const Action& a : row.actions) {
                     switch (a.kind) {
                     case Click_:
                         Click(a.id);
                         break;
                     case Int:
                         SetInt(a.id, a.value);
                         break;
                     case Combo:
                         SendDlgItemMessageA(Page(), a.id, CB_SETCURSEL, a.value, 0);
                         break;
                     case Entry: {
                         HWND list = GetDlgItem(Page(), a.id);
                         RECT r{};
                         SendMessageA(list, LB_GETITEMRECT, a.value, reinterpret_cast<LPARAM>(&r));
                         SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON,
                                      MAKELPARAM(r.left + 4, (r.top + r.bottom) / 2));
                         break;
                     }
                     }
                 }
                 Ok();
             }});
        EXPECT_EQ(shown, row.page) << "row " << i;
        EXPECT_FALSE(leftOpen) << "row " << i;
        const SettingsRecord after = RecordOf(ReadFile(host->SettingsPath()));
        for (size_t w = 0; w < kSettingsWordCount; ++w) {
            int32_t want = defaults.word[w];
            for (const auto& [word, value] : row.words)
                if (word == static_cast<int>(w))
                    want = value;
            if (w >= sw::TRACED_MODULE_NAMES && w < sw::CITRIX_EDITION)
                continue; // the names, below
            EXPECT_EQ(after.word[w], want) << "row " << i << " word " << w;
        }
        const bool changed = !row.words.empty();
        EXPECT_EQ(host->calls.size(), changed ? 4u : 0u) << "row " << i;
    }
    // The last row traced the module it checked, in the record and the block.
    const SettingsRecord after = RecordOf(ReadFile(host->SettingsPath()));
    EXPECT_STREQ(after.TracedModuleBytes(0), "CALC.EXE");
    EXPECT_STREQ(host->shared->HookTraceNames[0], "CALC.EXE");
    EXPECT_EQ(host->shared->HookTraceAreas, 0x40u);
    EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
}

TEST_F(SheetTest, RefusedPageKeepsThePageAndTheSheet) {
    host->citrixApi = host->citrixFlag = true;
    host->mode = 2;
    struct Row {
        int page, control;
        unsigned bad, good;
        const char* message;
        int word;
    };
    const Row rows[] = {
        {5, IDC_MAX_COUNT, 0, 12, "Please enter an integer between 1 and 99999.",
         sw::CITRIX_MAX_USER_COUNT},
        {0, IDC_COLLECTOR_PORT, 70000, 6001, "Please enter an integer between 1 and 65535.",
         sw::COLLECTOR_PORT},
    };
    for (const Row& row : rows) {
        DeleteFileA(host->SettingsPath().c_str());
        g_boxes.clear();
        bool stillOpen = false;
        int afterChange = -1;
        const int other = row.page == 0 ? 1 : 0;
        Run({[&] { Select(row.page); },
             [&] {
                 SetInt(row.control, row.bad);
                 Select(other);
             },
             [&] {
                 afterChange = PageIndex();
                 Ok();
             },
             [&] {
                 stillOpen = Sheet() != nullptr;
                 SetInt(row.control, row.good);
                 Ok();
             }});
        EXPECT_EQ(afterChange, row.page) << row.message;
        EXPECT_TRUE(stillOpen) << row.message;
        ASSERT_EQ(g_boxes.size(), 2u) << row.message;
        EXPECT_EQ(g_boxes[0], row.message);
        EXPECT_EQ(g_boxes[1], row.message);
        EXPECT_FALSE(leftOpen);
        EXPECT_EQ(RecordOf(ReadFile(host->SettingsPath())).word[row.word],
                  static_cast<int32_t>(row.good));
    }
}

TEST_F(SheetTest, CancelLeavesTheFileByteIdentical) {
    SettingsRecord r;
    FillSettingsDefaults(r, false);
    r.word[sw::MAX_DISPLAY_LINES] = 33;
    r.word[sw::AGENT_TRACE_LEVEL] = 3;
    r.word[sw::RESERVED_5] = 7;
    {
        std::ofstream f(host->SettingsPath(), std::ios::binary);
        f.write(reinterpret_cast<const char*>(&r), sizeof r);
    }
    const std::string before = ReadFile(host->SettingsPath());
    host->mode = 3;
    Run({[&] {
             SetInt(IDC_MAX_LINES, 99);
             Select(1);
         },
         [&] { Click(IDC_TASKBAR_FULL); }, [&] { Select(8); },
         [&] {
             Click(IDC_SYMPATHY_DEFAULTS);
             Cancel();
         }});
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(ReadFile(host->SettingsPath()), before);
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(host->settings.Record().word[sw::MAX_DISPLAY_LINES], 33); // reloaded on opening
}

BOOL CALLBACK CountSheets(HWND h, LPARAM count) {
    char caption[64] = {};
    GetWindowTextA(h, caption, sizeof caption);
    if (std::string(caption) == "Tarnex Collector Preferences")
        ++*reinterpret_cast<size_t*>(count);
    return TRUE;
}

TEST_F(SheetTest, SecondCommandWhileOpenOnlyBeeps) {
    size_t sheets = 0;
    Run({[&] { PostMessageA(owner, WM_COMMAND, kPreferencesCommand, 0); },
         [&] {
             EnumThreadWindows(GetCurrentThreadId(), CountSheets,
                               reinterpret_cast<LPARAM>(&sheets));
             Cancel();
         }});
    EXPECT_EQ(sheets, 1u);
    EXPECT_EQ(host->beeps, (std::vector<std::string>{"300 100"}));
    EXPECT_FALSE(host->open);
}

} // namespace
