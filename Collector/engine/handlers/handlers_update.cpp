// Updates, the update time-out, window titles, matched status texts and the
// segmentation status line.

#include <cstring>

#include "agent_log.h"
#include "behavior_manager.h"
#include "handler_text.h"
#include "transaction_handlers.h"
#include "view_rules.h"

namespace qor {

bool CTransactionHandlers::UpdateTimedOut(Note& n, bool pidOnly, const char* label,
                                          const std::string& toTitle) {
    const ApplicationEntry* app = App(n);
    const uint32_t timeout = app ? uint32_t(app->Timeout) : 0;
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    if (timeout > 0) {
        const uint32_t last = c_.Store->GetLastUpdateTick({pid, tid, pidOnly});
        const uint32_t gap = c_.Clock->Tick() - last;
        if (last != 0 && last != 0xFFFFFFFFu && gap > timeout) {
            if (!toTitle.empty())
                SetToTitle(n, pidOnly, toTitle, "OnCustomUpdate()", __LINE__);
            Complete(label, n);
            LogMsg(LOG_PATH, AREA_DATA_DOC,
                   "OnCustomUpdate() Pid=%d Tid=%d iPidFlag=%d Interval=%d TOValue=%d TIMEOUT",
                   int(pid), int(tid), int(pidOnly), int(gap), int(timeout));
            return true;
        }
    }
    c_.Store->SetLastUpdateTick({pid, tid, pidOnly});
    return false;
}

void CTransactionHandlers::OnCustomUpdate(const NotificationCopy& copy) {
    Note n = Take(copy);
    Update(n);
}

// One update as read before anything changes: the texts, the application and the row.
struct CTransactionHandlers::UpdateEvent {
    std::string title, trans, exe, appName;
    ApplicationEntry* app = nullptr;
    bool pidOnly = false;
    bool custom = false;
    bool apiFlag = false;
    uint32_t server = 0;
    int32_t urlControl = 0;
    int row = -1;
};

// False when the update changes nothing: an invalid entry, a time-out, no active row
// (after a pending start) or a transaction no longer active.
bool CTransactionHandlers::ReadUpdate(Note& n, UpdateEvent& e) {
    e.title = FieldText(n.b.Title, kTitleMax);
    e.trans = FieldText(n.b.Trans, kTransMax);
    e.app = App(n);
    e.pidOnly = PidOnly(n);
    const ApplicationEntry* app = e.app;
    const int32_t type = n.b.ApplicationType;
    const std::string fromTitle = app ? FieldText(app->FromTitle) : std::string();
    const std::string moduleUrlText = FieldText(Texts(n).ModuleUrl);
    const bool invalid = uint32_t(type) <= 2;
    LogMsg(invalid ? 1 : 2, invalid ? 255 : 1,
           "OnCustomUpdate() pid=%d tid=%d Trans=%s Title=%s FromTitle=%s Url=%s %s %s",
           int(n.b.Pid), int(n.b.Tid), FieldText(n.b.Trans).c_str(), e.title.c_str(),
           fromTitle.c_str(), moduleUrlText.c_str(), FieldText(n.b.Exe).c_str(),
           invalid ? "Invalid entry, skipped" : "Valid entry, processed");
    if (invalid)
        return false;
    e.exe = FieldText(n.b.Exe, kExeMax);
    e.appName = app ? FieldText(app->AppName, kApplNameMax) : std::string();

    if (UpdateTimedOut(n, e.pidOnly, "OnCustomUpdate(TO)", e.trans))
        return false;

    e.row = FindActive(n.b.Pid, n.b.Tid, e.pidOnly);
    if (e.row < 0) {
        if (!c_.Store->CheckPendingStart(n.b))
            return false;
        n.entry = ValidEntryIndex(n.b.EntryIndex, c_.Shared->ApplicationCount);
        e.app = App(n);
        e.pidOnly = PidOnly(n);
        ActivateNormal("OnCustomUpdate", n);
        LogMsg(LOG_INFO, AREA_ALWAYS,
               "OnCustomUpdate() pid=%d tid=%d iPidFlag=%d Update for pending start forced "
               "Complete and Activate!",
               int(n.b.Pid), int(n.b.Tid), int(e.pidOnly));
        e.row = FindActive(n.b.Pid, n.b.Tid, e.pidOnly);
        if (e.row < 0)
            return false;
    }
    if (c_.Store->GetTransactionState({n.b.Pid, n.b.Tid, e.pidOnly}) != ACTIVE)
        return false;
    if (!e.trans.empty())
        SetToTitle(n, e.pidOnly, e.trans, "OnCustomUpdate()", __LINE__);
    e.custom = e.app && e.app->CustomMethod != 0;
    e.apiFlag = e.app && e.app->ApiActive == 1;
    e.server = e.app ? e.app->ServerAddress : 0;
    e.urlControl = e.app ? e.app->UrlControlId : 0;
    return true;
}

// The row's times as socket data or the HTTP connection leave them.
void CTransactionHandlers::UpdateTimes(const Note& n, const UpdateEvent& e) {
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    const bool pidOnly = e.pidOnly;
    const int row = e.row;
    auto httpTimes = [&] {
        const uint32_t connect = c_.Store->GetConnectTimeValue({pid, tid, pidOnly});
        const uint32_t download = c_.Store->CalculateHttpDownloadTime({pid, tid, pidOnly});
        c_.List->SetConnectTime(row, connect);
        c_.List->SetDownloadTime(row, download);
        c_.List->SetTotalTime(row, connect + download);
    };
    if (e.server != 0 && c_.Settings->EnableResponseTime) {
        const uint32_t client = c_.Store->GetClientTime({pid, tid, pidOnly});
        const float network = c_.Store->GetNetworkTime({pid, tid, pidOnly});
        const uint32_t download = c_.Store->GetDownloadTime({pid, tid, pidOnly});
        c_.List->SetDownloadTime(row, download);
        c_.Store->UpdateSdsElapsed({pid, tid, pidOnly});
        if (!e.custom) {
            c_.List->SetClientTime(row, client);
            c_.List->SetNetworkTime(row, network);
            c_.Store->SetClientNetworkTime({pid, tid, pidOnly}, client, network);
            LogMsg(LOG_INFO, AREA_SDS_API,
                   "OnCustomUpdate() %s ClientTime %d DownloadTime %d NetWorkTime=%f", "Logged",
                   int(client), int(download), double(network));
            c_.List->SetDownloadTime(row, download);
            c_.List->SetTotalTime(row, download);
        } else {
            httpTimes();
        }
        return;
    }
    const uint32_t download = c_.Store->GetDownloadTime({pid, tid, pidOnly});
    c_.List->SetDownloadTime(row, download);
    if (!e.custom) {
        c_.List->SetClientTime(row, 0);
        c_.List->SetNetworkTime(row, 0.0f);
        c_.List->SetServerTime(row, 0);
        c_.Store->SetServerTime({pid, tid, pidOnly}, 0);
        c_.List->SetTotalTime(row, download);
    } else {
        httpTimes();
    }
    if (e.server == 0)
        ShowSegmentationStatus(pid, tid, pidOnly, 0);
}

// A hooked application without a URL control: the Transaction column names the server.
void CTransactionHandlers::UpdateServerTitle(const Note& n, const UpdateEvent& e,
                                             const std::string& trans) {
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    std::string apiName;
    if (!c_.Store->GetApiTransactionName({pid, tid, e.pidOnly}, apiName))
        apiName.clear();
    std::string server_name =
        e.server != 0 ? c_.Services->ServerName(e.server, c_.Settings->ResolveServerNames)
                      : std::string("N/A");
    const std::string title = ServerTitle(server_name, apiName, kTitleMax);
    if (!e.apiFlag) {
        c_.List->SetItem(e.row, kColTransaction, title.c_str(), "OnCustomUpdate", __LINE__);
        if (e.app)
            WriteShared("OnCustomUpdate", [&] { CopyBounded(e.app->ModuleUrl, title.c_str()); });
        c_.Store->SetTransactionTitle(pid, tid, trans.c_str(), title.c_str(), e.pidOnly,
                                      "OnCustomUpdate", __LINE__);
    } else {
        c_.Store->SetTransactionTitle(pid, tid, trans.c_str(), "", e.pidOnly, "OnCustomUpdate",
                                      __LINE__);
    }
}

// A custom application or one with a URL control: the module URL, once, as Transaction.
void CTransactionHandlers::UpdateModuleTitle(const Note& n, const UpdateEvent& e,
                                             const std::string& trans,
                                             const std::string& moduleUrl) {
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    const bool pidOnly = e.pidOnly;
    c_.Store->SetTransactionTitle(pid, tid, trans.c_str(), "", pidOnly, "OnCustomUpdate", __LINE__);
    const std::string title = Cut(moduleUrl, kTransMax);
    if (!c_.Store->GetHttpUrlFlag({pid, tid, pidOnly}) && !title.empty() &&
        !BeginsNotAvailable(title)) {
        c_.Store->SetTransactionTitle(pid, tid, "", title.c_str(), pidOnly, "OnCustomUpdate",
                                      __LINE__);
        c_.List->SetItem(e.row, kColTransaction, title.c_str(), "OnCustomUpdate", __LINE__);
        c_.Store->SetHttpUrlFlag({pid, tid, pidOnly}, true);
    } else if (!title.empty()) {
        LogMsg(LOG_INFO, AREA_ALWAYS, "OnCustomUpdate #%d CurrentTitle=%s Lost=%s", __LINE__,
               c_.List->GetItemText(e.row, kColTransaction).c_str(), title.c_str());
    }
    c_.Store->SetTransactionTitle(pid, tid, trans.c_str(), "", pidOnly, "OnCustomUpdate", __LINE__);
    c_.List->SetItem(e.row, kColTitle, trans.c_str(), "OnCustomUpdate", __LINE__);
}

void CTransactionHandlers::Update(Note& n) {
    if (!c_.List || !c_.Shared)
        return;
    UpdateEvent e;
    if (!ReadUpdate(n, e))
        return;
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    const bool pidOnly = e.pidOnly;
    if (!e.apiFlag)
        UpdateTimes(n, e);
    SapIdentity(n, pidOnly);

    const std::string moduleUrl = FieldText(Texts(n).ModuleUrl);
    SetToTitle(n, pidOnly, e.trans, "OnCustomUpdate()", __LINE__);
    std::string trans = TitleText(n, pidOnly);
    trans = AppendStatusText(trans, c_.Store->GetStatusText({pid, tid, pidOnly}));
    if (!trans.empty())
        c_.List->SetItem(e.row, kColTitle, trans.c_str(), "OnCustomUpdate", __LINE__);

    if (!e.custom && e.urlControl == 0)
        UpdateServerTitle(n, e, trans);
    else
        UpdateModuleTitle(n, e, trans, moduleUrl);

    c_.Store->SetApplIndex({pid, tid, pidOnly}, n.entry);
    if (e.app) {
        if (c_.Store->SetApplNames(pid, tid, e.exe.c_str(), e.appName.c_str(), pidOnly))
            LogMsg(LOG_INFO, AREA_ALWAYS,
                   "OnCustomUpdate() pid=%d tid=%d AppIndex=%d ModName=%s line=%d", int(pid),
                   int(tid), n.entry, e.exe.c_str(), __LINE__);
        c_.List->SetModuleName(e.row, e.exe.c_str());
    }
    if (!e.apiFlag && !e.custom)
        c_.Store->StampActivity({pid, tid, pidOnly});
}

void CTransactionHandlers::UpdateWindowTitle(const NotificationCopy& copy) {
    if (!c_.List || !c_.Shared)
        return;
    Note n = Take(copy);
    const std::string text = FieldText(n.b.Trans, 511);
    const bool pidOnly = PidOnly(n);
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    int row = FindActive(pid, tid, pidOnly);
    LogMsg(LOG_PATH, AREA_ALWAYS,
           "UpdateWindowTitle() pid=%d tid=%d iPidFlag=%d nActiveSlot=%d Title=%s", int(pid),
           int(tid), int(pidOnly), row, text.c_str());
    if (row < 0) {
        c_.Store->CreatePendingSlot(n.b);
        return;
    }
    const ApplicationEntry* app = App(n);
    const std::string from = app ? FieldText(app->FromTitle) : std::string();
    if (text != from)
        SetToTitle(n, pidOnly, text, "UpdateWindowTitle()", __LINE__);
    c_.Store->SetFromTitle(pid, tid, from.c_str(), pidOnly);
    std::string title = TitleText(n, pidOnly);
    c_.Store->SetTransactionTitle(pid, tid, title.c_str(), "", pidOnly, "UpdateWindowTitle",
                                  __LINE__);
    c_.List->SetItem(row, kColTitle, title.c_str(), "UpdateWindowTitle", __LINE__);
    LogMsg(LOG_PATH, AREA_ALWAYS,
           "UpdateWindowTitle() pid=%d tid=%d iPidFlag=%d nActiveSlot=%d Title=%s", int(pid),
           int(tid), int(pidOnly), row, title.c_str());
}

std::string CTransactionHandlers::OnApplStatusText(const NotificationCopy& copy) {
    if (!c_.List || !c_.Shared)
        return {};
    Note n = Take(copy);
    ApplicationEntry* app = App(n);
    if (!app)
        return {};
    const std::string text = FieldText(Texts(n).MatchedStatusText, kTitleMax);
    // Taken: cleared unless a writer has put a newer one there meanwhile.
    WriteShared("OnApplStatusText", [&] {
        if (std::strncmp(app->MatchedStatusText, Texts(n).MatchedStatusText,
                         sizeof app->MatchedStatusText) == 0)
            app->MatchedStatusText[0] = '\0';
    });
    const int32_t kind = Texts(n).MatchedStatusKind;
    if (kind == STATUS_KIND_START)
        ActivateNormal("OnApplStatusText", n);
    const bool pidOnly = PidOnly(n);
    if (FindActive(n.b.Pid, n.b.Tid, pidOnly) >= 0)
        c_.Store->SetStatusText({n.b.Pid, n.b.Tid, pidOnly}, text.c_str());
    if (kind == STATUS_KIND_UPDATE) {
        Update(n);
    } else if (kind == STATUS_KIND_END_UPDATE_TIME) {
        Update(n);
        Complete("OnApplStatusText", n);
    }
    return text;
}

void CTransactionHandlers::ShowSegmentationStatus(uint32_t pid, uint32_t tid, bool pidOnly,
                                                  int code) {
    if (!c_.Settings->DisplayDebugSegmentation || !c_.List)
        return;
    std::string text;
    if (code == 0)
        text = "No network events detected";
    else if (code == 1)
        text = c_.Store->GetNetworkSummary({pid, tid, pidOnly}) + " * ";
    else
        text = c_.Store->GetNetworkSummary({pid, tid, pidOnly});
    c_.List->SetStatusBarText(Cut(text, 79).c_str());
}

} // namespace qor
