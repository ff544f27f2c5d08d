#include "agent_view.h"

#include "agent_log.h"
#include "frame.h"
#include "net_info.h"
#include "status_bar.h"
#include "thread.h"
#include "text_copy.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace qor;

namespace {

// 1 from construction until the window is destroyed or the view destructed; the identity
// thread stops asking once it is 0.
std::atomic<int> g_viewAlive{0};

constexpr UINT kListId = 1;
constexpr DWORD kStateImageOne = 0x1000;
constexpr DWORD kStateImageMask = 0xF000;
constexpr int kOverlayImage = 10;
constexpr char kPreferencesText[] = "&Preferences...";

struct IdentityJob {
    HWND view;
    CNetInfo* net;
};

struct MenuItem {
    UINT id;
    const char* text; // nullptr: separator
};

} // namespace

CAgentView::CAgentView(AgentViewHost& host) : host_(host) {
    for (int& w : storedWidths_)
        w = -1;
    g_viewAlive = 1;
    // The frame offers menu and accelerator commands to the view first.
    const UINT ids[] = {kCmdResetAnalysis,  kCmdShowGrid,     kCmdOnTop,         kCmdHelpTopics,
                        kCmdAuthors,        kCmdToggleTitle,  kCmdToggleTime,    kCmdToggleConnect,
                        kCmdToggleDownload, kCmdToggleClient, kCmdToggleNetwork, kCmdToggleServer};
    for (UINT id : ids)
        commands().On(id, [this, id] { OnCommand(id); });
}

CAgentView::~CAgentView() {
    g_viewAlive = 0;
    EndIdentityThread();
    if (images_)
        ImageList_Destroy(images_);
}

DWORD CAgentView::PreCreateListStyles(DWORD styles) {
    return styles | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
}

bool CAgentView::Create(HWND frame, UINT id) {
    return qfw::View::Create(frame, id) && list_.hwnd() != nullptr;
}

int CAgentView::OnCreate() {
    if (!list_.Create(hwnd(), kListId, PreCreateListStyles(0)))
        return -1;
    timer_ = SetTimer(hwnd(), kViewTimerId, kViewTimerMs, nullptr);
    return 0;
}

void CAgentView::OnDestroy() {
    g_viewAlive = 0;
    if (timer_)
        KillTimer(hwnd(), timer_);
    timer_ = 0;
}

HWND CAgentView::MainHwnd() const {
    return mainFrame_ ? mainFrame_->hwnd() : nullptr;
}

LRESULT CAgentView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        return OnCreate();
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_SIZE:
        if (list_.hwnd())
            MoveWindow(list_.hwnd(), 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    case WM_TIMER:
        OnTimer();
        return 0;
    case WM_CONTEXTMENU: {
        POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        OnContextMenu(pt);
        return 0;
    }
    case WM_COMMAND:
        OnCommand(LOWORD(wp));
        return 0;
    case kTrayCallbackMessage:
        OnTrayCallback(lp);
        return 0;
    case kIdentityReadyMessage: {
        std::unique_ptr<IdentityTexts> t(reinterpret_cast<IdentityTexts*>(lp));
        if (t)
            TakeIdentity(*t);
        return 0;
    }
    default:
        break;
    }
    return Default(msg, wp, lp);
}

// ---- cells ----

int CAgentView::InsertCellRow(const char* text, int image) {
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
    it.iItem = 0;
    it.pszText = const_cast<char*>(text);
    it.iImage = image;
    it.state = kStateImageOne;
    it.stateMask = kStateImageMask;
    int row = int(SendMessageA(list_.hwnd(), LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)));
    if (row >= 0)
        SendMessageA(list_.hwnd(), LVM_ENSUREVISIBLE, row, FALSE);
    return row;
}

void CAgentView::SetCellImage(int row, int column, const char* text, int image) {
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
    it.iItem = row;
    it.iSubItem = column;
    it.pszText = const_cast<char*>(text);
    it.iImage = image;
    it.state = kStateImageOne;
    it.stateMask = kStateImageMask;
    SendMessageA(list_.hwnd(), LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
}

void CAgentView::SetCellText(int row, int column, const char* text) {
    list_.SetItemText(row, column, text);
}

std::string CAgentView::CellText(int row, int column) const {
    return list_.ItemText(row, column);
}

int CAgentView::CellRowCount() const {
    return list_.ItemCount();
}

void CAgentView::ShowStatusText(const char* text) {
    if (mainFrame_ && mainFrame_->status_bar())
        mainFrame_->status_bar()->SetPaneText(0, text);
}

void CAgentView::DeleteRow(int row) {
    if (row >= 0)
        list_.DeleteItem(row);
}

// ---- row actions ----

void CAgentView::UpdateFtpTimes(uint32_t pid, uint32_t tid) {
    int row = FindFtpRow(pid, tid);
    if (row < 0)
        return;
    SetDownloadTime(row, host_.GetDownloadTime(pid, tid));
    SetTotalTime(row, host_.GetResponseTime(pid, tid));
}

void CAgentView::MarkFailed(uint32_t pid, uint32_t tid) {
    int row = FindConnectingRow(pid, tid);
    if (row < 0)
        return;
    SetStatusItem(row, kColStatus, kStatusFailed, kImageFailed);
    SetDownloadTime(row, host_.GetDownloadTime(pid, tid));
    SetTotalTime(row, host_.GetResponseTime(pid, tid));
    host_.SetTransactionState(pid, tid, kStateConnectFailed);
    host_.ExcludeCheck(pid, tid);
    host_.ProcessAliases(pid, tid);
}

// ---- initial update, profile, menus ----

void CAgentView::SetColumnWidth(int column, int width) {
    SendMessageA(list_.hwnd(), LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0));
}

int CAgentView::ColumnWidth(int column) const {
    return int(SendMessageA(list_.hwnd(), LVM_GETCOLUMNWIDTH, column, 0));
}

void CAgentView::CheckMenu(UINT id, bool checked) {
    HMENU menu = MainHwnd() ? GetMenu(MainHwnd()) : nullptr;
    if (menu)
        CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool CAgentView::MenuChecked(UINT id, bool fallback) const {
    HMENU menu = MainHwnd() ? GetMenu(MainHwnd()) : nullptr;
    UINT state = menu ? GetMenuState(menu, id, MF_BYCOMMAND) : UINT(-1);
    if (state == UINT(-1))
        return fallback;
    return (state & MF_CHECKED) != 0;
}

void CAgentView::LoadColumnSettings() {
    const qfw::Profile& p = host_.Profile();
    for (int c = 0; c < kViewColumns; ++c) {
        const ViewColumn& col = kViewColumnTable[c];
        storedWidths_[c] =
            col.profileKey ? p.GetInt(kColumnsSection, col.profileKey, col.storedDefault) : -1;
    }
    grid_ = p.GetInt(kViewSection, kGridKey, 1);
    onTop_ = p.GetInt(kViewSection, kOnTopKey, 0);
}

void CAgentView::SaveColumnSettings() {
    const qfw::Profile& p = host_.Profile();
    for (int c = 0; c < kViewColumns; ++c) {
        const ViewColumn& col = kViewColumnTable[c];
        if (col.profileKey)
            p.WriteInt(kColumnsSection, col.profileKey, ColumnWidth(c));
    }
    p.WriteInt(kViewSection, kGridKey, grid_);
    p.WriteInt(kViewSection, kOnTopKey, onTop_);
}

void CAgentView::OnInitialUpdate() {
    mainFrame_ = host_.MainFrame();

    HINSTANCE inst = GetModuleHandleA(nullptr);
    images_ = ImageList_LoadImageA(inst, MAKEINTRESOURCEA(kStatusImageBitmap), 16, 1,
                                   RGB(255, 255, 255), IMAGE_BITMAP, 0);
    if (images_) {
        ImageList_SetOverlayImage(images_, kOverlayImage, 1);
        SendMessageA(list_.hwnd(), LVM_SETIMAGELIST, LVSIL_SMALL,
                     reinterpret_cast<LPARAM>(images_));
    }

    bool citrix = host_.CitrixEdition();
    for (int c = 0; c < kViewColumns; ++c)
        list_.InsertColumn(c, kViewColumnTable[c].heading, DefaultColumnWidth(c, citrix));

    LoadColumnSettings();
    if (grid_ == 1) {
        CheckMenu(kCmdShowGrid, true);
        DWORD ex = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT;
        SendMessageA(list_.hwnd(), LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
    }
    if (onTop_ == 1)
        CheckMenu(kCmdOnTop, true);

    for (int c = 0; c < kViewColumns; ++c)
        if (kViewColumnTable[c].profileKey)
            SetColumnWidth(c, InitialColumnWidth(c, storedWidths_[c], citrix));
    for (const ColumnToggle& t : kColumnToggleTable)
        CheckMenu(t.command, ToggleStartsChecked(t.command, storedWidths_[t.column]));

    preferencesEnabled_ = 1;
    if (host_.NormalModeFlag()) {
        HMENU bar = MainHwnd() ? GetMenu(MainHwnd()) : nullptr;
        HMENU first = bar ? GetSubMenu(bar, 0) : nullptr;
        if (first)
            ModifyMenuA(first, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 0, kPreferencesText);
        preferencesEnabled_ = 0;
    }

    if (citrix) {
        CNetInfo* net = host_.NetInfo();
        if (net) {
            IdentityTexts t;
            qor::CopyBounded(t.hostName, net->GetHostName());
            qor::CopyBounded(t.networkName, net->GetNetworkName());
            qor::CopyBounded(t.ipAddress, net->GetIpAddress());
            qor::CopyBounded(t.logonName, net->GetLogonName());
            TakeIdentity(t);
        }
    } else if (!StartIPInfoThread()) {
        MessageBoxA(MainHwnd(), "Error starting IP Info Thread...", nullptr, MB_OK);
    }

    displayLimit_ = host_.MaxDisplayLines();
    taskbarIconStyle_ = host_.TaskbarIcon();

    DWORD pid = 0;
    if (MainHwnd())
        GetWindowThreadProcessId(MainHwnd(), &pid);
    if (pid == GetCurrentProcessId())
        SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
}

void CAgentView::UpdatePreferencesMenu() {
    HMENU bar = MainHwnd() ? GetMenu(MainHwnd()) : nullptr;
    HMENU first = bar ? GetSubMenu(bar, 0) : nullptr;
    int mode = host_.RunningMode();
    if (mode == 1 && preferencesEnabled_) {
        if (first)
            ModifyMenuA(first, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 0, kPreferencesText);
        preferencesEnabled_ = 0;
    } else if (mode != 1 && !preferencesEnabled_) {
        if (first) {
            DeleteMenu(first, 0, MF_BYPOSITION);
            InsertMenuA(first, 0, MF_BYPOSITION | MF_STRING, kCmdPreferences, kPreferencesText);
        }
        preferencesEnabled_ = 1;
    }
}

// ---- identity ----

bool CAgentView::StartIPInfoThread() {
    if (identityThread_)
        return true;
    auto* job = new IdentityJob{hwnd(), host_.NetInfo()};
    qfw::StartedThread t = qfw::StartThread(&CAgentView::IdentityThread, job);
    if (!t) {
        delete job;
        return false;
    }
    LogMsg(LOG_INFO, AREA_ALWAYS, "IPInfoThreadProc TID=%04X", unsigned(t.id));
    identityThread_ = std::move(t.handle);
    return true;
}

void CAgentView::EndIdentityThread() {
    if (!identityThread_)
        return;
    WaitForSingleObject(identityThread_.get(), INFINITE);
    identityThread_.reset();
}

// The identity thread asks its questions into buffers of its own and hands a copy to the
// view's window: the view reads its texts on the UI thread only, and a view that is gone
// by then is never written to.
DWORD CAgentView::IdentityThread(void* param) {
    std::unique_ptr<IdentityJob> job(static_cast<IdentityJob*>(param));
    if (!job->net)
        return 0;
    auto t = std::make_unique<IdentityTexts>();
    std::memset(t.get(), 0, sizeof *t);
    auto alive = [&] { return g_viewAlive.load() == 1 && IsWindow(job->view); };
    if (alive())
        qor::CopyBounded(t->hostName, job->net->GetHostName());
    if (alive())
        qor::CopyBounded(t->networkName, job->net->GetNetworkName());
    if (alive())
        qor::CopyBounded(t->ipAddress, job->net->GetIpAddress());
    if (alive())
        qor::CopyBounded(t->logonName, job->net->GetLogonName());
    if (!alive())
        return 0;
    if (PostMessageA(job->view, kIdentityReadyMessage, 0, reinterpret_cast<LPARAM>(t.get())))
        t.release();
    return 0;
}

void CAgentView::TakeIdentity(const IdentityTexts& t) {
    qor::CopyBounded(hostName_, t.hostName);
    qor::CopyBounded(networkName_, t.networkName);
    qor::CopyBounded(ipAddress_, t.ipAddress);
    qor::CopyBounded(logonName_, t.logonName);
}

// ---- timer ----

void CAgentView::CheckLostBrowsers() {
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char title[kBrowserTitleMax + 1] = "";
        DWORD_PTR copied = 0;
        // A hung program must not hang the Collector: its window is passed over.
        if (!SendMessageTimeoutA(w, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title),
                                 SMTO_ABORTIFHUNG | SMTO_BLOCK, kWindowTextTimeoutMs, &copied))
            continue;
        title[kBrowserTitleMax] = '\0';
        DWORD style = DWORD(GetWindowLongA(w, GWL_STYLE));
        if (!IsLostBrowserWindow(title, style))
            continue;
        DWORD pid = 0;
        DWORD tid = GetWindowThreadProcessId(w, &pid);
        MarkFailed(pid, tid);
        return;
    }
}

namespace {
const char* RowStatus(void* ctx, int row) {
    auto* texts = static_cast<std::string*>(ctx);
    return texts[row].c_str();
}
} // namespace

void CAgentView::OnTimer() {
    CheckLostBrowsers();

    if (mainFrame_ && mainFrame_->status_bar()) {
        qfw::StatusBar* bar = mainFrame_->status_bar();
        if (networkName_[0])
            bar->SetPaneText(1, networkName_);
        if (ipAddress_[0])
            bar->SetPaneText(2, ipAddress_);
        if (logonName_[0])
            bar->SetPaneText(3, logonName_);
    }

    displayLimit_ = host_.MaxDisplayLines();
    int count = GetRowCount();
    if (count > 0 && uint32_t(count) > uint32_t(displayLimit_)) {
        std::unique_ptr<std::string[]> statuses(new std::string[size_t(count)]);
        for (int row = 0; row < count; ++row)
            statuses[size_t(row)] = GetItemText(row, kColStatus);
        int victim = PickRowToTrim(count, displayLimit_, RowStatus, statuses.get());
        if (victim >= 0)
            DeleteRow(victim);
    }

    MSG m;
    while (PeekMessageA(&m, hwnd(), WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
}

// ---- commands and menus ----

void CAgentView::ToggleColumn(uint32_t command) {
    const ColumnToggle* t = FindColumnToggle(command);
    if (!t)
        return;
    ToggleResult r =
        qor::ToggleColumn(ColumnWidth(t->column), storedWidths_[t->column], t->defaultWidth);
    SetColumnWidth(t->column, r.width);
    CheckMenu(command, r.checked);
}

void CAgentView::ToggleGrid() {
    if (MenuChecked(kCmdShowGrid, grid_ == 1)) {
        CheckMenu(kCmdShowGrid, false);
        DWORD clear = LVS_EX_GRIDLINES | LVS_EX_TRACKSELECT | LVS_EX_FULLROWSELECT;
        SendMessageA(list_.hwnd(), LVM_SETEXTENDEDLISTVIEWSTYLE, clear, 0);
        SendMessageA(list_.hwnd(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                     LVS_EX_FULLROWSELECT);
        grid_ = 0;
    } else {
        CheckMenu(kCmdShowGrid, true);
        DWORD ex = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT;
        SendMessageA(list_.hwnd(), LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
        grid_ = 1;
    }
}

void CAgentView::ToggleOnTop() {
    bool checked = !MenuChecked(kCmdOnTop, onTop_ == 1);
    CheckMenu(kCmdOnTop, checked);
    onTop_ = checked ? 1 : 0;
    HWND main = MainHwnd();
    if (!main)
        return;
    RECT rc{};
    GetWindowRect(main, &rc);
    SetWindowPos(main, checked ? HWND_TOPMOST : HWND_NOTOPMOST, rc.left, rc.top, rc.right - rc.left,
                 rc.bottom - rc.top, SWP_SHOWWINDOW);
    ShowWindow(main, SW_SHOW);
}

void CAgentView::ShowHelp() {
    char folder[257] = "";
    DWORD n = GetCurrentDirectoryA(sizeof folder - 6, folder);
    if (n == 0 || n >= sizeof folder - 6)
        folder[0] = '\0';
    std::strcat(folder, "\\help");
    HINSTANCE rc = ShellExecuteA(MainHwnd(), "open", "qorhlp.htm", nullptr, folder, SW_SHOWNORMAL);
    INT_PTR answer = reinterpret_cast<INT_PTR>(rc);
    if (answer <= 32) {
        char text[64];
        std::snprintf(text, sizeof text, "Unable to launch a browser rc = %d", int(answer));
        MessageBoxA(MainHwnd(), text, nullptr, MB_OK | MB_ICONSTOP);
    }
}

void CAgentView::OnCommand(UINT id) {
    switch (id) {
    case kCmdResetAnalysis:
        list_.DeleteAllItems();
        break;
    case kCmdShowGrid:
        ToggleGrid();
        break;
    case kCmdOnTop:
        ToggleOnTop();
        break;
    case kCmdHelpTopics:
        ShowHelp();
        break;
    case kCmdAuthors:
        host_.ShowAuthors();
        break;
    default:
        ToggleColumn(id);
        break;
    }
}

namespace {
void AppendItems(HMENU menu, std::initializer_list<MenuItem> items) {
    for (const MenuItem& i : items)
        if (i.text)
            AppendMenuA(menu, MF_STRING, i.id, i.text);
        else
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
}
} // namespace

HMENU CAgentView::BuildContextMenu() const {
    HMENU m = CreatePopupMenu();
    if (!m)
        return nullptr;
    if (host_.NormalModeFlag())
        AppendMenuA(m, MF_STRING | MF_GRAYED, 0, kPreferencesText);
    else
        AppendMenuA(m, MF_STRING, kCmdPreferences, kPreferencesText);
    AppendItems(m, {{kCmdResetAnalysis, "&Reset Analysis"}, {0, nullptr}});
    AppendMenuA(m, MF_STRING | (grid_ == 1 ? MF_CHECKED : 0), kCmdShowGrid, "Show G&rid\t Ctrl-G");
    AppendMenuA(m, MF_STRING | (onTop_ == 1 ? MF_CHECKED : 0), kCmdOnTop, "&View On Top\t Ctrl-P");
    AppendItems(m, {{0, nullptr},
                    {kCmdHelpTopics, "&Help Topics..."},
                    {0, nullptr},
                    {kCmdAuthors, "Tarnex Authors..."},
                    {kCmdAppAbout, "&About Tarnex..."}});
    return m;
}

HMENU CAgentView::BuildTrayMenu() const {
    HMENU m = CreatePopupMenu();
    if (!m)
        return nullptr;
    int mode = host_.RunningMode();
    if (mode == 1)
        AppendMenuA(m, MF_STRING | MF_GRAYED, 0, kPreferencesText);
    else
        AppendMenuA(m, MF_STRING, kCmdPreferences, kPreferencesText);
    AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
    bool hidden = mode == 0;
    UINT gridFlags = MF_STRING | (grid_ == 1 ? MF_CHECKED : 0) | (hidden ? MF_GRAYED : 0);
    UINT topFlags = MF_STRING | (onTop_ == 1 ? MF_CHECKED : 0) | (hidden ? MF_GRAYED : 0);
    AppendMenuA(m, gridFlags, hidden ? 1u : UINT(kCmdShowGrid), "Show G&rid\t Ctrl-G");
    AppendMenuA(m, topFlags, hidden ? 2u : UINT(kCmdOnTop), "&View On Top\t Ctrl-P");
    AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(m, MF_STRING, kCmdAppExit, "E&xit");
    return m;
}

void CAgentView::OnContextMenu(POINT pt) {
    HWND main = MainHwnd();
    if (main)
        SetActiveWindow(main);
    HMENU m = BuildContextMenu();
    if (!m)
        return;
    TrackPopupMenu(m, TPM_RIGHTBUTTON, pt.x, pt.y, 0, main ? main : hwnd(), nullptr);
    DestroyMenu(m);
}

void CAgentView::OnTrayCallback(LPARAM event) {
    if (event != WM_RBUTTONDOWN)
        return;
    taskbarIconStyle_ = host_.TaskbarIcon();
    if (taskbarIconStyle_ == kTaskbarIconBeep) {
        Beep(200, 200);
        return;
    }
    HMENU m = BuildTrayMenu();
    if (!m)
        return;
    HWND main = MainHwnd() ? MainHwnd() : hwnd();
    SetForegroundWindow(main);
    int x = GetSystemMetrics(SM_CXSCREEN) - 50;
    int y = GetSystemMetrics(SM_CYSCREEN) - 50;
    TrackPopupMenu(m, TPM_RIGHTBUTTON, x, y, 0, main, nullptr);
    PostMessageA(hwnd(), WM_NULL, 0, 0);
    DestroyMenu(m);
}

// ---- menu bar for the frame ----

void InsertViewMenus(HMENU bar, int position) {
    HMENU edit = CreatePopupMenu();
    AppendMenuA(edit, MF_STRING, kCmdResetAnalysis, "&Reset Analysis");
    InsertMenuA(bar, UINT(position), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(edit),
                "&Edit");

    HMENU view = CreatePopupMenu();
    AppendItems(view, {{kCmdShowGrid, "Show G&rid\t Ctrl-G "},
                       {kCmdToggleConnect, "&Connect Time\t Ctrl-C"},
                       {kCmdToggleDownload, "&Download Time\t Ctrl-D"},
                       {kCmdToggleTime, "Time St&amp\t Ctrl-S"},
                       {kCmdToggleTitle, "&Title Column\t Ctrl-T"},
                       {kCmdToggleClient, "C&lient Time\t Ctrl-L"},
                       {kCmdToggleNetwork, "&Network Time\t Ctrl-N"},
                       {kCmdToggleServer, "Application Time\t Alt-S"},
                       {kCmdOnTop, "Always On To&p\t Ctrl-P"},
                       {0, nullptr},
                       {kCmdHelpTopics, "&Help Topics\t"},
                       {kCmdAuthors, "Tarnex Authors...\t"}});
    InsertMenuA(bar, UINT(position + 1), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(view),
                "&View");
}
