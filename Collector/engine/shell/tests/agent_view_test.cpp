// The transaction list in a real frame window (under Xvfb), with the real list-view
// control, menus, registry profile and status bar.
#include <winsock2.h>
#include <windows.h>

#include "agent_view.h"
#include "net_info.h"
#include "recording_log.h"

#include "frame.h"
#include "status_bar.h"

#include <commctrl.h>

#include "view_test_frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace qor;

namespace {

constexpr char kCompany[] = "QorViewTest";
constexpr char kApp[] = "Agent View Test";
constexpr char kRoot[] = "Software\\QorViewTest\\Agent View Test";

struct TestHost : AgentViewHost {
    qfw::FrameWindow* frame = nullptr;
    qfw::Profile profile;
    CNetInfo* net = nullptr;
    bool citrix = false;
    bool normalFlag = false;
    int mode = 2;
    int32_t maxLines = 10;
    int32_t taskbar = 1009;
    uint32_t download = 1500, response = 3723004;
    std::vector<std::string> calls;

    qfw::FrameWindow* MainFrame() override { return frame; }
    const qfw::Profile& Profile() override { return profile; }
    CNetInfo* NetInfo() override { return net; }
    bool CitrixEdition() override { return citrix; }
    bool NormalModeFlag() override { return normalFlag; }
    int RunningMode() override { return mode; }
    int32_t MaxDisplayLines() override { return maxLines; }
    int32_t TaskbarIcon() override { return taskbar; }
    uint32_t GetDownloadTime(uint32_t pid, uint32_t tid) override {
        calls.push_back("download " + Key(pid, tid));
        return download;
    }
    uint32_t GetResponseTime(uint32_t pid, uint32_t tid) override {
        calls.push_back("response " + Key(pid, tid));
        return response;
    }
    void SetTransactionState(uint32_t pid, uint32_t tid, int32_t state) override {
        calls.push_back("state " + Key(pid, tid) + " " + std::to_string(state));
    }
    void ExcludeCheck(uint32_t pid, uint32_t tid) override {
        calls.push_back("exclude " + Key(pid, tid));
    }
    void ProcessAliases(uint32_t pid, uint32_t tid) override {
        calls.push_back("aliases " + Key(pid, tid));
    }
    static std::string Key(uint32_t pid, uint32_t tid) {
        return std::to_string(pid) + " " + std::to_string(tid);
    }
};

void ClearProfile() {
    RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(kRoot) + "\\Columns").c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(kRoot) + "\\View").c_str());
}

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearProfile();
        host.profile.SetRegistryKey(kCompany, kApp);
        testlog::Clear();
    }
    void TearDown() override {
        if (view)
            view->EndIdentityThread();
        frame.reset();
        ClearProfile();
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // Frame, menu bar and view; then the view's initial update.
    void Open() {
        frame = std::make_unique<ViewTestFrame>();
        host.frame = frame.get();
        auto v = std::make_unique<CAgentView>(host);
        view = v.get();
        ASSERT_TRUE(frame->LoadFrame(999, "Agent View Test", nullptr, std::move(v)));
        // The Collector's bar: Preferences first in the first menu, then Edit and View.
        HMENU bar = CreateMenu();
        HMENU file = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, kCmdPreferences, "&Preferences...");
        AppendMenuA(file, MF_STRING, 57665, "E&xit");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        InsertViewMenus(bar, 1);
        SetMenu(frame->hwnd(), bar);
        view->OnInitialUpdate();
        view->EndIdentityThread();
    }
    void Tick() { SendMessageA(view->hwnd(), WM_TIMER, kViewTimerId, 0); }
    bool Checked(UINT id) {
        UINT s = GetMenuState(GetMenu(frame->hwnd()), id, MF_BYCOMMAND);
        EXPECT_NE(s, UINT(-1)) << id;
        return s != UINT(-1) && (s & MF_CHECKED);
    }
    void Command(UINT id) { SendMessageA(frame->hwnd(), WM_COMMAND, id, 0); }
    // A row as the handlers make it: status, key and a transaction text to recognise it by.
    int AddRow(const char* status, uint32_t pid, uint32_t tid, const std::string& name = "") {
        int row = view->InsertNewRow(status);
        char key[32];
        FormatRowKey(pid, tid, key, sizeof key);
        view->SetItem(row, kColKey, key, "test", __LINE__);
        if (!name.empty())
            view->SetItem(row, kColTransaction, name.c_str(), "test", __LINE__);
        return row;
    }
    int Image(int row) {
        LVITEMA it{};
        it.mask = LVIF_IMAGE | LVIF_STATE;
        it.iItem = row;
        it.stateMask = 0xF000;
        SendMessageA(view->ListHwnd(), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
        EXPECT_EQ(it.state & 0xF000, 0x1000u) << "state image 1";
        return it.iImage;
    }
    std::string Heading(int column) {
        char text[64] = "";
        LVCOLUMNA c{};
        c.mask = LVCF_TEXT;
        c.pszText = text;
        c.cchTextMax = sizeof text;
        SendMessageA(view->ListHwnd(), LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&c));
        return text;
    }

    TestHost host;
    std::unique_ptr<ViewTestFrame> frame;
    CAgentView* view = nullptr;
};

TEST_F(ViewTest, ColumnsWithEmptyProfile) {
    Open();
    const int widths[kViewColumns] = {80, 0, 0, 0, 86, 86, 86, 86, 86, 0, 70, 400, 400, 110, 70};
    for (int c = 0; c < kViewColumns; ++c) {
        EXPECT_EQ(Heading(c), kViewColumnTable[c].heading) << c;
        EXPECT_EQ(view->ColumnWidth(c), widths[c]) << c;
    }
    const struct {
        UINT id;
        bool checked;
    } checks[] = {{kCmdToggleTime, false},  {kCmdToggleConnect, false}, {kCmdToggleDownload, false},
                  {kCmdToggleClient, true}, {kCmdToggleNetwork, true},  {kCmdToggleServer, true},
                  {kCmdToggleTitle, true},  {kCmdShowGrid, true},       {kCmdOnTop, false}};
    for (const auto& c : checks)
        EXPECT_EQ(Checked(c.id), c.checked) << c.id;
    LONG style = GetWindowLongA(view->ListHwnd(), GWL_STYLE);
    EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_TRUE(style & LVS_SHOWSELALWAYS);
    EXPECT_TRUE(style & LVS_NOSORTHEADER);
    DWORD ex = DWORD(SendMessageA(view->ListHwnd(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(ex & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
              DWORD(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(
        SendMessageA(view->ListHwnd(), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    ASSERT_NE(images, nullptr);
    EXPECT_GE(ImageList_GetImageCount(images), 11);
    EXPECT_TRUE(view->PreferencesEnabled());
    EXPECT_EQ(view->DisplayLimit(), 10);
}

TEST_F(ViewTest, StoredWidthsFromTheProfile) {
    const struct {
        const char* key;
        int stored;
        int column;
        int width;
        UINT item;
        bool checked;
    } cases[] = {
        {"Time", -1, kColTime, 0, kCmdToggleTime, false},
        {"Time", 55, kColTime, 55, kCmdToggleTime, true},
        {"Title", -1, kColTitle, 400, kCmdToggleTitle, true},
        {"Title", 0, kColTitle, 0, kCmdToggleTitle, false},
        {"Title", 120, kColTitle, 120, kCmdToggleTitle, true},
        {"PING RTT", 0, kColNetwork, 0, kCmdToggleNetwork, false},
        {"Server Time", 99, kColServer, 99, kCmdToggleServer, true},
        {"Connect Time", 64, kColConnect, 64, kCmdToggleConnect, true},
        {"Status", -1, kColStatus, 80, 0, false},
        {"Executable Name", 33, kColExecutable, 33, 0, false},
    };
    for (const auto& c : cases) {
        ClearProfile();
        ASSERT_TRUE(host.profile.WriteInt("Columns", c.key, c.stored));
        Open();
        EXPECT_EQ(view->ColumnWidth(c.column), c.width) << c.key << "=" << c.stored;
        if (c.item) {
            EXPECT_EQ(Checked(c.item), c.checked) << c.key << "=" << c.stored;
        }
        frame.reset();
    }
}

TEST_F(ViewTest, GridOnTopAndCitrixColumnFromSettings) {
    ASSERT_TRUE(host.profile.WriteInt("View", "Grid", 0));
    ASSERT_TRUE(host.profile.WriteInt("View", "OnTop", 1));
    host.citrix = true;
    Open();
    EXPECT_FALSE(Checked(kCmdShowGrid));
    EXPECT_TRUE(Checked(kCmdOnTop));
    DWORD ex = DWORD(SendMessageA(view->ListHwnd(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(ex & LVS_EX_GRIDLINES, 0u);
    EXPECT_EQ(view->ColumnWidth(kColCpi), 80);
}

TEST_F(ViewTest, WidthsAndViewValuesAreSavedUnderTheirKeys) {
    Open();
    Command(kCmdToggleTime);  // shown at 55
    Command(kCmdToggleTitle); // hidden
    Command(kCmdShowGrid);    // off
    view->SaveColumnSettings();
    const struct {
        const char* key;
        int width;
    } saved[] = {{"Status", 80},           {"Time", 55},         {"Connect Time", 0},
                 {"Download Time", 0},     {"Client Time", 86},  {"PING RTT", 86},
                 {"Server Time", 86},      {"Total Time", 86},   {"Browse Time", 86},
                 {"Interest", 70},         {"Transaction", 400}, {"Title", 0},
                 {"Executable Name", 110}, {"PID TID", 70}};
    for (const auto& s : saved)
        EXPECT_EQ(host.profile.GetInt("Columns", s.key, -99), s.width) << s.key;
    EXPECT_EQ(host.profile.GetInt("Columns", "  CPI  ", -99), -99);
    EXPECT_EQ(host.profile.GetInt("Columns", "CPI", -99), -99);
    EXPECT_EQ(host.profile.GetInt("View", "Grid", -99), 0);
    EXPECT_EQ(host.profile.GetInt("View", "OnTop", -99), 0);

    // The next start reads them back.
    frame.reset();
    Open();
    EXPECT_EQ(view->ColumnWidth(kColTime), 55);
    EXPECT_TRUE(Checked(kCmdToggleTime));
    EXPECT_EQ(view->ColumnWidth(kColTitle), 0);
    EXPECT_FALSE(Checked(kCmdToggleTitle));
    EXPECT_FALSE(Checked(kCmdShowGrid));
}

TEST_F(ViewTest, ColumnTogglesRememberTheirWidth) {
    Open();
    Command(kCmdToggleTime);
    EXPECT_EQ(view->ColumnWidth(kColTime), 55);
    EXPECT_TRUE(Checked(kCmdToggleTime));
    SendMessageA(view->ListHwnd(), LVM_SETCOLUMNWIDTH, kColTime, MAKELPARAM(77, 0));
    Command(kCmdToggleTime);
    EXPECT_EQ(view->ColumnWidth(kColTime), 0);
    EXPECT_FALSE(Checked(kCmdToggleTime));
    Command(kCmdToggleTime);
    EXPECT_EQ(view->ColumnWidth(kColTime), 77);

    const struct {
        UINT id;
        int column, shownWidth;
    } toggles[] = {{kCmdToggleConnect, kColConnect, 80}, {kCmdToggleDownload, kColDownload, 86},
                   {kCmdToggleClient, kColClient, 0},    {kCmdToggleNetwork, kColNetwork, 0},
                   {kCmdToggleServer, kColServer, 0},    {kCmdToggleTitle, kColTitle, 0}};
    for (const auto& t : toggles) {
        Command(t.id);
        EXPECT_EQ(view->ColumnWidth(t.column), t.shownWidth) << t.id;
        EXPECT_EQ(Checked(t.id), t.shownWidth > 0) << t.id;
    }

    Command(kCmdShowGrid);
    EXPECT_FALSE(Checked(kCmdShowGrid));
    DWORD ex = DWORD(SendMessageA(view->ListHwnd(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(ex & (LVS_EX_GRIDLINES | LVS_EX_TRACKSELECT), 0u);
    EXPECT_TRUE(ex & LVS_EX_FULLROWSELECT);
    Command(kCmdShowGrid);
    EXPECT_TRUE(Checked(kCmdShowGrid));

    Command(kCmdOnTop);
    EXPECT_TRUE(Checked(kCmdOnTop));
    EXPECT_TRUE(GetWindowLongA(frame->hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    Command(kCmdOnTop);
    EXPECT_FALSE(GetWindowLongA(frame->hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);

    AddRow("Active", 1, 2);
    AddRow("Completed", 1, 3);
    Command(kCmdResetAnalysis);
    EXPECT_EQ(view->GetRowCount(), 0);
}

TEST_F(ViewTest, FindersByKeyAndStatus) {
    Open();
    // Oldest first; row 0 ends up the newest.
    AddRow("Completed", 12, 345, "old completed");
    AddRow("Active", 1, 2345, "other process");
    AddRow("Connecting", 12, 345, "connecting");
    AddRow("FTPing", 12, 345, "ftp");
    AddRow("Active", 12, 777, "active other thread");
    AddRow("Active", 12, 345, "active");
    auto name = [&](int row) {
        return row < 0 ? std::string("-") : view->GetItemText(row, kColTransaction);
    };

    const struct {
        const char* what;
        int row;
        const char* expected;
    } cases[] = {
        {"active 12 345", view->FindActiveRow(12, 345), "active"},
        {"active 12 34 falls back to the process", view->FindActiveRow(12, 34), "active"},
        {"active 1 2345", view->FindActiveRow(1, 2345), "other process"},
        {"active 1 345 falls back to process 1", view->FindActiveRow(1, 345), "other process"},
        {"active 3 345", view->FindActiveRow(3, 345), "-"},
        {"active by pid 12", view->FindActiveRowByPid(12), "active"},
        {"active by pid 1", view->FindActiveRowByPid(1), "other process"},
        {"active by pid 123", view->FindActiveRowByPid(123), "-"},
        {"connecting 12 345", view->FindConnectingRow(12, 345), "connecting"},
        {"connecting 12 34", view->FindConnectingRow(12, 34), "-"},
        {"ftp 12 345", view->FindFtpRow(12, 345), "ftp"},
        {"last 12 345", view->FindLastRow(12, 345), "active"},
        {"last 1 2345", view->FindLastRow(1, 2345), "other process"},
        {"last 12 34", view->FindLastRow(12, 34), "-"},
        {"last 1 234", view->FindLastRow(1, 234), "-"},
        {"by pid 12", view->FindRowByPid(12), "active"},
        {"by pid 1", view->FindRowByPid(1), "other process"},
        {"by pid 2", view->FindRowByPid(2), "-"},
        {"completed 12 345", view->FindCompletedRow(12, 345, 61001, 1), "old completed"},
        {"completed 1 2345", view->FindCompletedRow(1, 2345, 5, 0), "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(name(c.row), c.expected) << c.what;
    int completed = view->FindCompletedRow(12, 345, 61001, 0);
    EXPECT_EQ(view->GetItemText(completed, kColBrowse), "00:01:01.001");

    // Interrupted and Stopped count as finished too; Downloading as connecting.
    int r = AddRow("Stopped", 40, 41, "stopped");
    EXPECT_EQ(view->FindCompletedRow(40, 41, 0, 0), r);
    view->SetStatusItem(r, kColStatus, "Interrupted", 3);
    EXPECT_EQ(view->FindCompletedRow(40, 41, 0, 0), r);
    view->SetStatusItem(r, kColStatus, "Downloading", 3);
    EXPECT_EQ(view->FindConnectingRow(40, 41), r);
    view->SetStatusItem(r, kColStatus, "active", 3);
    EXPECT_EQ(view->FindActiveRow(40, 41), -1) << "status compared case-sensitively";
}

TEST_F(ViewTest, NotAvailableNeverOverwritesTransactionOrTitle) {
    Open();
    int row = AddRow("Active", 5, 6);
    const struct {
        int column;
        const char* before;
        const char* text;
        const char* after;
    } cases[] = {
        {kColTransaction, "Orders", "N/A", "Orders"},
        {kColTitle, "Main", "N/A", "Main"},
        {kColTransaction, "", "N/A", "N/A"},
        {kColTitle, "", "N/A", "N/A"},
        {kColExecutable, "APP.EXE", "N/A", "N/A"},
        {kColInterest, "Initial", "N/A", "N/A"},
        {kColTitle, "Main", "", "Main"},
        {kColTitle, "Main", "Other", "Other"},
    };
    for (const auto& c : cases) {
        ListView_SetItemText(view->ListHwnd(), row, c.column, const_cast<char*>(c.before));
        view->SetItem(row, c.column, c.text, "case", 1);
        EXPECT_EQ(view->GetItemText(row, c.column), c.after)
            << c.column << " [" << c.before << "] <- [" << c.text << "]";
    }
    EXPECT_TRUE(testlog::Contains("SetItem TRANSACTION Old=Orders New=N/A From=case Line=1"));
    EXPECT_TRUE(testlog::Contains("SetItem (view) TITLE Old=Main New=Other From=case Line=1"));
}

TEST_F(ViewTest, DurationsAndNotAvailableCells) {
    Open();
    int row = AddRow("Active", 5, 6);
    view->SetConnectTime(row, 3723004);
    view->SetDownloadTime(row, 999);
    view->SetTotalTime(row, 0xFFFFFFFFu);
    view->SetBrowseTime(row, 60000);
    EXPECT_EQ(view->GetItemText(row, kColConnect), "01:02:03.004");
    EXPECT_EQ(view->GetItemText(row, kColDownload), "00:00:00.999");
    EXPECT_EQ(view->GetItemText(row, kColTotal), "1193:02:47.295");
    EXPECT_EQ(view->GetItemText(row, kColBrowse), "00:01:00.000");

    const struct {
        uint32_t client;
        float network;
        uint32_t server;
        const char *c, *n, *s;
    } cases[] = {
        {uint32_t(-1), -1.0f, uint32_t(-1), "    N/A", "    N/A", "    N/A"},
        {uint32_t(-250), -3.5f, uint32_t(-7), "    N/A", "    N/A", "    N/A"},
        {1500, 12.75f, 61001, "00:00:01.500", "00:00:00.012", "00:01:01.001"},
    };
    for (const auto& c : cases) {
        view->SetSegmentItems(row, c.client, c.network, c.server);
        EXPECT_EQ(view->GetItemText(row, kColClient), c.c);
        EXPECT_EQ(view->GetItemText(row, kColNetwork), c.n);
        EXPECT_EQ(view->GetItemText(row, kColServer), c.s);
    }
    view->SetCPI(row, 42.0f);
    EXPECT_EQ(view->GetItemText(row, kColCpi), "42.00");
    view->SetTimeStamp();
    std::string stamp = view->GetItemText(0, kColTime);
    ASSERT_EQ(stamp.size(), 8u) << stamp;
    EXPECT_EQ(stamp[2], ':');
    EXPECT_EQ(stamp[5], ':');
}

TEST_F(ViewTest, InterestTexts) {
    Open();
    int row = AddRow("Active", 5, 6);
    view->SetInitialInterestText(2);
    EXPECT_EQ(view->GetItemText(0, kColInterest), "N/A");
    view->SetInitialInterestText(1);
    EXPECT_EQ(view->GetItemText(0, kColInterest), "Initial");
    const char* texts[] = {"Unknown", "Initial", "Minor", "Moderate", "Substantial"};
    for (int i = 0; i < 5; ++i) {
        view->SetBrowseInterestText(row, i);
        EXPECT_EQ(view->GetItemText(row, kColInterest), texts[i]);
    }
    for (int bad : {5, -1}) {
        view->SetBrowseInterestText(row, bad);
        EXPECT_EQ(view->GetItemText(row, kColInterest), "Substantial") << bad;
    }
}

TEST_F(ViewTest, TrimmingSparesActiveAndFtpingRows) {
    Open();
    AddRow("Active", 100, 0, "oldest active");
    AddRow("Active", 101, 0, "second active");
    for (int i = 0; i < 10; ++i)
        AddRow("Completed", 200 + i, 0, "done" + std::to_string(i));
    ASSERT_EQ(view->GetRowCount(), 12);

    Tick();
    EXPECT_EQ(view->GetRowCount(), 11);
    EXPECT_EQ(view->FindLastRow(200, 0), -1) << "the third oldest row goes first";
    EXPECT_NE(view->FindLastRow(100, 0), -1);
    EXPECT_NE(view->FindLastRow(101, 0), -1);
    Tick();
    EXPECT_EQ(view->GetRowCount(), 10);
    EXPECT_EQ(view->FindLastRow(201, 0), -1);
    Tick();
    EXPECT_EQ(view->GetRowCount(), 10) << "at the limit nothing goes";

    // The limit is read afresh every tick; FTPing rows stay like Active ones.
    view->SetStatusItem(view->FindLastRow(202, 0), kColStatus, "FTPing", 3);
    host.maxLines = 7;
    Tick();
    EXPECT_EQ(view->GetRowCount(), 9);
    EXPECT_NE(view->FindLastRow(202, 0), -1);
    EXPECT_EQ(view->FindLastRow(203, 0), -1);
    EXPECT_EQ(view->DisplayLimit(), 7);
}

TEST_F(ViewTest, TrimmingKeepsARowlistOfOnlyBusyRows) {
    Open();
    host.maxLines = 1;
    AddRow("Active", 1, 1);
    AddRow("FTPing", 2, 2);
    AddRow("Active", 3, 3);
    Tick();
    EXPECT_EQ(view->GetRowCount(), 3);
    host.maxLines = -1; // above every count when compared unsigned
    AddRow("Completed", 4, 4);
    Tick();
    EXPECT_EQ(view->GetRowCount(), 4);
}

TEST_F(ViewTest, ClearViewKeepsStatusImageAndKey) {
    Open();
    int row = AddRow("Active", 12, 345, "orders");
    for (int c = kColTime; c <= kColExecutable; ++c)
        ListView_SetItemText(view->ListHwnd(), row, c, const_cast<char*>("x"));
    view->ClearView(row);
    EXPECT_EQ(view->FindActiveRow(12, 345), row);
    EXPECT_EQ(view->GetItemText(row, kColStatus), "Active");
    EXPECT_EQ(view->GetItemText(row, kColKey), "12 345");
    EXPECT_EQ(Image(row), kImageNewRow);
    for (int c = kColTime; c <= kColExecutable; ++c)
        EXPECT_EQ(view->GetItemText(row, c), "") << c;
    EXPECT_TRUE(testlog::Contains("ClearView for row 0 Module=x PIDTID=12 345"));
}

TEST_F(ViewTest, CompletingFtpTimesAndModuleNames) {
    Open();
    AddRow("Active", 1, 1, "a");
    AddRow("Completed", 2, 2, "b");
    AddRow("Active", 3, 3, "c");
    std::vector<int> done;
    for (int row = view->CompleteActiveRows(0); row >= 0; row = view->CompleteActiveRows(row + 1))
        done.push_back(row);
    EXPECT_EQ(done, (std::vector<int>{0, 2}));
    for (int row : done) {
        EXPECT_EQ(view->GetItemText(row, kColStatus), "Completed");
        EXPECT_EQ(Image(row), kImageCompleted);
    }
    EXPECT_EQ(view->CompleteActiveRows(0), -1);

    int ftp = AddRow("FTPing", 9, 8);
    view->UpdateFtpTimes(9, 8);
    EXPECT_EQ(view->GetItemText(ftp, kColDownload), "00:00:01.500");
    EXPECT_EQ(view->GetItemText(ftp, kColTotal), "01:02:03.004");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"download 9 8", "response 9 8"}));
    host.calls.clear();
    view->UpdateFtpTimes(9, 7);
    EXPECT_TRUE(host.calls.empty());

    view->SetModuleName(ftp, "IEXPLORE.EXE");
    view->SetModuleName(ftp, "iexplore.exe");
    EXPECT_EQ(testlog::CountPrefix("SetModuleName()"), 0u);
    view->SetModuleName(ftp, "OTHER.EXE");
    EXPECT_EQ(view->GetItemText(ftp, kColExecutable), "IEXPLORE.EXE");
    EXPECT_TRUE(testlog::Contains("SetModuleName() Row=0 PID TID=9 8  - Attempt to change VIEW "
                                  "Module from IEXPLORE.EXE to OTHER.EXE"));
}

TEST_F(ViewTest, TitlesAndTitleSlots) {
    Open();
    int older = AddRow("Completed", 7, 70, "Orders");
    view->SetItem(older, kColTitle, "Main", "t", 1);
    int active = AddRow("Active", 7, 71, "Invoices");
    older = view->FindLastRow(7, 70);

    view->SetTitle(7, 71, "Active title");
    EXPECT_EQ(view->GetItemText(active, kColTitle), "Active title");
    view->SetTitle(7, 99, "By pid", 1);
    EXPECT_EQ(view->GetItemText(active, kColTitle), "By pid") << "newest row of the process";
    view->SetTitle(7, 70, "Last row", 0);
    EXPECT_EQ(view->GetItemText(older, kColTitle), "Last row");

    view->UpdateTitleSlot(7, 70, 0, "Last row", "Alias title");
    EXPECT_EQ(view->GetItemText(older, kColTitle), "Alias title");
    view->UpdateTitleSlot(7, 70, 0, "Orders", "Alias orders");
    EXPECT_EQ(view->GetItemText(older, kColTransaction), "Alias orders");
    view->UpdateTitleSlot(7, 12345, 1, "Alias orders", "By process");
    EXPECT_EQ(view->GetItemText(older, kColTransaction), "By process")
        << "the active row of the process is passed over";
    testlog::Clear();
    view->UpdateTitleSlot(7, 71, 0, "Invoices", "x");
    EXPECT_EQ(view->GetItemText(active, kColTransaction), "Invoices") << "not completed";
    EXPECT_TRUE(
        testlog::Contains("UpdateTitleSlot() pid=7 tid=71 iPidFlag=0 Title=Invoices NOT FOUND!"));
    EXPECT_EQ(testlog::CountPrefix("UpdateTitleSlot() Status="), 2u);
}

// A top-level window of this thread with a title and an exact style.
HWND BrowserWindow(const char* title, DWORD style) {
    HWND w = CreateWindowExA(0, "STATIC", title, WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    if (!w)
        return nullptr;
    SetWindowLongA(w, GWL_STYLE, LONG(style));
    return w;
}

TEST_F(ViewTest, BrowserErrorWindowNeedsExactTitleAndStyle) {
    Open();
    const uint32_t pid = GetCurrentProcessId(), tid = GetCurrentThreadId();
    const struct {
        const char* title;
        DWORD style;
        bool fails;
    } cases[] = {
        {"Microsoft Internet Explorer", 0x94C800C4u, false},
        {"Microsoft Internet Explorer - Page", 0x94C803C5u, false},
        {"Internet Explorer", 0x94C803C5u, false},
        {"Microsoft Internet Explorer", 0x94C803C5u, true},
        {"Internet Explorer", 0x94C800C4u, true},
        {"Netscape", 0x94C801C5u, true},
    };
    for (const auto& c : cases) {
        view->SetStatusItem(AddRow("Connecting", pid, tid), kColStatus, "Connecting", 1);
        HWND w = BrowserWindow(c.title, c.style);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(DWORD(GetWindowLongA(w, GWL_STYLE)), c.style) << c.title;
        host.calls.clear();
        Tick();
        int row = view->FindLastRow(pid, tid);
        EXPECT_EQ(view->GetItemText(row, kColStatus), c.fails ? "Failed" : "Connecting")
            << c.title << " " << std::hex << c.style;
        if (c.fails) {
            std::string key = TestHost::Key(pid, tid);
            EXPECT_EQ(Image(row), kImageFailed);
            EXPECT_EQ(view->GetItemText(row, kColDownload), "00:00:01.500");
            EXPECT_EQ(view->GetItemText(row, kColTotal), "01:02:03.004");
            EXPECT_EQ(host.calls, (std::vector<std::string>{"download " + key, "response " + key,
                                                            "state " + key + " 12",
                                                            "exclude " + key, "aliases " + key}));
        } else {
            EXPECT_TRUE(host.calls.empty());
        }
        DestroyWindow(w);
        Command(kCmdResetAnalysis);
    }
}

TEST_F(ViewTest, IdentityReachesTheStatusPanes) {
    uint8_t citrix = 0;
    CNetInfo net(citrix);
    net.Init();
    host.net = &net;
    Open(); // starts the identity thread and waits for it
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
    char host_name[260] = "";
    ASSERT_EQ(gethostname(host_name, sizeof host_name), 0);
    EXPECT_STREQ(view->HostName(), host_name);
    EXPECT_STRNE(view->NetworkName(), "");
    EXPECT_STRNE(view->IpAddress(), "");
    char user[260] = "";
    DWORD len = sizeof user;
    ASSERT_TRUE(GetUserNameA(user, &len));
    EXPECT_STREQ(view->LogonName(), user);
    EXPECT_EQ(testlog::CountPrefix("IPInfoThreadProc TID="), 1u);

    EXPECT_EQ(frame->bar.PaneText(1), "");
    Tick();
    EXPECT_EQ(frame->bar.PaneText(1), view->NetworkName());
    EXPECT_EQ(frame->bar.PaneText(2), view->IpAddress());
    EXPECT_EQ(frame->bar.PaneText(3), view->LogonName());
    view->SetStatusBarText("Changing settings...");
    EXPECT_EQ(frame->bar.PaneText(0), "Changing settings...");
    view->EndIdentityThread();
    host.net = nullptr;
}

TEST_F(ViewTest, IdentityPostedToAViewThatIsGoneIsDropped) {
    uint8_t citrix = 0;
    CNetInfo net(citrix);
    net.Init();
    host.net = &net;
    frame = std::make_unique<ViewTestFrame>();
    host.frame = frame.get();
    auto v = std::make_unique<CAgentView>(host);
    view = v.get();
    ASSERT_TRUE(frame->LoadFrame(999, "Agent View Test", nullptr, std::move(v)));
    HWND viewWindow = view->hwnd();
    ASSERT_TRUE(view->StartIPInfoThread());
    view = nullptr;
    frame.reset(); // the window goes first, then the view waits for the thread
    EXPECT_FALSE(IsWindow(viewWindow));
    // Whatever the thread posted had no window to go to; nothing is left to deliver.
    MSG m;
    EXPECT_FALSE(
        PeekMessageA(&m, nullptr, kIdentityReadyMessage, kIdentityReadyMessage, PM_REMOVE));
    host.net = nullptr;
}

TEST_F(ViewTest, CitrixEditionTakesTheIdentityAtOnce) {
    uint8_t citrix = 0; // the MetaFrame library is absent: workstation values
    CNetInfo net(citrix);
    net.Init();
    host.net = &net;
    host.citrix = true;
    Open();
    EXPECT_EQ(testlog::CountPrefix("IPInfoThreadProc TID="), 0u);
    char host_name[260] = "";
    ASSERT_EQ(gethostname(host_name, sizeof host_name), 0);
    EXPECT_STREQ(view->HostName(), host_name);
    host.net = nullptr;
}

int ItemId(HMENU m, int pos) {
    return int(GetMenuItemID(m, pos));
}
std::string ItemText(HMENU m, int pos) {
    char t[64] = "";
    GetMenuStringA(m, UINT(pos), t, sizeof t, MF_BYPOSITION);
    return t;
}
UINT ItemState(HMENU m, int pos) {
    return GetMenuState(m, UINT(pos), MF_BYPOSITION);
}

TEST_F(ViewTest, ContextAndTrayMenus) {
    Open();
    HMENU m = view->BuildContextMenu();
    const struct {
        int id;
        const char* text;
    } context[] = {{32772, "&Preferences..."},
                   {32771, "&Reset Analysis"},
                   {0, ""},
                   {32785, "Show G&rid\t Ctrl-G"},
                   {32780, "&View On Top\t Ctrl-P"},
                   {0, ""},
                   {32774, "&Help Topics..."},
                   {0, ""},
                   {32786, "Tarnex Authors..."},
                   {57664, "&About Tarnex..."}};
    ASSERT_EQ(GetMenuItemCount(m), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ItemId(m, i), context[i].id) << i;
        EXPECT_EQ(ItemText(m, i), context[i].text) << i;
    }
    EXPECT_TRUE(ItemState(m, 3) & MF_CHECKED);
    EXPECT_FALSE(ItemState(m, 4) & MF_CHECKED);
    DestroyMenu(m);

    host.normalFlag = true;
    m = view->BuildContextMenu();
    EXPECT_EQ(ItemId(m, 0), 0);
    EXPECT_TRUE(ItemState(m, 0) & MF_GRAYED);
    DestroyMenu(m);

    const struct {
        int mode;
        int prefId, gridId, topId;
        bool prefGrey, itemsGrey;
    } tray[] = {{2, 32772, 32785, 32780, false, false},
                {1, 0, 32785, 32780, true, false},
                {0, 32772, 1, 2, false, true}};
    for (const auto& t : tray) {
        host.mode = t.mode;
        m = view->BuildTrayMenu();
        ASSERT_EQ(GetMenuItemCount(m), 6);
        EXPECT_EQ(ItemId(m, 0), t.prefId) << t.mode;
        EXPECT_EQ(bool(ItemState(m, 0) & MF_GRAYED), t.prefGrey) << t.mode;
        EXPECT_EQ(ItemId(m, 2), t.gridId) << t.mode;
        EXPECT_EQ(ItemId(m, 3), t.topId) << t.mode;
        EXPECT_EQ(bool(ItemState(m, 2) & MF_GRAYED), t.itemsGrey) << t.mode;
        EXPECT_EQ(bool(ItemState(m, 3) & MF_GRAYED), t.itemsGrey) << t.mode;
        EXPECT_EQ(ItemId(m, 5), 57665);
        EXPECT_EQ(ItemText(m, 5), "E&xit");
        DestroyMenu(m);
    }
}

TEST_F(ViewTest, PreferencesItemFollowsTheRunningMode) {
    host.normalFlag = true;
    Open();
    HMENU first = GetSubMenu(GetMenu(frame->hwnd()), 0);
    EXPECT_FALSE(view->PreferencesEnabled());
    EXPECT_EQ(ItemId(first, 0), 0);
    EXPECT_TRUE(ItemState(first, 0) & MF_GRAYED);
    EXPECT_EQ(ItemText(first, 0), "&Preferences...");

    const struct {
        int mode;
        bool enabled;
        int id;
    } steps[] = {
        {2, true, 32772}, {3, true, 32772}, {1, false, 0}, {1, false, 0}, {0, true, 32772}};
    for (const auto& s : steps) {
        host.mode = s.mode;
        view->UpdatePreferencesMenu();
        EXPECT_EQ(view->PreferencesEnabled(), s.enabled) << s.mode;
        EXPECT_EQ(ItemId(first, 0), s.id) << s.mode;
        EXPECT_EQ(bool(ItemState(first, 0) & MF_GRAYED), !s.enabled) << s.mode;
        EXPECT_EQ(GetMenuItemCount(first), 2) << "the item is replaced, not added";
    }
}

TEST_F(ViewTest, AbendRowFromTheStore) {
    Open();
    AbendRow r{};
    r.Pid = 321;
    r.Tid = 654;
    r.StartTime = 1700000000;
    r.DownloadTime = 1000;
    r.TotalTime = 1000;
    r.BrowseTime = 1000;
    r.ExecutableName = "CRASHY.EXE";
    r.Transaction = "Abend";
    r.Title = "Access violation";
    view->InsertAbendRow(r);
    const struct {
        int column;
        const char* text;
    } cells[] = {{kColStatus, "Error"},
                 {kColConnect, "00:00:00.000"},
                 {kColDownload, "00:00:01.000"},
                 {kColTotal, "00:00:01.000"},
                 {kColBrowse, "00:00:01.000"},
                 {kColCpi, "0.00"},
                 {kColInterest, "Initial"},
                 {kColTransaction, "Abend"},
                 {kColTitle, "Access violation"},
                 {kColExecutable, "CRASHY.EXE"},
                 {kColKey, "321 654"}};
    for (const auto& c : cells)
        EXPECT_EQ(view->GetItemText(0, c.column), c.text) << c.column;
    EXPECT_EQ(Image(0), kRowImageError);
    EXPECT_EQ(view->GetItemText(0, kColTime).size(), 8u);
}

struct BoxWatch {
    std::string text;
    bool stopIcon = false;
};

BOOL CALLBACK CollectStatic(HWND h, LPARAM lp) {
    char cls[32] = "", text[256] = "";
    GetClassNameA(h, cls, sizeof cls);
    GetWindowTextA(h, text, sizeof text);
    auto* w = reinterpret_cast<BoxWatch*>(lp);
    if (lstrcmpiA(cls, "Static") == 0) {
        if (text[0])
            w->text += text;
        else if (SendMessageA(h, STM_GETICON, 0, 0) || SendMessageA(h, STM_GETIMAGE, IMAGE_ICON, 0))
            w->stopIcon = true;
    }
    return TRUE;
}

// Finds this process's message box, records it and presses OK (bounded polling). The
// box is shown only once its texts are set.
DWORD WINAPI DismissBox(void* param) {
    auto* w = static_cast<BoxWatch*>(param);
    for (int i = 0; i < 600; ++i) {
        HWND box = nullptr;
        for (HWND h = FindWindowExA(nullptr, nullptr, "#32770", nullptr); h;
             h = FindWindowExA(nullptr, h, "#32770", nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            if (pid == GetCurrentProcessId() && IsWindowVisible(h)) {
                box = h;
                break;
            }
        }
        // The box exists before its dialog set-up has given it its text: read it once
        // it shows.
        if (box) {
            BoxWatch seen;
            EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&seen));
            if (!seen.text.empty()) {
                *w = seen;
                PostMessageA(box, WM_COMMAND, IDOK, 0);
                return 1;
            }
        }
        Sleep(50);
    }
    return 0;
}

TEST_F(ViewTest, HelpWithoutAPageSaysTheShellsAnswer) {
    Open();
    char temp[MAX_PATH], old[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    GetCurrentDirectoryA(MAX_PATH, old);
    std::string empty = std::string(temp) + "qor_view_nohelp";
    CreateDirectoryA(empty.c_str(), nullptr);
    ASSERT_TRUE(SetCurrentDirectoryA(empty.c_str()));
    BoxWatch watch;
    HANDLE t = CreateThread(nullptr, 0, DismissBox, &watch, 0, nullptr);
    ASSERT_NE(t, nullptr);
    Command(kCmdHelpTopics); // returns once the box is closed
    WaitForSingleObject(t, INFINITE);
    DWORD found = 0;
    GetExitCodeThread(t, &found);
    CloseHandle(t);
    SetCurrentDirectoryA(old);
    RemoveDirectoryA(empty.c_str());
    ASSERT_EQ(found, 1u) << "no message box";
    EXPECT_EQ(watch.text.rfind("Unable to launch a browser rc = ", 0), 0u) << watch.text;
    int rc = std::atoi(watch.text.c_str() + std::strlen("Unable to launch a browser rc = "));
    EXPECT_GE(rc, 0);
    EXPECT_LE(rc, 32);
    EXPECT_TRUE(watch.stopIcon) << "the box shows the stop icon";
}

TEST(ViewKeys, CollectorAcceleratorsReachTheViewCommands) {
    HACCEL a = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(128));
    ASSERT_NE(a, nullptr);
    ACCEL keys[32];
    int n = CopyAcceleratorTableA(a, keys, 32);
    const struct {
        WORD key, cmd;
        bool ctrl;
    } expected[] = {{'G', 32785, true},   {'C', 32788, true}, {'D', 32787, true},
                    {'S', 32776, true},   {'T', 32775, true}, {'L', 32796, true},
                    {'N', 32793, true},   {'A', 32795, true}, {'P', 32780, true},
                    {VK_F1, 32774, false}};
    for (const auto& e : expected) {
        int found = 0;
        for (int i = 0; i < n; ++i)
            if (keys[i].key == e.key && bool(keys[i].fVirt & FCONTROL) == e.ctrl &&
                (keys[i].fVirt & FVIRTKEY)) {
                ++found;
                EXPECT_EQ(keys[i].cmd, e.cmd) << "key " << e.key;
            }
        EXPECT_EQ(found, 1) << "key " << e.key;
    }
}

} // namespace
