// Transactions that a program reports itself through the timing interface: a start opens a
// row keyed by the caller's process (and thread), updates and completes time it and split
// the time, a stop closes it untimed. No behaviour module is needed; without one no
// module's rules apply and nothing goes to ARM.

#include "agent_log.h"
#include "handler_row_text.h"
#include "handler_text.h"
#include "timing_api_rules.h"
#include "transaction_handlers.h"
#include "view_rules.h"

#include <cstdio>

namespace qor {

void CTransactionHandlers::OnPellamActivate(const NotificationCopy& copy) {
    if (!c_.List || !c_.Shared)
        return;
    const Note n = Take(copy);
    ApplicationEntry* records = c_.Shared->Applications;
    const timing::PellamStartPlan p = timing::PlanPellamStart(records, n.b);
    const timing::PellamOwner& o = p.owner;
    if (o.foundIndex >= 0)
        records[o.foundIndex].ApiActive = 1;
    const uint32_t pid = o.pid, tid = o.tid;
    const bool pidOnly = o.pidOnly;

    if (FindActive(pid, tid, pidOnly) >= 0)
        PellamComplete(timing::PELLAM_STOP, n);

    const int browse = c_.Store->MAPCreateData(pid, tid, ACTIVE, 0.0f, pidOnly);
    const int last = c_.List->FindLastRow(pid, tid);
    if (last >= 0)
        c_.List->SetBrowseTime(last, uint32_t(browse));

    const int row = c_.List->InsertNewRow(kStatusActive);
    c_.List->SetStatusItem(row, kColStatus, kStatusActive, timing::kActiveImage);
    c_.List->SetItem(row, kColKey, p.key, "OnPellamActivate", __LINE__);
    c_.List->SetItem(row, kColTime, LocalTimeOfDay().c_str(), "OnPellamActivate", __LINE__);
    c_.List->SetConnectTime(row, 0);
    c_.List->SetDownloadTime(row, 0);
    c_.List->SetTotalTime(row, 0);
    c_.List->SetBrowseTime(row, 0);
    c_.List->SetClientTime(row, 0);
    c_.List->SetNetworkTime(row, 0.0f);
    c_.List->SetServerTime(row, 0);
    c_.List->SetCPI(row, 0.0f);
    c_.List->SetInitialInterestText(timing::kTimingAppId);
    c_.List->SetItem(row, kColTitle, p.title, "OnPellamActivate", __LINE__);
    c_.List->SetItem(row, kColTransaction, p.transaction, "OnPellamActivate", __LINE__);

    c_.Store->SetApiTransactionName({pid, tid, pidOnly}, p.transaction);
    c_.Store->SetTransactionTitle(pid, tid, timing::kNotAvailable, p.transaction, pidOnly,
                                  "OnPellamActivate", __LINE__);
    c_.Store->SetAppId({pid, tid, pidOnly}, uint32_t(timing::kTimingAppId));
    if (o.foundIndex >= 0) {
        if (c_.Store->SetApplNames(pid, tid, o.exe, o.appName, pidOnly))
            LogMsg(LOG_ERROR, AREA_ALWAYS, "OnPellamActivate() %d", __LINE__);
        c_.Store->SetApplIndex({pid, tid, pidOnly}, o.foundIndex);
    }
    c_.List->SetModuleName(row, o.exe);
}

void CTransactionHandlers::OnPellamComplete(int kind, const NotificationCopy& copy) {
    if (!c_.List || !c_.Shared)
        return;
    PellamComplete(kind, Take(copy));
}

void CTransactionHandlers::PellamComplete(int kind, const Note& n) {
    ApplicationEntry* records = c_.Shared->Applications;
    char exe[kExeMax + 1];
    CopyBounded(exe, FieldText(n.b.Exe, kExeMax).c_str());
    const timing::PellamOwner o =
        timing::ResolvePellamOwner(records, exe, n.b.Pid, n.b.Tid, timing::PellamStep::Complete);
    const uint32_t pid = o.pid, tid = o.tid;
    const bool pidOnly = o.pidOnly;
    const bool haveModule = o.index >= 0;
    const std::string name = FieldText(n.b.ApiTransaction, timing::kTransactionTextMax);

    const int row = FindActive(pid, tid, pidOnly);
    const int32_t state = row >= 0 ? c_.Store->GetTransactionState({pid, tid, pidOnly}) : 0;
    const timing::PellamCompletionPlan plan =
        timing::PlanPellamCompletion(kind, row >= 0, state, haveModule);
    if (!plan.acts)
        return;

    uint32_t download = 0;
    if (plan.takeDownloadTime) {
        download = c_.Store->GetDownloadTime({pid, tid, pidOnly});
        c_.List->SetDownloadTime(row, download);
        c_.List->SetTotalTime(row, download);
    }
    if (plan.logUpdate)
        LogMsg(LOG_STATE, AREA_DATA_DOC,
               "OnPellamComplete(%s) Line=%d DownloadTime=%d NetworkTime=%f ClientTime=%d",
               "PELLAM_UPDATE", __LINE__, int(download),
               double(c_.Store->GetNetworkTime({pid, tid, pidOnly})),
               int(c_.Store->GetClientTime({pid, tid, pidOnly})));
    if (plan.markCompleted) {
        c_.List->SetStatusItem(row, kColStatus, kStatusCompleted, timing::kCompletedImage);
        c_.Store->SetTransactionState(pid, tid, timing::kCompletedState, pidOnly);
        if (plan.applyModuleRules) {
            c_.Store->ExcludeCheck({pid, tid, pidOnly});
            c_.Store->ProcessAliases({pid, tid, pidOnly});
        }
    }

    if (plan.split) {
        timing::SplitInput in;
        in.download = download;
        in.responseTimeEnabled = c_.Settings->EnableResponseTime != 0;
        in.updateForm = plan.updateForm;
        in.clientTime = c_.Store->GetClientTime({pid, tid, pidOnly});
        in.networkTime = c_.Store->GetNetworkTime({pid, tid, pidOnly});
        const timing::SplitResult s = timing::SplitTimingTransaction(in);
        if (s.showReceiveSummary)
            c_.List->SetStatusBarText(
                Cut(c_.Store->GetNetworkSummary({pid, tid, pidOnly}), 79).c_str());
        c_.List->SetServerTime(row, s.application);
        c_.Store->SetServerTime({pid, tid, pidOnly}, s.application);
        c_.List->SetClientTime(row, s.client);
        c_.List->SetNetworkTime(row, s.network);
        if (o.idsFrom >= 0)
            c_.List->SetItem(row, kColTitle,
                             FieldText(records[o.idsFrom].LastTitle, kTitleMax).c_str(),
                             "OnPellamComplete", __LINE__);
        c_.Store->SetClientNetworkTime({pid, tid, pidOnly}, s.client, s.network);
        if (s.zeroTimeWarning)
            LogMsg(LOG_ERROR, AREA_ALWAYS, "%s PID=%d TID=%d ClientTime=%d NetworkTime=%.3f",
                   "OnPellamComplete()", int(pid), int(tid), int(s.client), double(s.network));
        c_.List->SetDownloadTime(row, download);
        c_.List->SetTotalTime(row, download);
    }

    if (plan.reportToArm && o.index < ARM_CLASS_COUNT)
        c_.Store->ReportToArm({pid, tid, pidOnly}, o.index, o.appName, timing::kTimingAppId);

    if (!plan.closingSteps)
        return;
    const uint32_t server = timing::ClosingServerAddress(records, o);
    const std::string serverName =
        server != 0 ? c_.Services->ServerName(server, c_.Settings->ResolveServerNames)
                    : std::string();
    char text[timing::kTransactionTextMax + 1];
    timing::ComposeClosingText(text, timing::kTransactionTextMax, serverName.c_str(), name.c_str());
    c_.List->SetItem(row, kColTransaction, text, "OnPellamComplete", __LINE__);
    c_.Store->SetTransactionTitle(pid, tid, "", text, pidOnly, "OnPellamComplete", __LINE__);
    if (server != 0)
        WriteShared("OnPellamComplete", [&] { CopyBounded(records[o.index].ModuleUrl, text); });
    if (plan.applyModuleRules)
        c_.Store->ExcludeCheck({pid, tid, pidOnly});
    c_.Store->StampActivity({pid, tid, pidOnly});
    c_.Store->SetApiTransactionFlag({pid, tid, pidOnly});
}

} // namespace qor
