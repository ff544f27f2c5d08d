// Browser page loads timed from status-bar texts, and scrolling interest.

#include "agent_log.h"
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
    c_.List->SetItem(row, kColTransaction, t.c_str(), "OnStatusUpdate", __LINE__);
    c_.List->SetItem(row, kColTitle, title.c_str(), "OnStatusUpdate", __LINE__);
    c_.Store->SetTransactionTitle(pid, tid, t.c_str(), title.c_str(), pidOnly, "OnStatusUpdate",
                                  __LINE__);
    if (App(n)) {
        if (c_.Store->SetApplNames(pid, tid, exe.c_str(), appName.c_str(), pidOnly))
            LogMsg(LOG_ERROR, AREA_ALWAYS, "OnStatusUpdate() %d", __LINE__);
        c_.Store->SetApplIndex({pid, tid, pidOnly}, n.entry);
        c_.List->SetModuleName(row, exe.c_str());
    }
}

void CTransactionHandlers::FinishBrowserRow(const Note& n, bool pidOnly, int row, int32_t state) {
    const uint32_t pid = n.b.Pid, tid = n.b.Tid;
    if (state == CONNECTING) {
        c_.List->SetConnectTime(row, c_.Store->GetConnectTime({pid, tid, pidOnly}));
        c_.List->SetDownloadTime(row, 0);
    } else {
        c_.List->SetDownloadTime(row, c_.Store->GetDownloadTime({pid, tid, pidOnly}));
    }
    c_.List->SetTotalTime(row, c_.Store->GetResponseTime({pid, tid, pidOnly}));
    c_.List->SetStatusItem(row, kColStatus, kStatusCompleted, kImageCompleted);
    c_.Store->SetTransactionState(pid, tid, COMPLETED, pidOnly);
    c_.Store->ExcludeCheck({pid, tid, pidOnly});
    c_.Store->ProcessAliases({pid, tid, pidOnly});
    c_.Store->StampActivity({pid, tid, pidOnly});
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
    c_.List->FindCompletedRow(pid, tid, uint32_t(browse), int(pidOnly));
    const bool connecting = kind == CONNECTING;
    int row = c_.List->InsertNewRow(connecting ? kStatusConnecting : kStatusDownloading);
    c_.List->SetStatusItem(row, kColStatus, connecting ? kStatusConnecting : kStatusDownloading,
                           connecting ? kImageNewRow : kImageDownloading);
    std::string transaction =
        connecting ? (frames && !t.empty() ? t : urlText) : (frames ? t : urlText);
    c_.List->SetItem(row, kColTransaction, transaction.c_str(), "OnStatusUpdate", __LINE__);
    c_.List->SetItem(row, kColTitle, title.c_str(), "OnStatusUpdate", __LINE__);
    c_.List->SetItem(row, kColKey, key.c_str(), "OnStatusUpdate", __LINE__);
    c_.List->SetItem(row, kColTime, LocalTimeOfDay().c_str(), "OnStatusUpdate", __LINE__);
    c_.List->SetConnectTime(row, 0);
    c_.List->SetDownloadTime(row, 0);
    c_.List->SetTotalTime(row, 0);
    c_.List->SetBrowseTime(row, 0);
    c_.List->SetInitialInterestText(type);
    c_.List->SetCPI(row, index);
    c_.List->SetClientTime(row, uint32_t(-1));
    c_.List->SetNetworkTime(row, -1.0f);
    c_.List->SetServerTime(row, uint32_t(-1));
    c_.Store->SetTransactionTitle(pid, tid, transaction.c_str(), title.c_str(), pidOnly,
                                  "OnStatusUpdate", __LINE__);
    c_.Store->SetAppId({pid, tid, pidOnly}, uint32_t(type));
    if (connecting) {
        if (c_.Store->SetApplNames(pid, tid, exe.c_str(), "N/A", pidOnly))
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "OnStatusUpdate() %d PID=%d TID=%d PIDFlag=%d Module=%s ApplName=%s %s",
                   __LINE__, int(pid), int(tid), int(pidOnly), exe.c_str(), "N/A",
                   "*Name Overlay Error*");
    } else if (c_.Store->SetApplNames(pid, tid, exe.c_str(), appName.c_str(), pidOnly)) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "OnStatusUpdate() %d", __LINE__);
    }
    c_.Store->SetApplIndex({pid, tid, pidOnly}, n.entry);
    PathLog(connecting ? "Connecting activity added - Exit" : "Downloading activity added - Exit");
}

// One browser status text, classified: what every kind of status decides by.
struct CTransactionHandlers::StatusEvent {
    Note n;
    uint32_t pid = 0, tid = 0;
    bool pidOnly = false;
    int32_t type = 0;
    int32_t state0 = 0; // the transaction's state before the text
    int kind = 0;
    bool frames = false;
    int row = -1; // the key's connecting or downloading row
    std::string s, u, t, title, exe, urlText, appName;
};

// The language of a browser's status texts: the block's, or the one learnt for its type.
int32_t CTransactionHandlers::StatusLanguage(const Note& n, const std::string& s) {
    if (n.b.Language != 0)
        return n.b.Language;
    const int32_t type = n.b.ApplicationType;
    if (type == 0)
        return 0;
    int32_t& cached = type == 1 ? language1_ : language2_;
    if (cached == 0) {
        int found = CBehaviorManager::ClassifyActivityText(s.c_str());
        if (found > 0 && found <= LANGUAGE_PT)
            cached = found;
    }
    return cached;
}

bool CTransactionHandlers::ReadStatus(int sb, const Note& n, StatusEvent& e) {
    e.n = n;
    e.type = n.b.ApplicationType;
    if (e.type < 0 || e.type > 2)
        return false;
    e.pid = n.b.Pid;
    e.tid = n.b.Tid;
    const ApplicationEntry* app = App(n);
    e.appName = app ? FieldText(app->AppName, kApplNameMax) : std::string("Unknown");
    e.pidOnly = PidOnly(n);
    e.state0 = c_.Store->GetTransactionState({e.pid, e.tid, e.pidOnly});
    e.s = FieldText(n.b.StatusText, kTitleMax);
    e.u = ExtractUrl(e.s);
    e.title = FieldText(n.b.Title, kTitleMax);
    e.exe = FieldText(n.b.Exe, kExeMax);
    e.urlText = FieldText(n.b.Url, kTitleMax);
    if (app && Texts(n).ModuleUrl[0] != '\0')
        e.urlText = FieldText(Texts(n).ModuleUrl, kTitleMax);

    c_.List->SetStatusBarText(e.s.c_str());
    if (c_.Settings->LogStatusMsg == 1)
        LogMsg(LOG_INFO, AREA_ALWAYS, "StatusLine=%s", e.s.c_str());

    const int32_t language = StatusLanguage(n, e.s);
    if (language == 0)
        return false;
    e.kind = (sb == 1 && e.type == 2) ? kSbUpdate
                                      : CBehaviorManager::ClassifyStatusText(
                                            e.s.c_str(), language, FieldText(n.b.Url).c_str());
    if (c_.Behaviour)
        c_.Behaviour->ShowModuleLanguage(language);
    e.frames = e.type == 2 && c_.Settings->FramesUrlSelect != kIdcMainUrl;
    if (e.type == 2)
        e.t = !e.u.empty() ? e.u : (!e.frames ? e.urlText : std::string());
    else
        e.t = FieldText(n.b.Url);
    e.t = Cut(e.t, kTitleMax);
    if (e.kind == kNotChanged && !e.frames)
        return false;
    if (c_.Settings->DebugMode)
        LogMsg(
            LOG_STATE, AREA_DATA_DOC,
            "RecStatus(%s) SltStatus(%s) ln=%d pid(%d) tid(%d) appID(%d) iApplIndex(%d) Frames=%s "
            "IE5=%s TypeRequest[%s] Transaction[%s] Title[%s] ExeName[%s] Url[%s] ExUrl[%s] "
            "StatusLine[%s]",
            KindName(e.kind), KindName(e.state0), __LINE__, int(e.pid), int(e.tid), int(e.type),
            int(n.b.EntryIndex), e.frames ? "TRUE" : "FALSE",
            c_.Settings->EnableIe5Support ? "TRUE" : "FALSE",
            FramesName(c_.Settings->FramesUrlSelect), e.t.c_str(), e.title.c_str(), e.exe.c_str(),
            e.urlText.c_str(), e.u.c_str(), e.s.c_str());
    return true;
}

void CTransactionHandlers::StatusTitles(const StatusEvent& e) {
    BrowserTitles(e.n, e.pidOnly, e.row, e.t, e.title, e.exe, e.appName);
}

void CTransactionHandlers::StatusCompleted(const StatusEvent& e) {
    const uint32_t pid = e.pid, tid = e.tid;
    const bool pidOnly = e.pidOnly;
    const int row = e.row;
    if (e.frames)
        StatusTitles(e);
    if (!c_.Settings->EnableIe5Support) {
        if (e.state0 == CONNECTING) {
            c_.List->SetConnectTime(row, c_.Store->GetConnectTime({pid, tid, pidOnly}));
            c_.List->SetDownloadTime(row, 0);
        } else {
            c_.List->SetDownloadTime(row, c_.Store->GetDownloadTime({pid, tid, pidOnly}));
        }
        c_.List->SetTotalTime(row, c_.Store->GetResponseTime({pid, tid, pidOnly}));
    }
    if (e.state0 == INTERRUPTED) {
        c_.List->SetStatusItem(row, kColStatus, kStatusInterrupted, kImageInterrupted);
        c_.Store->SetTransactionState(pid, tid, INTERRUPTED, pidOnly);
    } else if (e.state0 == STOPPED) {
        c_.List->SetStatusItem(row, kColStatus, kStatusStopped, kImageStopped);
        c_.Store->SetTransactionState(pid, tid, STOPPED, pidOnly);
    } else {
        c_.List->SetStatusItem(row, kColStatus, kStatusCompleted, kImageCompleted);
        c_.Store->SetTransactionState(pid, tid, COMPLETED, pidOnly);
    }
    c_.Store->ExcludeCheck({pid, tid, pidOnly});
    c_.Store->ProcessAliases({pid, tid, pidOnly});
    c_.Store->StampActivity({pid, tid, pidOnly});
    PathLog(e.frames ? "Frames support - Exit" : "Nothing done - Exit");
}

// With frames, a new object URL finishes the row and starts another; true then.
bool CTransactionHandlers::StatusDownloading(StatusEvent& e) {
    const uint32_t pid = e.pid, tid = e.tid;
    const bool pidOnly = e.pidOnly;
    const int row = e.row;
    if (e.frames && e.u.empty()) {
        PathLog("ExUrl Empty - Exit");
        return false;
    }
    if (e.state0 == CONNECTING)
        c_.List->SetConnectTime(row, c_.Store->GetConnectTime({pid, tid, pidOnly}));
    else
        c_.List->SetDownloadTime(row, c_.Store->GetDownloadTime({pid, tid, pidOnly}));
    c_.List->SetTotalTime(row, c_.Store->GetResponseTime({pid, tid, pidOnly}));
    c_.List->SetStatusItem(row, kColStatus, kStatusDownloading, kImageDownloading);
    c_.Store->SetTransactionState(pid, tid, DOWNLOADING, pidOnly);
    if (!e.frames) {
        PathLog("Nothing done - Exit");
        return false;
    }
    const std::string c = c_.List->GetItemText(row, kColTransaction);
    if (c.empty() || c.compare(0, 3, "N/A") == 0) {
        StatusTitles(e);
        PathLog("Current Url Empty - Exit");
        return false;
    }
    if (e.t.empty() || e.t == c) {
        PathLog("Same Url - Exit");
        return false;
    }
    if (c_.Settings->LogStatusMsg == 1)
        LogMsg(LOG_PATH, AREA_DATA_DOC, "Path(%s) CurrentUrl=%s Transaction=%s ExUrl=%s",
               "Complete - Downloading New Object", c.c_str(), e.t.c_str(), e.u.c_str());
    FinishBrowserRow(e.n, pidOnly, row, c_.Store->GetTransactionState({pid, tid, pidOnly}));
    e.kind = DOWNLOADING;
    return true;
}

// The status bar's own update; with frames a new URL finishes the row and starts another.
bool CTransactionHandlers::StatusBarUpdate(StatusEvent& e) {
    const uint32_t pid = e.pid, tid = e.tid;
    const int row = e.row;
    c_.List->SetDownloadTime(row, c_.Store->GetDownloadTime({pid, tid, e.pidOnly}));
    c_.Store->StampActivity({pid, tid, e.pidOnly});
    if (!e.frames) {
        PathLog("Nothing done - Exit");
        return false;
    }
    const std::string c = c_.List->GetItemText(row, kColTransaction);
    if (c.empty()) {
        StatusTitles(e);
        PathLog("Current Url Empty - Exit");
        return false;
    }
    if (e.t.empty() || e.t == c) {
        PathLog("Same Url - Exit");
        return false;
    }
    LogMsg(LOG_PATH, AREA_DATA_DOC, "Path(%s) CurrentUrl=%s Transaction=%s",
           "Complete - SB_UPDATE New Object", c.c_str(), e.t.c_str());
    FinishBrowserRow(e.n, e.pidOnly, row, e.state0);
    e.kind = CONNECTING;
    return true;
}

void CTransactionHandlers::StatusConnectFailed(const StatusEvent& e) {
    const uint32_t pid = e.pid, tid = e.tid;
    const bool pidOnly = e.pidOnly;
    const int32_t now = c_.Store->GetTransactionState({pid, tid, pidOnly});
    if (e.frames)
        StatusTitles(e);
    if (now == CONNECTING || now == DOWNLOADING) {
        c_.List->SetStatusItem(e.row, kColStatus, kStatusFailed, kImageFailed);
        c_.List->SetDownloadTime(e.row, c_.Store->GetDownloadTime({pid, tid, pidOnly}));
        c_.List->SetTotalTime(e.row, c_.Store->GetResponseTime({pid, tid, pidOnly}));
        c_.Store->SetTransactionState(pid, tid, CONNECT_FAILED, pidOnly);
        c_.Store->ExcludeCheck({pid, tid, pidOnly});
        c_.Store->ProcessAliases({pid, tid, pidOnly});
    }
    PathLog(e.frames ? "Frames support - Exit" : "Nothing done - Exit");
}

// A status text for the key's connecting or downloading row; true when a new row follows.
bool CTransactionHandlers::RowStatus(StatusEvent& e) {
    if (c_.Settings->LogStatusMsg == 1)
        LogMsg(LOG_PATH, AREA_DATA_DOC, "Path(%s) ActiveSlot=%d SlotStatus=%s", "Active Slot Found",
               e.row, c_.List->GetItemText(e.row, kColStatus).c_str());
    if (!e.frames)
        StatusTitles(e);
    switch (e.kind) {
    case COMPLETED:
        StatusCompleted(e);
        return false;
    case DOWNLOADING:
        return StatusDownloading(e);
    case kSbUpdate:
        return StatusBarUpdate(e);
    case CONNECT_FAILED:
        StatusConnectFailed(e);
        return false;
    case kSubTitle:
        c_.Store->SetSubTitle({e.pid, e.tid, e.pidOnly},
                              Cut(e.s.size() > 6 ? e.s.substr(6) : "", kTitleMax).c_str());
        PathLog("Nothing done - Exit");
        return false;
    default:
        PathLog("Nothing done - Exit");
        return false;
    }
}

void CTransactionHandlers::OnStatusUpdate(int sb, const NotificationCopy& copy) {
    if (!c_.Shared || !c_.List)
        return;
    StatusEvent e;
    if (!ReadStatus(sb, Take(copy), e))
        return;
    e.row = c_.List->FindConnectingRow(e.pid, e.tid);
    if (e.row >= 0 && !RowStatus(e))
        return;
    NewBrowserSlot(e.n, e.pidOnly, e.kind, e.frames, e.t, e.urlText, e.title, e.exe, e.appName);
}

void CTransactionHandlers::Scroll(const Note& n) {
    const bool pidOnly = PidOnly(n);
    int row = c_.List->FindLastRow(n.b.Pid, n.b.Tid);
    if (row < 0)
        return;
    int32_t level = c_.Store->AddBrowseInterest({n.b.Pid, n.b.Tid, pidOnly});
    c_.List->SetBrowseInterestText(row, level);
}

void CTransactionHandlers::OnScrolling(const NotificationCopy& copy) {
    if (!c_.Shared || !c_.List) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "ERROR 02 (AgentDoc.OnScrolling) Internal memory error.");
        return;
    }
    Scroll(Take(copy));
}

void CTransactionHandlers::OnCustomScrolling(const NotificationCopy& copy) {
    if (!c_.List) {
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
