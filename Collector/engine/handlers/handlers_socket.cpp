// Socket connects and receives of the Collector's own socket-data client, URLs seen in
// socket data and changes of an application's URL control.

#include "agent_log.h"
#include "behavior_manager.h"
#include "handler_text.h"
#include "transaction_handlers.h"
#include "view_rules.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qor {
namespace {

bool StartsWithNa(const std::string& s) {
    return s.size() >= 3 && std::tolower(uint8_t(s[0])) == 'n' && s[1] == '/' &&
           std::tolower(uint8_t(s[2])) == 'a';
}

} // namespace

uint32_t CTransactionHandlers::HttpTimeout(const Note& n) const {
    if (!App(n) || !c_.Behaviour)
        return 0;
    return c_.Behaviour->GetHttpTimeout(n.entry);
}

bool CTransactionHandlers::HttpTimedOut(Note& n, bool pidOnly, const char* storeLabel,
                                        const char* completeLabel, const char* logForm) {
    const ApplicationEntry* app = App(n);
    if (!app || app->CustomMethod == 0)
        return false;
    const uint32_t timeout = HttpTimeout(n);
    if (!c_.Store->AddAndCheckTime(n.b.Pid, 0, 1, timeout, 0, storeLabel))
        return false;
    Complete(completeLabel, n);
    LogMsg(LOG_INFO, AREA_ALWAYS, logForm, int(n.b.Pid), int(n.b.Tid), int(pidOnly), int(timeout));
    return true;
}

void CTransactionHandlers::OnConnectNode(const NotificationCopy& copy) {
    if (!c_.Shared)
        return;
    Note n = Take(copy);
    const ApplicationEntry* app = App(n);
    LogMsg(LOG_PATH, AREA_DATA_DOC,
           "OnConnectNode() pid=%d tid=%d Index=%d Appid=%d SDSStatuc=%d chUrl(res)=%s "
           "chUrl(mod)=%s",
           int(n.b.Pid), int(n.b.Tid), int(n.b.EntryIndex), int(n.b.ApplicationType),
           app ? int(app->SdsStatus) : 0, FieldText(n.b.Url).c_str(),
           app ? FieldText(Texts(n).ModuleUrl).c_str() : "");
    if (!c_.Store->CheckPendingStart(n.b))
        return;
    n.entry = ValidEntryIndex(n.b.EntryIndex, c_.Shared->ApplicationCount);
    ActivateNormal("OnConnectNode", n);
}

void CTransactionHandlers::UpdateElapsedTime(const NotificationCopy& copy) {
    Note n = Take(copy);
    ElapsedTime(n);
}

void CTransactionHandlers::ElapsedTime(Note& n) {
    if (!c_.List || !c_.Shared)
        return;
    bool pidOnly = PidOnly(n);
    if (UpdateTimedOut(n, pidOnly, "UpdateElapsedTime(TO)", std::string()))
        return;
    if (HttpTimedOut(n, pidOnly, "OnCustomUpdate", "OnCustomUpdate(HttpTO)",
                     "OnCustomUpdate() Pid=%d Tid=%d iPidFlag=%d HttpTOValue=%d TIMEOUT"))
        return;
    const int row = c_.List->FindActiveRowByPid(n.b.Pid);
    if (row < 0) {
        if (c_.Store->CheckPendingStart(n.b)) {
            n.entry = ValidEntryIndex(n.b.EntryIndex, c_.Shared->ApplicationCount);
            pidOnly = PidOnly(n);
            ActivateNormal("UpdateElapsedTime", n);
            LogMsg(LOG_INFO, AREA_ALWAYS,
                   "UpdateElapsedTime() pid=%d tid=%d iPidFlag=%d Update for pending start "
                   "forced Complete and Activate!",
                   int(n.b.Pid), int(n.b.Tid), int(pidOnly));
        }
        return;
    }
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    c_.Store->ExtendHttpConnectTime({pid, tid, pidOnly});
    const uint32_t connect = c_.Store->GetConnectTimeValue({pid, tid, pidOnly});
    const uint32_t download = c_.Store->CalculateHttpDownloadTime({pid, tid, pidOnly});
    c_.List->SetConnectTime(row, connect);
    c_.List->SetDownloadTime(row, download);
    c_.List->SetTotalTime(row, connect + download);
    c_.Store->StampActivity({pid, tid, pidOnly});
}

void CTransactionHandlers::OnHttpUrl(const NotificationCopy& copy) {
    if (!c_.List || !c_.Shared)
        return;
    Note n = Take(copy);
    const bool pidOnly = PidOnly(n);
    const int row = c_.List->FindActiveRowByPid(n.b.Pid);
    if (row < 0)
        return;
    const std::string url = FieldText(n.b.Title, kTitleMax);
    if (!c_.Store->GetHttpUrlFlag({n.b.Pid, n.b.Tid, pidOnly}) && !url.empty() &&
        !StartsWithNa(url)) {
        c_.Store->SetTransactionTitle(n.b.Pid, n.b.Tid, "", url.c_str(), pidOnly, "OnHttpUrl",
                                      __LINE__);
        c_.List->SetItem(row, kColTransaction, url.c_str(), "OnHttpUrl", __LINE__);
        c_.Store->SetHttpUrlFlag({n.b.Pid, n.b.Tid, pidOnly}, true);
    }
    ElapsedTime(n);
}

void CTransactionHandlers::OnWindowUrl(const NotificationCopy& copy) {
    if (!c_.List || !c_.Shared)
        return;
    Note n = Take(copy);
    ApplicationEntry* app = App(n);
    bool pidOnly = PidOnly(n);
    const int row = c_.List->FindActiveRowByPid(n.b.Pid);
    LogMsg(LOG_INFO, AREA_DATA_DOC,
           "OnWindowUrl(Entry) pid=%d tid=%d PIDONLY=%s nActiveSlot=%d pRespURL=%s ModuleURL=%s",
           int(n.b.Pid), int(n.b.Tid), pidOnly ? "YES" : "NO", row, FieldText(n.b.Url).c_str(),
           app ? FieldText(Texts(n).ModuleUrl).c_str() : "");
    if (row < 0) {
        if (!c_.Store->CheckPendingStart(n.b))
            return;
        if (firstWindowUrl_) {
            firstWindowUrl_ = false;
            n.entry = ValidEntryIndex(n.b.EntryIndex, c_.Shared->ApplicationCount);
            pidOnly = PidOnly(n);
            ActivateNormal("OnWindowUrl", n);
            LogMsg(LOG_INFO, AREA_ALWAYS,
                   "OnWindowUrl() Pid=%d Tid=%d iPidFlag=%d Activate transaction", int(n.b.Pid),
                   int(n.b.Tid), int(pidOnly));
        } else {
            c_.Store->CreatePendingSlot(n.b);
        }
        return;
    }
    if (UpdateTimedOut(n, pidOnly, "OnWindowUrl(TO)", std::string()))
        return;
    if (HttpTimedOut(n, pidOnly, "OnWindowUrl", "OnWindowUrl(HttpTO)",
                     "OnWindowUrl() Pid=%d Tid=%d iPidFlag=%d HttpTOValue=%d TIMEOUT"))
        return;
    if (!app || Texts(n).ModuleUrl[0] == '\0')
        return;
    const std::string column = c_.List->GetItemText(row, kColTransaction);
    const std::string url = FieldText(Texts(n).ModuleUrl, kTitleMax);
    // Taken: cleared unless a writer has put a newer one there meanwhile.
    WriteShared("OnWindowUrl", [&] {
        if (std::strncmp(app->ModuleUrl, Texts(n).ModuleUrl, sizeof app->ModuleUrl) == 0)
            std::memset(app->ModuleUrl, 0, sizeof app->ModuleUrl);
    });
    if (app->UrlControlId == 0)
        return;
    if (!column.empty() && column.find("N/A") == std::string::npos)
        return;
    if (url.empty() || url.find("N/A") != std::string::npos)
        return;
    c_.Store->SetTransactionTitle(n.b.Pid, n.b.Tid, url.c_str(), "", pidOnly, "OnWindowUrl",
                                  __LINE__);
    std::memset(n.b.Url, 0, sizeof n.b.Url);
    std::memcpy(n.b.Url, url.data(), std::min(url.size(), sizeof n.b.Url - 1));
    c_.List->SetItem(row, kColTransaction, url.c_str(), "OnWindowUrl", __LINE__);
    if (app->CustomMethod != 0)
        c_.Store->SetHttpUrlFlag({n.b.Pid, n.b.Tid, pidOnly}, true);
}

} // namespace qor
