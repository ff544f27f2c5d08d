// Activation, completion, restart of short transactions and complete-all.

#include "agent_log.h"
#include "behavior_manager.h"
#include "handler_row_text.h"
#include "handler_text.h"
#include "transaction_handlers.h"
#include "view_rules.h"

#include <cstdio>
#include <cstring>

namespace qor {

namespace {

bool IsSapType(int32_t type) {
    return type == 3 || type == 7;
}

const char* NotAvailableIfEmpty(const std::string& s) {
    return s.empty() ? "N/A" : s.c_str();
}

} // namespace

CTransactionHandlers::Note CTransactionHandlers::Take(const NotificationCopy& n) const {
    Note note;
    note.code = n.code;
    note.b = n.block;
    note.entry = n.entry;
    note.t = n.texts;
    note.textsEntry = n.entry;
    return note;
}

ApplicationEntry* CTransactionHandlers::App(const Note& n) const {
    if (!c_.Shared || n.entry < 0 || n.entry >= int32_t(kMaxApplications))
        return nullptr;
    return &c_.Shared->Applications[n.entry];
}

const EntryTexts& CTransactionHandlers::Texts(const Note& n) const {
    if (n.entry == n.textsEntry)
        return n.t;
    // A pending start gave the note another entry: that record's texts as they stand.
    live_ = EntryTexts{};
    if (const ApplicationEntry* app = App(n))
        CopyEntryTexts(*app, live_);
    return live_;
}

void CTransactionHandlers::WriteShared(const char* who, const std::function<void()>& write) {
    if (c_.Services && !c_.Services->LockShared()) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "%s: shared block busy, application record not updated",
               who);
        return;
    }
    write();
    if (c_.Services)
        c_.Services->UnlockShared();
}

bool CTransactionHandlers::PidOnly(const Note& n) const {
    const ApplicationEntry* app = App(n);
    return app && app->UsePidOnly == 1;
}

int CTransactionHandlers::FindActive(uint32_t pid, uint32_t tid, bool pidOnly) {
    return pidOnly ? c_.List->FindActiveRowByPid(pid) : c_.List->FindActiveRow(pid, tid);
}

std::string CTransactionHandlers::TitleText(const Note& n, bool pidOnly) {
    if (c_.Settings->TitleStyle == kTitleLevelStyle && c_.Behaviour) {
        std::string last = FieldText(Texts(n).LastTitle, kTransMax);
        return Cut(c_.Behaviour->ApplyTitleLevel(n.entry, last), kTransMax);
    }
    return Cut(c_.Store->GetTransactionTitle({n.b.Pid, n.b.Tid, pidOnly}), kTransMax);
}

void CTransactionHandlers::SetToTitle(const Note& n, bool pidOnly, const std::string& text,
                                      const char* who, int line) {
    c_.Store->SetToTitle(n.b.Pid, n.b.Tid, text.c_str(), pidOnly);
    LogMsg(LOG_INFO, AREA_ALWAYS, "%s SetToTitle=%s Line=%d", who, text.c_str(), line);
}

void CTransactionHandlers::ReportToArm(const Note& n, bool pidOnly, const std::string& appName) {
    // Only an application of the class table has a transaction class to report through.
    if (n.entry < 0 || n.entry >= ARM_CLASS_COUNT)
        return;
    c_.Store->ReportToArm({n.b.Pid, n.b.Tid, pidOnly}, n.entry, appName.c_str(),
                          n.b.ApplicationType);
}

// ---- activation ----------------------------------------------------------------------------

void CTransactionHandlers::OnCustomActivate(const NotificationCopy& copy) {
    if (!c_.Shared || !c_.List)
        return;
    Note n = Take(copy);
    ApplicationEntry* app = App(n);
    if (!app)
        return;
    if (app->CustomMethod == 0) {
        ActivateNormal("OnCustomActivate", n);
        return;
    }
    LogMsg(LOG_INFO, AREA_ALWAYS, "OnCustomActivate() pid=%d tid=%d msg=0x%04X", int(n.b.Pid),
           int(n.b.Tid), unsigned(n.code));
    int row = c_.List->FindActiveRowByPid(n.b.Pid);
    if (row >= 0)
        Complete("OnCustomActivate()", n);
    LogMsg(LOG_INFO, AREA_ALWAYS, "OnCustomActivate() Pid=%d Tid=%d nActiveSlot=%d PendingStartSet",
           int(n.b.Pid), int(n.b.Tid), row);
    c_.Store->CreatePendingSlot(n.b);
}

void CTransactionHandlers::OnCustomActivateNormal(const char* label, const NotificationCopy& copy) {
    Note n = Take(copy);
    ActivateNormal(label, n);
}

void CTransactionHandlers::ActivateNormal(const char* label, Note& n) {
    if (!c_.Shared || !c_.List)
        return;
    std::string title = FieldText(n.b.Title, kTitleMax);
    std::string trans = FieldText(n.b.Trans, kTransMax);
    std::string exe = FieldText(n.b.Exe, kExeMax);
    ApplicationEntry* app = App(n);
    if (!app) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "OnCustomActivateNormal() pid=%d tid=%d Trans=%s Title=%s Module=%s ERROR:%s",
               int(n.b.Pid), int(n.b.Tid), trans.c_str(), title.c_str(), exe.c_str(),
               "Unknown application, invalid entry!");
        return;
    }
    const std::string appName = FieldText(app->AppName, kApplNameMax);
    const bool pidOnly = app->UsePidOnly == 1;
    std::string last = FieldText(Texts(n).LastTitle, kTransMax);
    const int32_t type = n.b.ApplicationType;
    LogMsg(LOG_PATH, AREA_DATA_DOC,
           "OnCustomActivateNormal() pid=%d tid=%d Trans=%s Title=%s URL=%s Exe=%s", int(n.b.Pid),
           int(n.b.Tid), trans.c_str(), title.c_str(), FieldText(Texts(n).ModuleUrl).c_str(),
           exe.c_str());

    if (trans.empty() || BeginsNotAvailable(trans)) {
        std::string w = Cut(c_.Services->WindowTitleOfProcess(n.b.Pid), sizeof n.b.Trans - 1);
        CopyBounded(n.b.Trans, w.c_str());
        if (!w.empty())
            trans = Cut(w, kTransMax);
    }
    if (trans.empty())
        trans = "N/A";
    if (title.empty())
        title = "N/A";
    if (last.empty())
        last = "N/A";

    int row = FindActive(n.b.Pid, n.b.Tid, pidOnly);
    if (row >= 0) {
        const uint32_t response = c_.Store->GetResponseTime({n.b.Pid, n.b.Tid, pidOnly});
        const bool shortOne = response < c_.Settings->InputSympathyTime;
        if (shortOne && (!IsSapType(type) || response == 0)) {
            Restart("OnCustomActivateNormal", n, row, false, title, trans, exe, appName);
            return;
        }
        if (c_.Store->GetTransactionState({n.b.Pid, n.b.Tid, pidOnly}) == ACTIVE) {
            LogMsg(LOG_PATH, AREA_ALWAYS,
                   "OnCustomActivateNormal(%s) Pid=%d Tid=%d Slot=%d Marked Complete", label,
                   int(n.b.Pid), int(n.b.Tid), row);
            Finish(FinishForm::Activation, n, row, response);
            trans = FieldText(n.b.Trans, kTitleMax);
            if (trans.empty())
                trans = "N/A";
        } else if (shortOne) {
            return;
        }
    }
    Create(label, n, row, trans, exe, appName);
}

// ---- completion ----------------------------------------------------------------------------

void CTransactionHandlers::OnCustomComplete(int, const char* label, const NotificationCopy& copy) {
    Note n = Take(copy);
    Complete(label, n);
}

void CTransactionHandlers::Complete(const char* label, Note& n) {
    if (!c_.Shared || !c_.List)
        return;
    std::string title = FieldText(n.b.Title, kTitleMax);
    std::string trans = FieldText(n.b.Trans, kTransMax);
    std::string exe = FieldText(n.b.Exe, kExeMax);
    ApplicationEntry* app = App(n);
    if (!app) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "OnCustomComplete(%s) pid=%d tid=%d Trans=%s Title=%s URL=%s %s %s", label,
               int(n.b.Pid), int(n.b.Tid), trans.c_str(), title.c_str(), FieldText(n.b.Url).c_str(),
               exe.c_str(), "Invalid entry, exiting");
        return;
    }
    const std::string appName = FieldText(app->AppName, kApplNameMax);
    const bool pidOnly = app->UsePidOnly == 1;
    int row = FindActive(n.b.Pid, n.b.Tid, pidOnly);
    LogMsg(LOG_PATH, AREA_ALWAYS,
           "OnCustomComplete(%s) Slot=%d pid=%d tid=%d Trans=%s Title=%s URL=%s Exe=%s", label, row,
           int(n.b.Pid), int(n.b.Tid), trans.c_str(), title.c_str(),
           FieldText(Texts(n).ModuleUrl).c_str(), exe.c_str());
    if (row < 0)
        return;
    const uint32_t response = c_.Store->GetResponseTime({n.b.Pid, n.b.Tid, pidOnly});
    if (response < c_.Settings->InputSympathyTime &&
        (!IsSapType(n.b.ApplicationType) || response == 0)) {
        Restart("OnCustomComplete", n, row, true, title, trans, exe, appName);
        return;
    }
    if (c_.Store->GetTransactionState({n.b.Pid, n.b.Tid, pidOnly}) != ACTIVE)
        return;
    Finish(FinishForm::Completion, n, row, response);
}

// ---- restart of a short transaction ----------------------------------------------------------

void CTransactionHandlers::Restart(const char* label, Note& n, int row, bool fromCompletion,
                                   std::string title, std::string trans, const std::string& exe,
                                   const std::string& appName) {
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    ApplicationEntry* app = App(n);
    const bool pidOnly = PidOnly(n);
    const char* who = fromCompletion ? "OnCustomComplete()" : "OnCustomActivateNormal()";
    c_.Store->ResetDataEntry(pid, tid, ACTIVE, pidOnly, label);
    c_.List->ClearView(row);
    SetToTitle(n, pidOnly, "N/A", who, __LINE__);
    c_.Store->SetFromTitle(pid, tid, FieldText(app->FromTitle).c_str(), pidOnly);
    trans = TitleText(n, pidOnly);
    c_.List->SetItem(row, kColTime, LocalTimeOfDay().c_str(), label, __LINE__);
    if (trans.empty())
        trans = "N/A";
    if (title.empty())
        title = "N/A";
    c_.Store->SetTransactionTitle(pid, tid, trans.c_str(), "", pidOnly, label, __LINE__);
    c_.List->SetItem(row, kColTitle, trans.c_str(), label, __LINE__);
    if (!c_.Store->GetHttpUrlFlag({pid, tid, pidOnly}) && !title.empty() &&
        !BeginsNotAvailable(title)) {
        c_.Store->SetTransactionTitle(pid, tid, "", title.c_str(), pidOnly, label, __LINE__);
        c_.List->SetItem(row, kColTransaction, title.c_str(), label, __LINE__);
        if (app->CustomMethod != 0)
            c_.Store->SetHttpUrlFlag({pid, tid, pidOnly}, true);
    }
    c_.Store->SetAppId({pid, tid, pidOnly}, uint32_t(n.b.ApplicationType));
    c_.Store->SetApplIndex({pid, tid, pidOnly}, n.entry);
    if (c_.Store->SetApplNames(pid, tid, exe.c_str(), appName.c_str(), pidOnly))
        LogMsg(LOG_ERROR, AREA_ALWAYS, "%s %d", who, __LINE__);
    if (fromCompletion)
        c_.List->SetModuleName(row, exe.c_str());
    LogMsg(LOG_PATH, fromCompletion ? AREA_DATA_DOC : AREA_ALWAYS,
           "%s Pid=%d Tid=%d SlotResetTrans=%s Title=%s", who, int(pid), int(tid), trans.c_str(),
           title.c_str());
}

// ---- finishing -------------------------------------------------------------------------------

void CTransactionHandlers::SapIdentity(const Note& n, bool pidOnly) {
    const int32_t type = n.b.ApplicationType;
    if (c_.Settings->SapGuiIdDisable != 0 || !IsSapType(type) || !c_.Shared)
        return;
    // Type 7 keeps its status bar in the record before its own; the first record has none.
    int index = type == 7 ? n.entry - 1 : n.entry;
    if (n.entry < 0 || index < 0 || index >= int(kMaxApplications))
        return;
    const ApplicationEntry& bar = c_.Shared->Applications[index];
    const uint32_t window = bar.StatusBarWindow;
    // The bar's process: the notifier's own, or for type 7 the process of the record that
    // found the bar.
    const uint32_t owner = type == 7 ? bar.LastPid : n.b.Pid;
    std::string code, id;
    if (window != 0 && c_.Services->SapIdentification(window, owner, code, id))
        c_.Store->SetSapIdentity({n.b.Pid, n.b.Tid, pidOnly}, code.c_str(), id.c_str());
}

void CTransactionHandlers::Finish(FinishForm form, Note& n, int row, uint32_t responseTime) {
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    ApplicationEntry* app = App(n);
    const bool pidOnly = PidOnly(n);
    const bool activation = form == FinishForm::Activation;
    const char* who = activation ? "OnCustomActivateNormal()" : "OnCustomComplete()";
    std::string title = c_.List->GetItemText(row, kColTransaction);
    std::string trans = c_.List->GetItemText(row, kColTitle);
    if (trans.empty() || BeginsNotAvailable(trans)) {
        std::string w = Cut(c_.Services->WindowTitleOfProcess(pid), sizeof n.b.Trans - 1);
        CopyBounded(n.b.Trans, w.c_str());
        if (!w.empty()) {
            trans = Cut(w, kTransMax);
            SetToTitle(n, pidOnly, trans, who, __LINE__);
            if (c_.Settings->TitleStyle != kTitleLevelStyle)
                trans = Cut(c_.Store->GetTransactionTitle({pid, tid, pidOnly}), kTransMax);
        }
    }
    c_.List->SetStatusItem(row, kColStatus, kStatusCompleted, kImageCompleted);
    c_.Store->SetTransactionState(pid, tid, COMPLETED, pidOnly);
    int code = SetSegmentTimes(*c_.Store, pid, tid, pidOnly, c_.List, row, c_.Shared != nullptr);
    if (code != 0)
        ShowSegmentationStatus(pid, tid, pidOnly, code);
    if (activation)
        SapIdentity(n, pidOnly);

    const std::string moduleUrl = FieldText(Texts(n).ModuleUrl);
    if (EmptyOrNotAvailable(title) && !moduleUrl.empty()) {
        if (app->UrlControlId != 0)
            CopyBounded(n.b.Url, moduleUrl.c_str());
        title = Cut(moduleUrl, kTitleMax);
    }
    if (EmptyOrNotAvailable(title)) {
        std::string u = Cut(c_.Services->WindowUrlOfProcess(pid, app->UrlControlId), kTitleMax);
        CopyBounded(n.b.Title, u.c_str());
        if (!u.empty())
            title = u;
    }
    std::string from = FromTitleOf(trans, activation ? 258 : 259);
    CopyBounded(app->FromTitle, from.c_str());

    c_.Store->SetTransactionTitle(pid, tid, trans.c_str(), "", pidOnly, who, __LINE__);
    c_.List->SetItem(row, kColTitle, trans.c_str(), who, __LINE__);
    if (!c_.Store->GetHttpUrlFlag({pid, tid, pidOnly}) && !title.empty() &&
        !BeginsNotAvailable(title)) {
        c_.Store->SetTransactionTitle(pid, tid, "", title.c_str(), pidOnly, who, __LINE__);
        c_.List->SetItem(row, kColTransaction, title.c_str(), who, __LINE__);
        if (app->CustomMethod != 0)
            c_.Store->SetHttpUrlFlag({pid, tid, pidOnly}, true);
    }
    c_.Store->ExcludeCheck({pid, tid, pidOnly});
    c_.Store->ProcessAliases({pid, tid, pidOnly});
    c_.Store->SetApplIndex({pid, tid, pidOnly}, n.entry);
    ReportToArm(n, pidOnly, FieldText(app->AppName, kApplNameMax));
    LogMsg(LOG_PATH, activation ? AREA_ALWAYS : AREA_DATA_DOC,
           "%s Status=%s Pid=%d tid=%d Trans=%s Title=%s Totaltime=%d LM=%s", who, "Complete",
           int(pid), int(tid), trans.c_str(), title.c_str(), int(responseTime),
           FieldText(n.b.Exe, kExeMax).c_str());
}

// ---- creating --------------------------------------------------------------------------------

void CTransactionHandlers::Create(const char* label, Note& n, int previousRow,
                                  const std::string& transIn, const std::string& exe,
                                  const std::string& appName) {
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    ApplicationEntry* app = App(n);
    const bool pidOnly = PidOnly(n);
    const bool custom = app->CustomMethod != 0;
    const int32_t type = n.b.ApplicationType;
    const std::string key = RowKeyText(pid, tid);
    const float index = c_.Services->PerformanceIndex();
    const int browse = c_.Store->MAPCreateData(pid, tid, ACTIVE, index, pidOnly);
    c_.Store->SetStampedDownloadTime({pid, tid, pidOnly}, app->StartTick,
                                     int(app->SdsUpdate.PendingStart));
    // The browse time belongs to the key's previous transaction (its row); the new
    // record starts at 0.
    int previous = previousRow >= 0 ? previousRow : c_.List->FindLastRow(pid, tid);
    if (previous >= 0)
        c_.List->SetBrowseTime(previous, uint32_t(browse));
    LogMsg(LOG_INFO, AREA_SDS_API,
           "OnCustomActivateNormal() PID=%d TID=%d %s  @ tick=%8.3f Module=%s AppName=%s", int(pid),
           int(tid), "Transaction Start", double(c_.Clock->Tick()) / 1000.0, exe.c_str(),
           appName.c_str());

    int row = c_.List->InsertNewRow(kStatusActive);
    c_.List->SetStatusItem(row, kColStatus, kStatusActive, 9);
    c_.List->SetItem(row, kColKey, key.c_str(), label, __LINE__);
    c_.List->SetItem(row, kColTime, LocalTimeOfDay().c_str(), label, __LINE__);
    c_.List->SetConnectTime(row, 0);
    c_.List->SetDownloadTime(row, 0);
    c_.List->SetTotalTime(row, 0);
    c_.List->SetBrowseTime(row, 0);
    c_.List->SetInitialInterestText(custom ? type % 100 : type);
    c_.List->SetCPI(row, index);

    SetToTitle(n, pidOnly, transIn, "OnCustomActivateNormal()", __LINE__);
    c_.Store->SetFromTitle(pid, tid, FieldText(app->FromTitle).c_str(), pidOnly);
    std::string trans = TitleText(n, pidOnly);

    if (custom) {
        c_.List->SetClientTime(row, uint32_t(-1));
        c_.List->SetNetworkTime(row, -1.0f);
        c_.List->SetServerTime(row, uint32_t(-1));
        const uint32_t connect = uint32_t(app->PendingConnectTime);
        c_.List->SetConnectTime(row, connect);
        c_.List->SetDownloadTime(row, 0);
        c_.List->SetTotalTime(row, connect);
        c_.Store->SaveHttpConnectTime({pid, tid, pidOnly}, connect);
        const std::string moduleUrl = FieldText(Texts(n).ModuleUrl);
        if (!moduleUrl.empty() && !BeginsNotAvailable(moduleUrl)) {
            c_.List->SetItem(row, kColTransaction, moduleUrl.c_str(), label, __LINE__);
            c_.Store->SetTransactionTitle(pid, tid, "", moduleUrl.c_str(), pidOnly, label,
                                          __LINE__);
            c_.Store->SetHttpUrlFlag({pid, tid, pidOnly}, true);
        }
        c_.List->SetDownloadTime(row, c_.Store->CalculateHttpDownloadTime({pid, tid, pidOnly}));
        LogMsg(LOG_PATH, AREA_DATA_DOC, "%s pid=%d tid=%d UrlFlag=%s Url=%s",
               "OnCustomActivateNormal", int(pid), int(tid),
               c_.Store->GetHttpUrlFlag({pid, tid, pidOnly}) ? "TRUE" : "FALSE",
               FieldText(n.b.Url).c_str());
    } else {
        c_.List->SetClientTime(row, 0);
        c_.List->SetNetworkTime(row, 0.0f);
        c_.List->SetServerTime(row, 0);
        c_.List->SetConnectTime(row, 0);
        c_.List->SetDownloadTime(row, 0);
        c_.List->SetTotalTime(row, 0);
        c_.List->SetItem(row, kColTransaction, "N/A", label, __LINE__);
    }
    c_.List->SetItem(row, kColTitle, NotAvailableIfEmpty(trans), label, __LINE__);
    c_.Store->SetTransactionTitle(pid, tid, trans.c_str(), "", pidOnly, label, __LINE__);
    c_.Store->SetAppId({pid, tid, pidOnly}, uint32_t(type));
    if (c_.Store->SetApplNames(pid, tid, exe.c_str(), appName.c_str(), pidOnly))
        LogMsg(LOG_ERROR, AREA_ALWAYS, "OnCustomActivateNormal() %d PID=%d TID=%d PIDFlag=%d %s",
               __LINE__, int(pid), int(tid), int(pidOnly), "*App Overlay Error*");
    c_.Store->SetApplIndex({pid, tid, pidOnly}, n.entry);
    c_.List->SetModuleName(row, exe.c_str());
    app->StartTick = c_.Clock->Tick();
}

// ---- complete-all ----------------------------------------------------------------------------

void CTransactionHandlers::OnCustomCompleteAll(const NotificationCopy&) {
    if (!c_.List) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "ERROR 02 (AgentDoc.OnCustomCompleteAll) Internal memory error.");
        return;
    }
    int row = c_.List->CompleteActiveRows(0);
    while (row >= 0)
        row = c_.List->CompleteActiveRows(row + 1);
}

} // namespace qor
