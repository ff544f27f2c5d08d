// Browser page loads timed from status-bar texts, and scrolling interest.
#include <windows.h>

#include "agent_log.h"
#include "agent_view.h"
#include "behavior_manager.h"
#include "handler_row_text.h"
#include "handler_text.h"
#include "transaction_handlers.h"
#include "view_rules.h"

#include <cstring>

namespace qor {

namespace {

constexpr int kSbUpdate = 14;
constexpr int kNotChanged = 5;
constexpr int kSubTitle = 13;
constexpr int kImageDownloading = 1;
constexpr int kImageInterrupted = 5;
constexpr int kImageStopped = 8;

const char* KindName(int code) {
    static const char* const kNames[] = {
        "NULL",           "CONNECTING",  "INTERRUPTED", "DOWNLOADING",
        "STOPPED",        "NOT_CHANGED", "FTPED",       "FTPCANCELLED",
        "NA=8",           "COMPLETED",   "FTPING",      "ACTIVE",
        "CONNECT_FAILED", "SUB_TITLE",   "SB_UPDATE",   "LANGUAGE_NOT_FOUND"};
    return code >= 0 && code <= 15 ? kNames[code] : "Invalid";
}

const char* FramesName(int32_t v) {
    switch (v) {
    case kIdcMainUrl:
        return "IDC_MAIN_URL";
    case kIdcFramesUrl:
        return "IDC_FRAMES_URL";
    case kIdcHtmlObjects:
        return "IDC_HTML_OBJECTS";
    default:
        return "INVALID";
    }
}

void PathLog(const char* path) {
    LogMsg(LOG_PATH, AREA_DATA_DOC, "Path(%s)", path);
}

} // namespace

std::string CTransactionHandlers::ExtractUrl(const std::string& s) const {
    return qor::ExtractUrl(s, c_.Settings->FramesUrlSelect);
}

void CTransactionHandlers::BrowserTitles(const Note& n, bool pidOnly, int row, const std::string& t,
                                         const std::string& title, const std::string& exe,
                                         const std::string& appName) {
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    c_.View->SetItem(row, kColTransaction, t.c_str(), "OnStatusUpdate", __LINE__);
    c_.View->SetItem(row, kColTitle, title.c_str(), "OnStatusUpdate", __LINE__);
    c_.Store->SetTransactionTitle(pid, tid, t.c_str(), title.c_str(), pidOnly, "OnStatusUpdate",
                                  __LINE__);
    if (App(n)) {
        if (c_.Store->SetApplNames(pid, tid, exe.c_str(), appName.c_str(), pidOnly))
            LogMsg(LOG_ERROR, AREA_ALWAYS, "OnStatusUpdate() %d", __LINE__);
        c_.Store->SetApplIndex(pid, tid, pidOnly, n.entry);
        c_.View->SetModuleName(row, exe.c_str());
    }
}

void CTransactionHandlers::FinishBrowserRow(const Note& n, bool pidOnly, int row, int32_t state) {
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    if (state == CONNECTING) {
        c_.View->SetConnectTime(row, c_.Store->GetConnectTime(pid, tid, pidOnly));
        c_.View->SetDownloadTime(row, 0);
    } else {
        c_.View->SetDownloadTime(row, c_.Store->GetDownloadTime(pid, tid, pidOnly));
    }
    c_.View->SetTotalTime(row, c_.Store->GetResponseTime(pid, tid, pidOnly));
    c_.View->SetStatusItem(row, kColStatus, kStatusCompleted, kImageCompleted);
    c_.Store->SetTransactionState(pid, tid, COMPLETED, pidOnly);
    c_.Store->ExcludeCheck(pid, tid, pidOnly);
    c_.Store->ProcessAliases(pid, tid, pidOnly);
    c_.Store->StampActivity(pid, tid, pidOnly);
}

void CTransactionHandlers::NewBrowserSlot(const Note& n, bool pidOnly, int kind, bool frames,
                                          const std::string& t, const std::string& urlText,
                                          const std::string& title, const std::string& exe,
                                          const std::string& appName) {
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    const int32_t type = n.b.ApplicationType;
    LogMsg(
        LOG_PATH, AREA_DATA_DOC,
        "Path(%s) RecStat(%s) pid=%d tid=%d Trans(%s) Title(%s) appID=%d iApplIndex(%d) Frames=%s",
        "Adding new slot", KindName(kind), int(pid), int(tid), urlText.c_str(), title.c_str(),
        int(type), int(n.b.EntryIndex), frames ? "TRUE" : "FALSE");
    if (t.empty() && urlText.empty()) {
        PathLog("Add rejected, no Transaction or URL - Exit");
        return;
    }
    if (kind != CONNECTING && kind != DOWNLOADING) {
        PathLog("Noadd - Exit");
        return;
    }
    const std::string key = RowKeyText(pid, tid);
    const float index = c_.Services->PerformanceIndex();
    const int browse = c_.Store->MAPCreateData(pid, tid, kind, index, pidOnly);
    c_.View->FindCompletedRow(pid, tid, uint32_t(browse), int(pidOnly));
    const bool connecting = kind == CONNECTING;
    int row = c_.View->InsertNewRow(connecting ? kStatusConnecting : kStatusDownloading);
    c_.View->SetStatusItem(row, kColStatus, connecting ? kStatusConnecting : kStatusDownloading,
                           connecting ? kImageNewRow : kImageDownloading);
    std::string transaction =
        connecting ? (frames && !t.empty() ? t : urlText) : (frames ? t : urlText);
    c_.View->SetItem(row, kColTransaction, transaction.c_str(), "OnStatusUpdate", __LINE__);
    c_.View->SetItem(row, kColTitle, title.c_str(), "OnStatusUpdate", __LINE__);
    c_.View->SetItem(row, kColKey, key.c_str(), "OnStatusUpdate", __LINE__);
    c_.View->SetItem(row, kColTime, LocalTimeOfDay().c_str(), "OnStatusUpdate", __LINE__);
    c_.View->SetConnectTime(row, 0);
    c_.View->SetDownloadTime(row, 0);
    c_.View->SetTotalTime(row, 0);
    c_.View->SetBrowseTime(row, 0);
    c_.View->SetInitialInterestText(type);
    c_.View->SetCPI(row, index);
    c_.View->SetClientTime(row, uint32_t(-1));
    c_.View->SetNetworkTime(row, -1.0f);
    c_.View->SetServerTime(row, uint32_t(-1));
    c_.Store->SetTransactionTitle(pid, tid, transaction.c_str(), title.c_str(), pidOnly,
                                  "OnStatusUpdate", __LINE__);
    c_.Store->SetAppId(pid, tid, pidOnly, uint32_t(type));
    if (connecting) {
        if (c_.Store->SetApplNames(pid, tid, exe.c_str(), "N/A", pidOnly))
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "OnStatusUpdate() %d PID=%d TID=%d PIDFlag=%d Module=%s ApplName=%s %s",
                   __LINE__, int(pid), int(tid), int(pidOnly), exe.c_str(), "N/A",
                   "*Name Overlay Error*");
    } else if (c_.Store->SetApplNames(pid, tid, exe.c_str(), appName.c_str(), pidOnly)) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "OnStatusUpdate() %d", __LINE__);
    }
    c_.Store->SetApplIndex(pid, tid, pidOnly, n.entry);
    PathLog(connecting ? "Connecting activity added - Exit" : "Downloading activity added - Exit");
}

void CTransactionHandlers::OnStatusUpdate(int sb, const NotificationCopy& copy) {
    if (!c_.Shared || !c_.View)
        return;
    Note n = Take(copy);
    const int32_t type = n.b.ApplicationType;
    if (type < 0 || type > 2)
        return;
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    const ApplicationEntry* app = App(n);
    const std::string appName =
        app ? FieldText(app->AppName, kApplNameMax) : std::string("Unknown");
    const bool pidOnly = PidOnly(n);
    const int32_t state0 = c_.Store->GetTransactionState(pid, tid, pidOnly);
    const std::string s = FieldText(n.b.StatusText, kTitleMax);
    const std::string u = ExtractUrl(s);
    const std::string title = FieldText(n.b.Title, kTitleMax);
    const std::string exe = FieldText(n.b.Exe, kExeMax);
    std::string urlText = FieldText(n.b.Url, kTitleMax);
    if (app && Texts(n).ModuleUrl[0] != '\0')
        urlText = FieldText(Texts(n).ModuleUrl, kTitleMax);

    c_.View->SetStatusBarText(s.c_str());
    if (c_.Settings->LogStatusMsg == 1)
        LogMsg(LOG_INFO, AREA_ALWAYS, "StatusLine=%s", s.c_str());

    int32_t language = n.b.Language;
    if (language == 0) {
        if (type == 0)
            return;
        int32_t& cached = type == 1 ? language1_ : language2_;
        if (cached == 0) {
            int found = CBehaviorManager::ClassifyActivityText(s.c_str());
            if (found > 0 && found <= LANGUAGE_PT)
                cached = found;
        }
        language = cached;
    }
    if (language == 0)
        return;
    int kind =
        (sb == 1 && type == 2)
            ? kSbUpdate
            : CBehaviorManager::ClassifyStatusText(s.c_str(), language, FieldText(n.b.Url).c_str());
    if (c_.Behaviour)
        c_.Behaviour->ShowModuleLanguage(language);
    const bool frames = type == 2 && c_.Settings->FramesUrlSelect != kIdcMainUrl;
    std::string t;
    if (type == 2)
        t = !u.empty() ? u : (!frames ? urlText : std::string());
    else
        t = FieldText(n.b.Url);
    t = Cut(t, kTitleMax);
    if (kind == kNotChanged && !frames)
        return;
    if (c_.Settings->DebugMode)
        LogMsg(
            LOG_STATE, AREA_DATA_DOC,
            "RecStatus(%s) SltStatus(%s) ln=%d pid(%d) tid(%d) appID(%d) iApplIndex(%d) Frames=%s "
            "IE5=%s TypeRequest[%s] Transaction[%s] Title[%s] ExeName[%s] Url[%s] ExUrl[%s] "
            "StatusLine[%s]",
            KindName(kind), KindName(state0), __LINE__, int(pid), int(tid), int(type),
            int(n.b.EntryIndex), frames ? "TRUE" : "FALSE",
            c_.Settings->EnableIe5Support ? "TRUE" : "FALSE",
            FramesName(c_.Settings->FramesUrlSelect), t.c_str(), title.c_str(), exe.c_str(),
            urlText.c_str(), u.c_str(), s.c_str());

    int row = c_.View->FindConnectingRow(pid, tid);
    if (row >= 0) {
        if (c_.Settings->LogStatusMsg == 1)
            LogMsg(LOG_PATH, AREA_DATA_DOC, "Path(%s) ActiveSlot=%d SlotStatus=%s",
                   "Active Slot Found", row, c_.View->GetItemText(row, kColStatus).c_str());
        if (!frames)
            BrowserTitles(n, pidOnly, row, t, title, exe, appName);
        auto current = [&] { return c_.View->GetItemText(row, kColTransaction); };
        switch (kind) {
        case COMPLETED: {
            if (frames)
                BrowserTitles(n, pidOnly, row, t, title, exe, appName);
            if (!c_.Settings->EnableIe5Support) {
                if (state0 == CONNECTING) {
                    c_.View->SetConnectTime(row, c_.Store->GetConnectTime(pid, tid, pidOnly));
                    c_.View->SetDownloadTime(row, 0);
                } else {
                    c_.View->SetDownloadTime(row, c_.Store->GetDownloadTime(pid, tid, pidOnly));
                }
                c_.View->SetTotalTime(row, c_.Store->GetResponseTime(pid, tid, pidOnly));
            }
            if (state0 == INTERRUPTED) {
                c_.View->SetStatusItem(row, kColStatus, kStatusInterrupted, kImageInterrupted);
                c_.Store->SetTransactionState(pid, tid, INTERRUPTED, pidOnly);
            } else if (state0 == STOPPED) {
                c_.View->SetStatusItem(row, kColStatus, kStatusStopped, kImageStopped);
                c_.Store->SetTransactionState(pid, tid, STOPPED, pidOnly);
            } else {
                c_.View->SetStatusItem(row, kColStatus, kStatusCompleted, kImageCompleted);
                c_.Store->SetTransactionState(pid, tid, COMPLETED, pidOnly);
            }
            c_.Store->ExcludeCheck(pid, tid, pidOnly);
            c_.Store->ProcessAliases(pid, tid, pidOnly);
            c_.Store->StampActivity(pid, tid, pidOnly);
            PathLog(frames ? "Frames support - Exit" : "Nothing done - Exit");
            return;
        }
        case DOWNLOADING: {
            if (frames && u.empty()) {
                PathLog("ExUrl Empty - Exit");
                return;
            }
            if (state0 == CONNECTING)
                c_.View->SetConnectTime(row, c_.Store->GetConnectTime(pid, tid, pidOnly));
            else
                c_.View->SetDownloadTime(row, c_.Store->GetDownloadTime(pid, tid, pidOnly));
            c_.View->SetTotalTime(row, c_.Store->GetResponseTime(pid, tid, pidOnly));
            c_.View->SetStatusItem(row, kColStatus, kStatusDownloading, kImageDownloading);
            c_.Store->SetTransactionState(pid, tid, DOWNLOADING, pidOnly);
            if (!frames) {
                PathLog("Nothing done - Exit");
                return;
            }
            const std::string c = current();
            if (c.empty() || c.compare(0, 3, "N/A") == 0) {
                BrowserTitles(n, pidOnly, row, t, title, exe, appName);
                PathLog("Current Url Empty - Exit");
                return;
            }
            if (t.empty() || t == c) {
                PathLog("Same Url - Exit");
                return;
            }
            if (c_.Settings->LogStatusMsg == 1)
                LogMsg(LOG_PATH, AREA_DATA_DOC, "Path(%s) CurrentUrl=%s Transaction=%s ExUrl=%s",
                       "Complete - Downloading New Object", c.c_str(), t.c_str(), u.c_str());
            FinishBrowserRow(n, pidOnly, row, c_.Store->GetTransactionState(pid, tid, pidOnly));
            kind = DOWNLOADING;
            break;
        }
        case kSbUpdate: {
            c_.View->SetDownloadTime(row, c_.Store->GetDownloadTime(pid, tid, pidOnly));
            c_.Store->StampActivity(pid, tid, pidOnly);
            if (!frames) {
                PathLog("Nothing done - Exit");
                return;
            }
            const std::string c = current();
            if (c.empty()) {
                BrowserTitles(n, pidOnly, row, t, title, exe, appName);
                PathLog("Current Url Empty - Exit");
                return;
            }
            if (t.empty() || t == c) {
                PathLog("Same Url - Exit");
                return;
            }
            LogMsg(LOG_PATH, AREA_DATA_DOC, "Path(%s) CurrentUrl=%s Transaction=%s",
                   "Complete - SB_UPDATE New Object", c.c_str(), t.c_str());
            FinishBrowserRow(n, pidOnly, row, state0);
            kind = CONNECTING;
            break;
        }
        case CONNECT_FAILED: {
            const int32_t now = c_.Store->GetTransactionState(pid, tid, pidOnly);
            if (frames)
                BrowserTitles(n, pidOnly, row, t, title, exe, appName);
            if (now == CONNECTING || now == DOWNLOADING) {
                c_.View->SetStatusItem(row, kColStatus, kStatusFailed, kImageFailed);
                c_.View->SetDownloadTime(row, c_.Store->GetDownloadTime(pid, tid, pidOnly));
                c_.View->SetTotalTime(row, c_.Store->GetResponseTime(pid, tid, pidOnly));
                c_.Store->SetTransactionState(pid, tid, CONNECT_FAILED, pidOnly);
                c_.Store->ExcludeCheck(pid, tid, pidOnly);
                c_.Store->ProcessAliases(pid, tid, pidOnly);
            }
            PathLog(frames ? "Frames support - Exit" : "Nothing done - Exit");
            return;
        }
        case kSubTitle:
            c_.Store->SetSubTitle(pid, tid, pidOnly,
                                  Cut(s.size() > 6 ? s.substr(6) : "", kTitleMax).c_str());
            PathLog("Nothing done - Exit");
            return;
        default:
            PathLog("Nothing done - Exit");
            return;
        }
    }
    NewBrowserSlot(n, pidOnly, kind, frames, t, urlText, title, exe, appName);
}

void CTransactionHandlers::Scroll(const Note& n) {
    const bool pidOnly = PidOnly(n);
    int row = c_.View->FindLastRow(n.b.Pid, n.b.Tid);
    if (row < 0)
        return;
    int32_t level = c_.Store->AddBrowseInterest(n.b.Pid, n.b.Tid, pidOnly);
    c_.View->SetBrowseInterestText(row, level);
}

void CTransactionHandlers::OnScrolling(const NotificationCopy& copy) {
    if (!c_.Shared || !c_.View) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "ERROR 02 (AgentDoc.OnScrolling) Internal memory error.");
        return;
    }
    Scroll(Take(copy));
}

void CTransactionHandlers::OnCustomScrolling(const NotificationCopy& copy) {
    if (!c_.View) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "ERROR 02 (AgentDoc.OnCustomScrolling) Internal memory error.");
        return;
    }
    if (!c_.Shared)
        return;
    Note n = Take(copy);
    if (n.b.ApplicationType % 100 == 2)
        return;
    Scroll(n);
}

} // namespace qor
