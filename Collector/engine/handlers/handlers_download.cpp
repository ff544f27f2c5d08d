// Downloads ("FTPing" rows) and the browser's stop and interrupt keys.

#include "agent_log.h"
#include "handler_row_text.h"
#include "handler_text.h"
#include "transaction_handlers.h"
#include "view_rules.h"

#include <cstring>

namespace qor {

namespace {

constexpr int kImageFtping = 3;
constexpr int kImageFtped = 4;
constexpr int kImageFtpCancelled = 6;
constexpr int kImageInterrupted = 5;
constexpr int kImageStopped = 8;
constexpr char kFtpUpdate[] = "FTPUPDATE=";

} // namespace

// The FTP row's download and total time from the store.
void CTransactionHandlers::FtpTimes(uint32_t pid, uint32_t tid) {
    const int row = c_.List->FindFtpRow(pid, tid);
    if (row < 0)
        return;
    c_.List->SetDownloadTime(row, c_.Store->GetDownloadTime({pid, tid, false}));
    c_.List->SetTotalTime(row, c_.Store->GetResponseTime({pid, tid, false}));
}

void CTransactionHandlers::OnFtpStart(const NotificationCopy& copy) {
    if (!c_.List || !c_.Shared)
        return;
    Note n = Take(copy);
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    const float index = c_.Services->PerformanceIndex();
    c_.List->SetStatusBarText(FieldText(n.b.StatusText).c_str());
    const std::string copyText = FieldText(n.b.CopyText);
    const std::string blockTitle = FieldText(n.b.Title);
    const std::string t = Cut(FieldText(n.b.Trans) + copyText, kTransMax);
    int row = c_.List->FindFtpRow(pid, tid);
    if (row < 0) {
        if (t.find(kFtpUpdate) != std::string::npos)
            return;
        const int browse = c_.Store->MAPCreateData(pid, tid, FTPING, index, false);
        if (n.b.ApplicationType == 2 && browse != 0)
            return;
        c_.List->FindCompletedRow(pid, tid, uint32_t(browse), 0);
        char key[32];
        FormatRowKey(pid, tid, key, sizeof key);
        row = c_.List->InsertNewRow(kStatusFtping);
        c_.List->SetStatusItem(row, kColStatus, kStatusFtping, kImageFtping);
        c_.List->SetItem(row, kColTransaction, t.c_str(), "OnFtpStart", __LINE__);
        c_.List->SetItem(row, kColTitle, blockTitle.c_str(), "OnFtpStart", __LINE__);
        c_.List->SetItem(row, kColKey, key, "OnFtpStart", __LINE__);
        c_.List->SetItem(row, kColTime, LocalTimeOfDay().c_str(), "OnFtpStart", __LINE__);
        c_.List->SetConnectTime(row, 0);
        c_.List->SetDownloadTime(row, 0);
        c_.List->SetTotalTime(row, 0);
        c_.List->SetBrowseTime(row, 0);
        c_.List->SetClientTime(row, uint32_t(-1));
        c_.List->SetNetworkTime(row, -1.0f);
        c_.List->SetServerTime(row, uint32_t(-1));
        c_.List->SetItem(row, kColBrowse, kNotAvailable, "OnFtpStart", __LINE__);
        c_.List->SetItem(row, kColInterest, kNotAvailable, "OnFtpStart", __LINE__);
        LogMsg(LOG_PATH, AREA_DATA_DOC, "%-28s pid=%d tid=%d nActiveSlot=%d Trans%s Title=%s",
               "OnFtpStart-Add", int(pid), int(tid), row, t.c_str(), blockTitle.c_str());
        return;
    }
    c_.List->SetStatusItem(row, kColStatus, kStatusFtping, kImageFtping);
    c_.List->SetItem(row, kColBrowse, kNotAvailable, "OnFtpStart", __LINE__);
    c_.List->SetItem(row, kColInterest, kNotAvailable, "OnFtpStart", __LINE__);
    c_.List->SetModuleName(row, FieldText(n.b.Exe, kExeMax).c_str());
    FtpTimes(pid, tid);
    std::string x = c_.List->GetItemText(row, kColTransaction);
    if (x.empty()) {
        x = copyText;
        c_.List->SetItem(row, kColTransaction, x.c_str(), "OnFtpStart", __LINE__);
    }
    std::string y = c_.List->GetItemText(row, kColTitle);
    if (y.empty()) {
        y = blockTitle;
        c_.List->SetItem(row, kColTitle, y.c_str(), "OnFtpStart", __LINE__);
    }
    if (t.compare(0, sizeof kFtpUpdate - 1, kFtpUpdate) != 0) {
        c_.List->SetItem(row, kColTransaction, t.c_str(), "OnFtpStart", __LINE__);
    } else {
        x = FtpUpdateText(t, y);
        c_.List->SetItem(row, kColTransaction, x.c_str(), "OnFtpStart", __LINE__);
    }
    c_.Store->SetTransactionTitle(pid, tid, x.c_str(), y.c_str(), false, "OnFtpStart", __LINE__);
    c_.Store->SetAppId({pid, tid, false}, uint32_t(n.b.ApplicationType));
    c_.Store->SetTransactionState(pid, tid, FTPING, false);
    LogMsg(LOG_PATH, AREA_DATA_DOC, "%-28s pid=%d tid=%d nActiveSlot=%d appid%d Trans%s Title=%s",
           "OnFtpStart-Update", int(pid), int(tid), row, int(n.b.ApplicationType), x.c_str(),
           y.c_str());
}

void CTransactionHandlers::FtpEnd(const Note& n, bool cancelled) {
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    const ApplicationEntry* app = App(n);
    const std::string appName = app ? FieldText(app->AppName, kApplNameMax) : std::string();
    const char* who = cancelled ? "OnFtpCancel" : "OnFtpDone";
    int row = c_.List->FindFtpRow(pid, tid);
    if (row < 0)
        return;
    FtpTimes(pid, tid);
    if (cancelled) {
        c_.Store->SetTransactionState(pid, tid, FTPCANCELLED, false);
        c_.List->SetStatusItem(row, kColStatus, "FTPCancelled", kImageFtpCancelled);
    } else {
        c_.List->SetStatusItem(row, kColStatus, "FTPed", kImageFtped);
        c_.Store->SetTransactionState(pid, tid, FTPED, false);
    }
    c_.Store->SetAppId({pid, tid, false}, uint32_t(n.b.ApplicationType));
    std::string x = c_.List->GetItemText(row, kColTransaction);
    if (x.empty())
        x = FieldText(n.b.CopyText);
    if (!cancelled) {
        std::string cleaned = DropProgress(x);
        if (cleaned != x) {
            x = cleaned;
            c_.List->SetItem(row, kColTransaction, x.c_str(), who, __LINE__);
        }
    }
    std::string y = c_.List->GetItemText(row, kColTitle);
    if (y.empty())
        y = FieldText(n.b.Title);
    c_.Store->SetTransactionTitle(pid, tid, x.c_str(), y.c_str(), false, who, __LINE__);
    if (!cancelled)
        c_.Store->SetBrowseTime({pid, tid, false}, 0);
    if (app) {
        const std::string exe = FieldText(n.b.Exe, kExeMax);
        if (c_.Store->SetApplNames(pid, tid, exe.c_str(), appName.c_str(), false))
            LogMsg(LOG_ERROR, AREA_ALWAYS, "%s() %d", who, __LINE__);
        c_.List->SetModuleName(row, exe.c_str());
    }
    c_.Store->ReleaseDataEntry({pid, tid, false});
    LogMsg(LOG_PATH, AREA_DATA_DOC, "%-28s pid=%d tid=%d %d nActiveSlot=%d Trans=%s Title=%s", who,
           int(pid), int(tid), __LINE__, row, x.c_str(), y.c_str());
}

void CTransactionHandlers::OnFtpDone(const NotificationCopy& copy) {
    if (!c_.List || !c_.Shared)
        return;
    FtpEnd(Take(copy), false);
}

void CTransactionHandlers::OnFtpCancel(const NotificationCopy& copy) {
    if (!c_.List || !c_.Shared)
        return;
    FtpEnd(Take(copy), true);
}

void CTransactionHandlers::OnKeyStop(const NotificationCopy& copy) {
    if (!c_.List || !c_.Shared)
        return;
    Note n = Take(copy);
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    const bool pidOnly = PidOnly(n);
    int row = c_.List->FindConnectingRow(pid, tid);
    if (row < 0)
        return;
    c_.List->SetDownloadTime(row, c_.Store->GetDownloadTime({pid, tid, pidOnly}));
    c_.List->SetTotalTime(row, c_.Store->GetResponseTime({pid, tid, pidOnly}));
    c_.Store->SetTransactionState(pid, tid, STOPPED, pidOnly);
    c_.List->SetStatusItem(row, kColStatus, kStatusStopped, kImageStopped);
    c_.Store->SetTransactionTitle(pid, tid, FieldText(n.b.Url).c_str(),
                                  FieldText(n.b.Title).c_str(), pidOnly, "OnKeyStop", __LINE__);
    c_.Store->ExcludeCheck({pid, tid, pidOnly});
    c_.Store->ProcessAliases({pid, tid, pidOnly});
    if (const ApplicationEntry* app = App(n)) {
        const std::string exe = FieldText(n.b.Exe, kExeMax);
        if (c_.Store->SetApplNames(pid, tid, exe.c_str(),
                                   FieldText(app->AppName, kApplNameMax).c_str(), pidOnly))
            LogMsg(LOG_ERROR, AREA_ALWAYS, "OnKeyStop() %d", __LINE__);
        c_.List->SetModuleName(row, exe.c_str());
    }
    c_.Store->SetTransactionState(pid, tid, STOPPED, pidOnly);
    c_.Store->ProcessAliases({pid, tid, pidOnly});
}

void CTransactionHandlers::OnKeyInterrupt(int variant, const NotificationCopy& copy) {
    if (!c_.List || !c_.Shared)
        return;
    Note n = Take(copy);
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    const bool pidOnly = PidOnly(n);
    int row = c_.List->FindConnectingRow(pid, tid);
    if (row < 0)
        return;
    if (variant == 1) {
        const std::string s = FieldText(n.b.StatusText);
        if (s.compare(0, 7, "http://") != 0 && s.compare(0, 8, "https://") != 0 &&
            s.compare(0, 11, "Shortcut to") != 0)
            return;
    }
    c_.Store->SetTransactionTitle(pid, tid, FieldText(n.b.Url).c_str(),
                                  FieldText(n.b.Title).c_str(), pidOnly, "OnKeyInterrupt",
                                  __LINE__);
    if (c_.Settings->EnableIe5Support && n.b.ApplicationType == 2) {
        c_.Store->ExcludeCheck({pid, tid, pidOnly});
        c_.Store->ProcessAliases({pid, tid, pidOnly});
        c_.List->SetStatusItem(row, kColStatus, kStatusCompleted, kImageCompleted);
        c_.Store->SetTransactionState(pid, tid, COMPLETED, pidOnly);
    } else {
        c_.List->SetDownloadTime(row, c_.Store->GetDownloadTime({pid, tid, pidOnly}));
        c_.List->SetTotalTime(row, c_.Store->GetResponseTime({pid, tid, pidOnly}));
        c_.List->SetStatusItem(row, kColStatus, kStatusInterrupted, kImageInterrupted);
        c_.Store->SetTransactionState(pid, tid, INTERRUPTED, pidOnly);
        c_.Store->ExcludeCheck({pid, tid, pidOnly});
        c_.Store->ProcessAliases({pid, tid, pidOnly});
    }
    if (const ApplicationEntry* app = App(n)) {
        const std::string exe = FieldText(n.b.Exe, kExeMax);
        if (c_.Store->SetApplNames(pid, tid, exe.c_str(),
                                   FieldText(app->AppName, kApplNameMax).c_str(), pidOnly))
            LogMsg(LOG_ERROR, AREA_ALWAYS, "OnKeyInterrupt() %d", __LINE__);
        c_.List->SetModuleName(row, exe.c_str());
    }
}

} // namespace qor
