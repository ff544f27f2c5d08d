// The Collector's transaction list: one row per transaction, newest on top. The handlers
// of the transaction state machine find rows by key and status and write their cells
// through this view; its one-second timer marks browser pages that failed to load, fills
// the identity panes of the status bar and keeps the list at its display limit.
#pragma once

#include "list_view.h"
#include "profile.h"
#include "transaction_list.h"
#include "view.h"
#include "view_rules.h"

#include "handle.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <windows.h>
#include <commctrl.h>

class CNetInfo;
namespace qfw {
class FrameWindow;
}

// What the view needs from the document and the application. The document implements it.
class AgentViewHost {
public:
    virtual ~AgentViewHost() = default;
    virtual qfw::FrameWindow* MainFrame() = 0;
    virtual const qfw::Profile& Profile() = 0;
    virtual CNetInfo* NetInfo() = 0;
    virtual bool CitrixEdition() = 0;
    // The document's normal-mode flag: Preferences is offered greyed while it is 1.
    virtual bool NormalModeFlag() = 0;
    // 0 HIDDEN, 1 NORMAL, 2 ADMIN, 3 DEBUG.
    virtual int RunningMode() = 0;
    virtual int32_t MaxDisplayLines() = 0; // settings word 3
    virtual int32_t TaskbarIcon() = 0;     // settings word 8

    // Store operations behind the failed-page and FTP rows (key without the pid-only flag).
    virtual uint32_t GetDownloadTime(uint32_t pid, uint32_t tid) = 0;
    virtual uint32_t GetResponseTime(uint32_t pid, uint32_t tid) = 0;
    virtual void SetTransactionState(uint32_t pid, uint32_t tid, int32_t state) = 0;
    virtual void ExcludeCheck(uint32_t pid, uint32_t tid) = 0;
    virtual void ProcessAliases(uint32_t pid, uint32_t tid) = 0;

    // The Authors dialog; nothing until the dialogs exist.
    virtual void ShowAuthors() {}
};

inline constexpr UINT kViewTimerId = 1105;
inline constexpr UINT kViewTimerMs = 1000;
inline constexpr UINT kTrayCallbackMessage = WM_USER + 1;
// Carries an IdentityTexts* from the identity thread to the view (freed by the view).
inline constexpr UINT kIdentityReadyMessage = WM_APP + 1;
inline constexpr int kStatusImageBitmap = 131;
inline constexpr int32_t kTaskbarIconBeep = 1008;
inline constexpr int32_t kStateConnectFailed = 12;

struct IdentityTexts {
    char hostName[260];
    char networkName[260];
    char ipAddress[260];
    char logonName[260];
};

class CAgentView : public qfw::View, public qor::CellList {
public:
    explicit CAgentView(AgentViewHost& host);
    ~CAgentView() override;

    // Adds the report, always-show-selection and no-sort-header styles to the list.
    static DWORD PreCreateListStyles(DWORD styles);
    bool Create(HWND frame, UINT id) override;
    void OnInitialUpdate();
    HWND ListHwnd() const { return list_.hwnd(); }

    // Rows and cells beyond the transaction list's.
    void DeleteRow(int row);
    // The FTP row's and a failed page's times and states, from the host's store.
    void UpdateFtpTimes(uint32_t pid, uint32_t tid);
    void MarkFailed(uint32_t pid, uint32_t tid);

    // Profile and menus.
    void LoadColumnSettings();
    void SaveColumnSettings();
    void UpdatePreferencesMenu();
    int ColumnWidth(int column) const;
    bool Grid() const { return grid_ != 0; }
    bool OnTop() const { return onTop_ != 0; }
    bool PreferencesEnabled() const { return preferencesEnabled_ != 0; }
    int32_t DisplayLimit() const { return displayLimit_; }
    // The popups of the list (right click) and of the tray icon; the caller destroys them.
    HMENU BuildContextMenu() const;
    HMENU BuildTrayMenu() const;

    // The identity thread, started once at the initial update (not for the Citrix edition).
    bool StartIPInfoThread();
    // Waits for the identity thread; the document calls it before it deletes CNetInfo.
    void EndIdentityThread();

    // TransactionRows: the identity texts.
    const char* HostName() override { return hostName_; }
    const char* NetworkName() override { return networkName_; }
    const char* IpAddress() override { return ipAddress_; }
    const char* LogonName() override { return logonName_; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // CellList: the list control's cells and the frame's status bar.
    int InsertCellRow(const char* text, int image) override;
    void SetCellImage(int row, int column, const char* text, int image) override;
    void SetCellText(int row, int column, const char* text) override;
    std::string CellText(int row, int column) const override;
    int CellRowCount() const override;
    void ShowStatusText(const char* text) override;

private:
    int OnCreate();
    void OnDestroy();
    void OnTimer();
    void OnCommand(UINT id);
    void OnContextMenu(POINT pt);
    void OnTrayCallback(LPARAM event);
    void ToggleColumn(uint32_t command);
    void ToggleGrid();
    void ToggleOnTop();
    void ShowHelp();
    void TakeIdentity(const IdentityTexts& t);
    void SetColumnWidth(int column, int width);
    void CheckMenu(UINT id, bool checked);
    bool MenuChecked(UINT id, bool fallback) const;
    HWND MainHwnd() const;
    void CheckLostBrowsers();
    static DWORD IdentityThread(void* param);

    AgentViewHost& host_;
    qfw::ListView list_;
    qfw::FrameWindow* mainFrame_ = nullptr;
    UINT_PTR timer_ = 0;
    HIMAGELIST images_ = nullptr;
    char hostName_[260] = "";
    char networkName_[260] = "";
    char ipAddress_[260] = "";
    char logonName_[260] = "";
    int32_t taskbarIconStyle_ = 0;
    int32_t displayLimit_ = 10;
    int storedWidths_[qor::kViewColumns];
    int grid_ = 1;
    int onTop_ = 0;
    int preferencesEnabled_ = 1;
    qfw::UniqueHandle identityThread_;
};

// Inserts the Edit and View popups with the view's commands and their key texts into a
// frame's menu bar at position. The accelerators live in the frame's resources.
void InsertViewMenus(HMENU bar, int position);
