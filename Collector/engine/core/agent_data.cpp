// The store itself: records, keys, creation, reuse and release, pending starts, the text
// rules and the include/exclude decision.
#include "agent_data.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "agent_log.h"

namespace qor {

namespace {

const int32_t kInterestTable[kInterestSteps] = {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4};

bool EqualNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(uint8_t(*a)) != std::toupper(uint8_t(*b)))
            return false;
    return *a == *b;
}

bool StartsNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (!*text || std::toupper(uint8_t(*text)) != std::toupper(uint8_t(*prefix)))
            return false;
    return true;
}

// The N/A rule: a new text replaces a record text when the record text is empty, or when
// the new text is not empty and is not "N/A".
bool NaRuleReplaces(const char* current, const char* next) {
    return current[0] == '\0' || (next[0] != '\0' && std::strcmp(next, "N/A") != 0);
}

std::string Upper(const char* s) {
    std::string u(s ? s : "");
    for (char& c : u)
        c = char(std::toupper(uint8_t(c)));
    return u;
}

unsigned Addr(const void* p) {
    return unsigned(uintptr_t(p));
}

} // namespace

std::string CleanHistoryText(const char* text) {
    std::string s(text ? text : "");
    for (char& c : s) {
        const uint8_t u = uint8_t(c);
        if (c == '^')
            c = ' ';
        else if (u >= 1 && u <= 31)
            c = '.';
    }
    return s;
}

uint32_t KeyHash(uint32_t pid, uint32_t tid, bool pidOnly) {
    if (pidOnly)
        return pid;
    char digits[24];
    std::snprintf(digits, sizeof digits, "%u%u", unsigned(pid), unsigned(tid));
    uint64_t v = 0;
    for (const char* p = digits; *p; ++p) {
        v = v * 10 + uint64_t(*p - '0');
        if (v > 2147483647u)
            return 2147483647u;
    }
    return uint32_t(v);
}

// ---- the map ------------------------------------------------------------------------

struct CAgentData::Map::Block {
    Block* next;
    Node nodes[kBlockSize];
};

CAgentData::Map::~Map() {
    while (blocks_) {
        Block* b = blocks_;
        blocks_ = b->next;
        delete b;
    }
}

size_t CAgentData::Map::Bucket(uint32_t pid, uint32_t tid, bool pidOnly) {
    return (KeyHash(pid, tid, pidOnly) >> 4) % kBuckets;
}

void* CAgentData::Map::Find(uint32_t pid, uint32_t tid, bool pidOnly) const {
    for (Node* n = buckets_[Bucket(pid, tid, pidOnly)]; n; n = n->next)
        if (n->pid == pid && n->pidOnly == pidOnly && (pidOnly || n->tid == tid))
            return n->value;
    return nullptr;
}

void* CAgentData::Map::Take(uint32_t pid, uint32_t tid, bool pidOnly) {
    for (Node** link = &buckets_[Bucket(pid, tid, pidOnly)]; *link; link = &(*link)->next) {
        Node* n = *link;
        if (n->pid == pid && n->pidOnly == pidOnly && (pidOnly || n->tid == tid)) {
            *link = n->next;
            void* v = n->value;
            n->next = free_;
            free_ = n;
            --count_;
            return v;
        }
    }
    return nullptr;
}

bool CAgentData::Map::Insert(uint32_t pid, uint32_t tid, bool pidOnly, void* value) {
    if (!free_) {
        Block* b = new (std::nothrow) Block;
        if (!b)
            return false;
        b->next = blocks_;
        blocks_ = b;
        for (Node& n : b->nodes) {
            n.next = free_;
            free_ = &n;
        }
    }
    Node* n = free_;
    free_ = n->next;
    n->pid = pid;
    n->tid = pidOnly ? 0 : tid;
    n->pidOnly = pidOnly;
    n->value = value;
    Node*& head = buckets_[Bucket(pid, tid, pidOnly)];
    n->next = head;
    head = n;
    ++count_;
    return true;
}

void* CAgentData::Map::TakeFirst() {
    for (Node*& head : buckets_)
        if (head) {
            Node* n = head;
            return Take(n->pid, n->tid, n->pidOnly);
        }
    return nullptr;
}

// ---- life -----------------------------------------------------------------------------

CAgentData::CAgentData(const StoreEnvironment& env, const StoreSettings& settings)
    : env_(env), settings_(settings) {
    if (env_.Arm)
        LogMsg(LOG_ERROR, AREA_ALWAYS, "ARM API has been successfully activated.");
}

CAgentData::~CAgentData() {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (env_.History)
        env_.History->Close();
    if (pending_.Count()) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "PendingStartMap purge %d entries", int(pending_.Count()));
        while (void* p = pending_.TakeFirst())
            delete static_cast<PendingStart*>(p);
    }
    if (views_.Count()) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "ViewData purge %d entries", int(views_.Count()));
        while (void* p = views_.TakeFirst())
            delete static_cast<ViewData*>(p);
    }
    if (env_.Arm)
        env_.Arm->Unload();
}

ViewData* CAgentData::Find(uint32_t pid, uint32_t tid, bool pidOnly) {
    return static_cast<ViewData*>(views_.Find(pid, tid, pidOnly));
}

const ApplicationEntry* CAgentData::Entry(int index) const {
    if (!env_.Shared || index < 0 || index >= kMaxApplications)
        return nullptr;
    return &env_.Shared->Applications[index];
}

ApplicationEntry* CAgentData::MutableEntry(int index) {
    if (!env_.Shared || index < 0 || index >= kMaxApplications)
        return nullptr;
    return &env_.Shared->Applications[index];
}

void CAgentData::InitDataEntry(ViewData* r, uint32_t pid, uint32_t tid, int32_t state,
                               float performanceIndex) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    const bool pidOnly = r->PidOnly;
    std::memset(r, 0, sizeof *r);
    const uint32_t now = Now();
    r->StartTick = r->ConnectStartTick = r->DownloadStartTick = r->ActivityTick = now;
    r->HttpActivityTick = now;
    r->State = state;
    r->Interest = kInterestNotMeasured;
    CopyBounded(r->FromTitle, "N/A");
    CopyBounded(r->ToTitle, "N/A");
    r->StartTime = uint32_t(env_.Clock->UtcMillis() / 1000);
    r->Pid = pid;
    r->Tid = tid;
    r->PerformanceIndex = performanceIndex;
    r->LastUpdateTick = 0xFFFFFFFFu;
    r->SegmentCode = 1;
    CopyBounded(r->SapSelection, "07");
    CopyBounded(r->SapId, "N/A");
    r->PidOnly = pidOnly;
    LogMsg(LOG_INFO, AREA_ALWAYS, "InitDataEntry pid=%d tid=%d Data area at %08X initialized!",
           int(pid), int(tid), Addr(r));
}

int CAgentData::MAPCreateData(uint32_t pid, uint32_t tid, int32_t state, float performanceIndex,
                              bool pidOnly) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    LogMsg(LOG_INFO, AREA_DATA_DOC, "MAPCreateData Entries = %d", int(views_.Count()));
    if (ViewData* r = Find(pid, tid, pidOnly)) {
        const uint32_t b = Now() - r->ActivityTick;
        r->BrowseTime = b;
        if (state == FTPING && tid == 0)
            return int(b);
        views_.Take(pid, tid, pidOnly);
        FormatHistoryData(r);
        LogMsg(LOG_INFO, AREA_DATA_DOC, "Reuse ViewData @ 0x%08X PID=%d TID=%d PIDFlag=%d", Addr(r),
               int(pid), int(tid), int(pidOnly));
        char from[sizeof r->FromTitle];
        std::memcpy(from, r->FromTitle, sizeof from);
        r->PidOnly = pidOnly;
        InitDataEntry(r, pid, tid, state, performanceIndex);
        std::memcpy(r->FromTitle, from, sizeof from);
        if (!views_.Insert(pid, tid, pidOnly, r)) {
            delete r;
            return 0;
        }
        return int(b);
    }
    ViewData* r = new (std::nothrow) ViewData;
    if (!r)
        return 0;
    LogMsg(LOG_INFO, AREA_DATA_DOC, "New ViewData @ 0x%08X PID=%d Tid=%d PIDFlag=%d", Addr(r),
           int(pid), int(tid), int(pidOnly));
    r->PidOnly = pidOnly;
    InitDataEntry(r, pid, tid, state, performanceIndex);
    CopyBounded(r->FromTitle, "N/A");
    if (!views_.Insert(pid, tid, pidOnly, r)) {
        delete r;
        return 0;
    }
    return 0;
}

int CAgentData::ResetDataEntry(uint32_t pid, uint32_t tid, int32_t state, bool pidOnly,
                               const char* label) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    ViewData* r = Find(pid, tid, pidOnly);
    if (!r)
        return 0;
    const uint32_t b = Now() - r->ActivityTick;
    r->BrowseTime = b;
    const float index = env_.PerformanceIndex ? env_.PerformanceIndex() : 0.0f;
    LogMsg(LOG_INFO, AREA_DATA_DOC, "ResetDataEntry(%s) @ 0x%08X PID=%d TID=%d PIDFlag=%d",
           label ? label : "", Addr(r), int(pid), int(tid), int(pidOnly));
    char from[sizeof r->FromTitle];
    std::memcpy(from, r->FromTitle, sizeof from);
    InitDataEntry(r, pid, tid, state, index);
    std::memcpy(r->FromTitle, from, sizeof from);
    return int(b);
}

void CAgentData::ReleaseDataEntry(const TransactionKey& key) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    ViewData* r = static_cast<ViewData*>(views_.Take(key.pid, key.tid, key.pidOnly));
    if (!r)
        return;
    FormatHistoryData(r);
    delete r;
}

void CAgentData::CloseAll() {
    std::lock_guard<std::recursive_mutex> g(lock_);
    while (ViewData* r = static_cast<ViewData*>(views_.TakeFirst())) {
        // As when a new transaction of the key releases it: the time since its last activity.
        r->BrowseTime = Now() - r->ActivityTick;
        FormatHistoryData(r);
        LogMsg(LOG_INFO, AREA_DATA_DOC, "ViewData freed @ 0x%08X", Addr(r));
        delete r;
    }
}

ViewData* CAgentData::GetDataPointer(const TransactionKey& key) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    ViewData* r = Find(key.pid, key.tid, key.pidOnly);
    if (!r)
        LogMsg(LOG_ERROR, AREA_ALWAYS, "GetDataPointer return NULL for PID=%d TID=%d iPIDFlag=%d",
               int(key.pid), int(key.tid), int(key.pidOnly));
    return r;
}

void CAgentData::DocumentMap() {
    std::lock_guard<std::recursive_mutex> g(lock_);
    ForEach([](ViewData& r) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "DocumentMap() Key=%d Data@0x%08X",
               int(KeyHash(r.Pid, r.Tid, r.PidOnly)), Addr(&r));
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "DocumentMap() Pid=%d Tid=%d ApName=%s Module=%s AppId=%d Title=%s Trans=%s "
               "Response=%d Client=%d Server=%d",
               int(r.Pid), int(r.Tid), r.ApplName, r.ModName, int(r.AppId), r.Title, r.Transaction,
               int(r.ResponseTime), int(r.ClientTime), int(r.ServerTime));
    });
}

void CAgentData::OnAppError(const char* applName, const char* reason) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    const char* name = applName && *applName ? applName : "N/A";
    const char* why = reason && *reason ? reason : "N/A";
    LogMsg(LOG_ERROR, AREA_ALWAYS, "OnAppError signaled AppName=%s Reason=%s", name, why);
    const std::string upperName = Upper(name);
    const char* remembered = "(Not monitored)";
    const ApplicationEntry* hit = nullptr;
    for (int i = 0; i < kMaxApplications && env_.Shared; ++i) {
        const ApplicationEntry& e = env_.Shared->Applications[i];
        if (e.LastExe[0] == '\0')
            continue;
        char exe[sizeof e.LastExe + 1];
        CopyBounded(exe, sizeof e.LastExe, e.LastExe);
        char module[sizeof e.ModuleName + 1];
        CopyBounded(module, sizeof e.ModuleName, e.ModuleName);
        const std::string upperExe = Upper(exe);
        LogMsg(LOG_ERROR, AREA_ALWAYS, "OnAppError check AppName=%s EXE=%s Module=%s",
               upperName.c_str(), upperExe.c_str(), module);
        if (upperName.find(upperExe) == std::string::npos)
            continue;
        if (e.DetectAbend) {
            hit = &e;
            remembered = "(Monitored and reported)";
            break;
        }
        remembered = "(Monitored not reported)";
    }
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Application abend detected: %s %s", name, remembered);
    if (!hit)
        return;
    const uint32_t pid = hit->LastPid, tid = hit->LastTid;
    if (pid == 0) {
        // No process was seen yet: a record under process 0 would never be matched again.
        LogMsg(LOG_ERROR, AREA_ALWAYS, "OnAppError() no process known for %s", name);
        return;
    }
    char appName[sizeof hit->AppName + 1];
    CopyBounded(appName, sizeof hit->AppName, hit->AppName);
    MAPCreateData(pid, tid, CONNECT_FAILED, 0.0f, false);
    if (SetApplNames(pid, tid, name, appName, false))
        LogMsg(LOG_ERROR, AREA_ALWAYS, "OnAppError() %d", 1);
    SetAppId({pid, tid, false}, uint32_t(hit->AppId));
    SetDownloadTime({pid, tid, false}, 1000);
    SetBrowseTime({pid, tid, false}, 1000);
    AddBrowseInterest({pid, tid, false});
    SetClientTime({pid, tid, false});
    StampConnectTime({pid, tid, false});
    SetPerformanceIndex({pid, tid, false}, 0.0f);
    SetTransactionText(pid, tid, "Abend", false);
    SetTitle2(pid, tid, why, false);
    SetClientNetworkTime({pid, tid, false}, 0, 0.0f);
    if (env_.Rows) {
        const ViewData* r = Find(pid, tid, false);
        AbendRow row{pid, tid, r ? r->StartTime : 0, 1000, 1000, 1000, name, "Abend", why};
        env_.Rows->InsertAbendRow(row);
    }
    ReleaseDataEntry({pid, tid, false});
}

// ---- pending starts --------------------------------------------------------------------

bool CAgentData::CreatePendingSlot(const NotificationBlock& block) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    char exe[sizeof block.Exe + 1];
    CopyBounded(exe, sizeof block.Exe, block.Exe);
    char trans[sizeof block.Trans + 1];
    CopyBounded(trans, sizeof block.Trans, block.Trans);
    LogMsg(LOG_INFO, AREA_DATA_DOC, "CreatePendingSlot Pid=%d Tid=%d LM=%s EntriesNow=%d",
           int(block.Pid), int(block.Tid), exe, int(pending_.Count()));
    const char* type = "UPDATE";
    PendingStart* p = static_cast<PendingStart*>(pending_.Take(block.Pid, 0, true));
    if (!p) {
        type = "CREATE";
        p = new (std::nothrow) PendingStart();
        if (!p)
            return false;
    }
    p->Pid = block.Pid;
    p->Tid = block.Tid;
    p->EntryIndex = block.EntryIndex;
    CopyBounded(p->Title, trans);
    CopyBounded(p->Exe, exe);
    p->Tick = Now();
    p->Pending = 1;
    if (!pending_.Insert(p->Pid, 0, true, p)) {
        delete p;
        return false;
    }
    LogMsg(LOG_PATH, AREA_ALWAYS, "CreatePendingSlot() pid=%d tid=%d type=%s exe=%s Title:%s",
           int(p->Pid), int(p->Tid), type, p->Exe, p->Title);
    return true;
}

bool CAgentData::CheckPendingStart(NotificationBlock& block) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    ApplicationEntry* e = MutableEntry(block.EntryIndex);
    char exe[sizeof block.Exe + 1];
    CopyBounded(exe, sizeof block.Exe, block.Exe);
    char module[sizeof e->ModuleName + 1] = "";
    if (e)
        CopyBounded(module, sizeof e->ModuleName, e->ModuleName);
    const uint32_t sdsStart = e ? e->SdsStart.Message : 0;
    const uint32_t window = e ? uint32_t(e->CustomMethod) : 0;
    LogMsg(LOG_INFO, AREA_DATA_DOC,
           "CheckPendingStart pid=%d tid=%d LM=%s App=%s PF=%d UseCusMethod=%d", int(block.Pid),
           int(block.Tid), exe, module, int(sdsStart), int(window));
    if (sdsStart == 0 && window == 0)
        return false;
    LogMsg(LOG_INFO, AREA_DATA_DOC, "CheckPendingStart pid=%d %s", int(block.Pid), "LOOKUP");
    PendingStart* p = static_cast<PendingStart*>(pending_.Take(block.Pid, 0, true));
    if (!p) {
        LogMsg(LOG_INFO, AREA_DATA_DOC, "CheckPendingStart() pid=%d NOT FOUND LM=%s",
               int(block.Pid), exe);
        LogMsg(LOG_INFO, AREA_DATA_DOC, "CheckPendingStart() Total Entries in MAP = %d",
               int(pending_.Count()));
        int position = 0;
        for (int b = 0; b < kBuckets; ++b)
            for (Map::Node* n = pending_.Buckets()[b]; n; n = n->next) {
                const PendingStart* q = static_cast<const PendingStart*>(n->value);
                ++position;
                if (std::strcmp(q->Exe, exe) == 0)
                    LogMsg(LOG_INFO, AREA_DATA_DOC,
                           "CheckPendingStart() MapEntry(%d) key=%d pid=%d LM=%s", position,
                           int(q->Pid), int(q->Pid), q->Exe);
            }
        return false;
    }
    LogMsg(LOG_INFO, AREA_DATA_DOC, "CheckPendingStart pid=%d %s", int(p->Pid), "FOUND");
    const uint32_t elapsed = Now() - p->Tick;
    if (p->Pending && elapsed < window) {
        p->Pending = 0;
        block.Pid = p->Pid;
        block.Tid = p->Tid;
        block.EntryIndex = p->EntryIndex;
        CopyBounded(block.Trans, sizeof block.Trans - 1, p->Title);
        CopyBounded(block.Exe, sizeof block.Exe - 1, p->Exe);
        if (e)
            e->PendingConnectTime = int32_t(elapsed);
        LogMsg(LOG_INFO, AREA_DATA_DOC,
               "CheckPendingStart() pid=%d time=%d Title=%s Module=%s STARTED", int(p->Pid),
               int(p->Tick), p->Title, p->Exe);
        delete p;
        return true;
    }
    LogMsg(LOG_INFO, AREA_DATA_DOC,
           "CheckPendingStart() pid=%d ExpTime%d ElspseTime=%d Timeout/Restart", int(p->Pid),
           int(window), int(elapsed));
    p->Pending = 1;
    p->Tick = Now();
    if (!pending_.Insert(p->Pid, 0, true, p))
        delete p;
    return false;
}

// ---- state and small values --------------------------------------------------------------

#define WITH_RECORD(result)                                                                        \
    std::lock_guard<std::recursive_mutex> g(lock_);                                                \
    ViewData* r = Find(key.pid, key.tid, key.pidOnly);                                             \
    if (!r)                                                                                        \
    return result

void CAgentData::SetTransactionState(uint32_t pid, uint32_t tid, int32_t state, bool pidOnly) {
    const TransactionKey key{pid, tid, pidOnly};
    WITH_RECORD();
    r->State = state;
    if (state == ACTIVE)
        r->ActivityTick = Now();
}

int32_t CAgentData::GetTransactionState(const TransactionKey& key) {
    WITH_RECORD(0);
    return r->State;
}

uint32_t CAgentData::GetResponseTime(const TransactionKey& key) {
    WITH_RECORD(0);
    return r->ResponseTime;
}

uint32_t CAgentData::GetStartTick(const TransactionKey& key) {
    WITH_RECORD(0);
    return r->StartTick;
}

void CAgentData::StampActivity(const TransactionKey& key) {
    WITH_RECORD();
    r->ActivityTick = Now();
}

void CAgentData::SetBrowseTime(const TransactionKey& key, uint32_t value) {
    WITH_RECORD();
    r->BrowseTime = value;
}

int32_t CAgentData::AddBrowseInterest(const TransactionKey& key) {
    WITH_RECORD(0);
    if (r->InterestCount < kInterestSteps) {
        r->Interest = kInterestTable[r->InterestCount];
        ++r->InterestCount;
    }
    return r->Interest;
}

void CAgentData::SetAppId(const TransactionKey& key, uint32_t id) {
    WITH_RECORD();
    if (r->AppId % 100 != 0)
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "SetAppId() pid=%d tid=%d Data@0x%08X Appid set request: was %d request set to %d "
               "for Module %s",
               int(key.pid), int(key.tid), Addr(r), int(r->AppId), int(id), r->ModName);
    r->AppId = id;
}

void CAgentData::SetApplIndex(const TransactionKey& key, int32_t index) {
    WITH_RECORD();
    r->ApplIndex = index;
}

void CAgentData::SetPerformanceIndex(const TransactionKey& key, float value) {
    WITH_RECORD();
    r->PerformanceIndex = value;
}

uint32_t CAgentData::GetLastUpdateTick(const TransactionKey& key) {
    WITH_RECORD(0);
    return r->LastUpdateTick;
}

void CAgentData::SetLastUpdateTick(const TransactionKey& key) {
    WITH_RECORD();
    r->LastUpdateTick = Now();
}

void CAgentData::SetApiTransactionName(const TransactionKey& key, const char* text) {
    WITH_RECORD();
    CopyBounded(r->ApiTransactionName, text);
    r->ApiTransactionFlag = 1;
}

void CAgentData::SetApiTransactionFlag(const TransactionKey& key) {
    WITH_RECORD();
    r->ApiTransactionFlag = 1;
}

bool CAgentData::GetApiTransactionName(const TransactionKey& key, std::string& out) {
    WITH_RECORD(false);
    if (r->ApiTransactionName[0] == '\0')
        return false;
    out = r->ApiTransactionName;
    return true;
}

void CAgentData::SetSapIdentity(const TransactionKey& key, const char* selection,
                                const char* identification) {
    WITH_RECORD();
    if (selection)
        CopyBounded(r->SapSelection, selection);
    if (identification)
        CopyBounded(r->SapId, identification);
}

void CAgentData::SetStatusText(const TransactionKey& key, const char* text) {
    WITH_RECORD();
    CopyBounded(r->StatusText, text);
}

std::string CAgentData::GetStatusText(const TransactionKey& key) {
    WITH_RECORD(std::string());
    return r->StatusText;
}

void CAgentData::SetSubTitle(const TransactionKey& key, const char* text) {
    WITH_RECORD();
    if (!text || !*text)
        return;
    // The first six characters are the status-text prefix; a shorter text leaves nothing.
    const size_t n = std::strlen(text);
    CopyBounded(r->SubTitle, n > 6 ? text + 6 : "");
}

void CAgentData::SetHttpUrlFlag(const TransactionKey& key, bool value) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    ViewData* r = Find(key.pid, key.tid, key.pidOnly);
    if (!r) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "SetHttpUrlFlag PID=%d TID=%d iPIDFlag=%d value=%s %s",
               int(key.pid), int(key.tid), int(key.pidOnly), value ? "TRUE" : "FALSE",
               "Does not exist");
        return;
    }
    r->HttpUrlFlag = value;
    LogMsg(LOG_INFO, AREA_ALWAYS, "SetHttpUrlFlag PID=%d TID=%d iPIDFlag=%d set to %s",
           int(key.pid), int(key.tid), int(key.pidOnly), value ? "true" : "false");
}

bool CAgentData::GetHttpUrlFlag(const TransactionKey& key) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    ViewData* r = Find(key.pid, key.tid, key.pidOnly);
    if (!r)
        LogMsg(LOG_ERROR, AREA_ALWAYS, "GetHttpUrlFlag PID=%d TID=%d iPIDFlag=%d %s", int(key.pid),
               int(key.tid), int(key.pidOnly), "- Not found");
    const bool v = r && r->HttpUrlFlag;
    LogMsg(LOG_INFO, AREA_ALWAYS, "GetHttpUrlFlag PID=%d TID=%d iPidFlag=%d return %s",
           int(key.pid), int(key.tid), int(key.pidOnly), v ? "true" : "false");
    return v;
}

// ---- texts --------------------------------------------------------------------------------

void CAgentData::SetTransactionTitle(uint32_t pid, uint32_t tid, const char* transaction,
                                     const char* title, bool pidOnly, const char* who, int where) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    const char* t = transaction ? transaction : "";
    const char* w = title ? title : "";
    const char* whoText = who ? who : "";
    ViewData* r = Find(pid, tid, pidOnly);
    if (!r) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "Looking for Key=%d Pid=%d Tid=%d iPidFlag=%d - not found dump map",
               int(KeyHash(pid, tid, pidOnly)), int(pid), int(tid), int(pidOnly));
        ForEach([](ViewData& v) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "Key=%d Pid=%d Tid=%d Trans=%s Title=%s URL=%s",
                   int(KeyHash(v.Pid, v.Tid, v.PidOnly)), int(v.Pid), int(v.Tid), v.Transaction,
                   v.Title, v.Url);
        });
        return;
    }
    if (NaRuleReplaces(r->Transaction, t)) {
        LogMsg(LOG_INFO, AREA_ALWAYS,
               "SetTransactionTitle Pid=%d Tid=%d iPIDFlag=%d Who=%s Where#%d Old Text=\"%s\" New "
               "Text=\"%s\"",
               int(pid), int(tid), int(pidOnly), whoText, where, r->Transaction, t);
        CopyBounded(r->Transaction, t);
        CopyBounded(r->Url, t);
    }
    if (r->Title[0] == '\0' || (w[0] != '\0' && !StartsNoCase(w, "N/A"))) {
        LogMsg(LOG_INFO, AREA_ALWAYS,
               "SetTransactionTitle Pid=%d Tid=%d iPIDFlag=%d Who=%s Where#%d Old Text=\"%s\" New "
               "Text=\"%s\"",
               int(pid), int(tid), int(pidOnly), whoText, where, r->Title, w);
        CopyBounded(r->Title, w);
        if (std::strncmp(w, "http", 4) == 0)
            CopyBounded(r->Url, w);
    }
    if (r->SubTitle[0] != '\0') {
        CopyBounded(r->Title, r->SubTitle);
        if (env_.Rows)
            env_.Rows->SetTitle(pid, tid, r->SubTitle);
    }
}

void CAgentData::SetTransactionText(uint32_t pid, uint32_t tid, const char* text, bool pidOnly) {
    const TransactionKey key{pid, tid, pidOnly};
    WITH_RECORD();
    if (!text || !*text)
        return;
    if (NaRuleReplaces(r->Transaction, text))
        CopyBounded(r->Transaction, text);
}

void CAgentData::SetTitle2(uint32_t pid, uint32_t tid, const char* title, bool pidOnly) {
    const TransactionKey key{pid, tid, pidOnly};
    WITH_RECORD();
    const char* t = title ? title : "";
    if (NaRuleReplaces(r->Title, t)) {
        LogMsg(LOG_INFO, AREA_ALWAYS, "SetTitle2 Old Title=\"%s\" new Title=\"%s\"", r->Title, t);
        CopyBounded(r->Title, 259, t);
    }
}

void CAgentData::SetFromTitle(uint32_t pid, uint32_t tid, const char* text, bool pidOnly) {
    const TransactionKey key{pid, tid, pidOnly};
    WITH_RECORD();
    std::string s(text ? text : "");
    const size_t brace = s.find('{');
    if (brace != std::string::npos)
        s.erase(brace);
    while (!s.empty() && std::isspace(uint8_t(s.back())))
        s.pop_back();
    if (s.empty())
        s = "N/A";
    CopyBounded(r->FromTitle, s.c_str());
    LogMsg(LOG_INFO, AREA_DATA_DOC, "SetFromTitle() New=[%s] Param=[%s]", r->FromTitle,
           text ? text : "");
}

void CAgentData::SetToTitle(uint32_t pid, uint32_t tid, const char* text, bool pidOnly) {
    const TransactionKey key{pid, tid, pidOnly};
    WITH_RECORD();
    const char* t = text && *text ? text : "N/A";
    LogMsg(LOG_INFO, AREA_ALWAYS, "SetToTitle Was=[%s] New=[%s]", r->ToTitle, t);
    CopyBounded(r->ToTitle, t);
}

std::string CAgentData::GetTransactionTitle(const TransactionKey& key) {
    WITH_RECORD(std::string());
    if (r->ToTitle[0] == '\0')
        CopyBounded(r->ToTitle, "N/A");
    std::string s = std::string(r->ToTitle) + " {" + r->FromTitle + "}";
    LogMsg(LOG_STATE, AREA_DATA_DOC, "GetTransactionTitle() To {From}=[%s]", s.c_str());
    return s;
}

bool CAgentData::SetApplNames(uint32_t pid, uint32_t tid, const char* moduleName,
                              const char* applName, bool pidOnly) {
    const TransactionKey key{pid, tid, pidOnly};
    WITH_RECORD(false);
    const char* m = moduleName ? moduleName : "";
    const char* a = applName ? applName : "";
    bool conflict = false;
    const unsigned hash = KeyHash(pid, tid, pidOnly);
    if (r->ModName[0] == '\0') {
        CopyBounded(r->ModName, m);
    } else if (!EqualNoCase(r->ModName, m)) {
        LogMsg(LOG_INFO, AREA_DATA_DOC,
               "SetApplNames() PID=%d TID=%d PIDFlag=%d KEY=%d View@0x%08X - Attempt to change "
               "DATA %s from %s to %s",
               int(pid), int(tid), int(pidOnly), int(hash), Addr(r), "Module", r->ModName, m);
        conflict = true;
    }
    if (r->ApplName[0] == '\0' || std::strcmp(r->ApplName, "N/A") == 0) {
        CopyBounded(r->ApplName, a);
    } else if (!EqualNoCase(r->ApplName, a)) {
        LogMsg(LOG_INFO, AREA_DATA_DOC,
               "SetApplNames() PID=%d TID=%d PIDFlag=%d KEY=%d View@0x%08X - Attempt to change "
               "DATA %s from %s to %s",
               int(pid), int(tid), int(pidOnly), int(hash), Addr(r), "ApName", r->ApplName, a);
        conflict = true;
    }
    if (conflict)
        DocumentMap();
    return conflict;
}

// ---- output decisions -------------------------------------------------------------------

void CAgentData::ExcludeCheck(const TransactionKey& key) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (!settings_.EnableIea)
        return;
    ViewData* r = Find(key.pid, key.tid, key.pidOnly);
    if (!r)
        return;
    const char* f1 = r->Title;
    const char* f2 = r->Transaction;
    const int app = int(r->AppId);
    bool keep = false;
    const bool inc = env_.Rules && env_.Rules->CheckInclude(r->ApplIndex, r->Title, r->Transaction);
    if (inc) {
        LogMsg(LOG_INFO, AREA_DATA_DOC, "Included by Include Logic ApplEnum=%d F1=%s F2=%s", app,
               f1, f2);
        keep = env_.Rules->CheckExclude(r->ApplIndex, r->Title, r->Transaction);
        if (!keep)
            LogMsg(LOG_INFO, AREA_DATA_DOC, "Excluded by Exclude Logic AppEnum=%d F1=%s F2=%s", app,
                   f1, f2);
        if (settings_.ExcludeMsecsFlag == 1 && r->ResponseTime < settings_.ExcludeMsecs) {
            LogMsg(LOG_INFO, AREA_DATA_DOC, "Excluded by ShortTrans logic AppEnum=%d F1=%s F2=%s",
                   app, f1, f2);
            keep = false;
        }
    }
    LogMsg(LOG_INFO, AREA_ALWAYS, "ExcludeCheck URL=%s Title=%s Excluded=%s", f1, f2,
           keep ? "NO" : "YES");
    LogMsg(LOG_INFO, AREA_DATA_DOC, "Transaction will %s logged AppEnum=%d F1=%s F2=%s",
           keep ? "be" : "not be", app, f1, f2);
    r->Excluded = !keep;
}

void CAgentData::ProcessAliases(const TransactionKey& key) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (!settings_.EnableIea || !env_.Rules)
        return;
    ViewData* r = Find(key.pid, key.tid, key.pidOnly);
    if (!r)
        return;
    const bool browser = r->AppId < 3;
    char* titleField = browser ? r->Title : r->Transaction;
    char* urlField = browser ? r->Transaction : r->Title;
    const int index = r->ApplIndex;
    std::string t = env_.Rules->AliasClause(index, titleField);
    if (t.size() > 510)
        t.resize(510);
    LogMsg(LOG_INFO, AREA_DATA_DOC, "Alias_Clause processed Title=%s Length=%d", t.c_str(),
           int(t.size()));
    // An empty answer means that no rule applied: the text stays as it is.
    std::string alias = env_.Rules->AliasTitle(index, t);
    if (!alias.empty())
        t = alias;
    LogMsg(LOG_INFO, AREA_DATA_DOC, "Alias processed Title=%s Length=%d", t.c_str(), int(t.size()));
    alias = env_.Rules->AliasPhrase(index, t);
    if (!alias.empty())
        t = alias;
    LogMsg(LOG_INFO, AREA_DATA_DOC, "Alias_phrase processed Title=%s Length=%d", t.c_str(),
           int(t.size()));
    if (env_.Rows)
        env_.Rows->UpdateTitleSlot(key.pid, key.tid, titleField, t.c_str());
    CopyBounded(titleField, 520, t.c_str());
    LogMsg(LOG_INFO, AREA_DATA_DOC, "Alias URL check %s %s", browser ? "<3" : "3+", urlField);
    const std::string u = env_.Rules->AliasUrl(index, urlField);
    if (u.empty())
        return;
    LogMsg(LOG_INFO, AREA_DATA_DOC, "Alias URL %d replaced %s with %s", int(r->AppId), urlField,
           u.c_str());
    if (env_.Rows)
        env_.Rows->UpdateTitleSlot(key.pid, key.tid, urlField, u.c_str());
    CopyBounded(urlField, 520, u.c_str());
}

// ---- ARM --------------------------------------------------------------------------------

void CAgentData::ReportToArm(const TransactionKey& key, int applIndex, const char* applName,
                             int32_t applicationType) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (!env_.Arm)
        return;
    ViewData* r = Find(key.pid, key.tid, key.pidOnly);
    if (!r)
        return;
    const std::string logon = env_.Rows ? env_.Rows->LogonName() : "";
    TRAN_DATA d{};
    const bool custom = applicationType > 2;
    d.windowTitle = custom ? r->Transaction : r->Title;
    d.uri = custom ? r->Title : r->Transaction;
    d.logonId = logon.c_str();
    d.startTimeUTC = int32_t(r->StartTime);
    d.responseTime = int32_t(r->ResponseTime);
    d.clientTime = int32_t(r->ClientTime);
    d.networkTime = int32_t(r->FinalNetworkTime);
    d.applicationTime = int32_t(r->ServerTime);
    d.connectTime = int32_t(r->ConnectTime);
    d.downloadTime = int32_t(r->DownloadTime);
    d.totalBytes = int32_t(r->BytesReceived + r->BytesSent);
    if (d.networkTime == 0 && d.connectTime == 0 && d.downloadTime == 0) {
        LogMsg(LOG_INFO, AREA_ALWAYS,
               "Failed segmentation test: NetworkTime %f ConnectTime %f DownloadTime %f ",
               double(d.networkTime), double(d.connectTime), double(d.downloadTime));
        return;
    }
    env_.Arm->ReportTransaction(applIndex, applName, d);
}

} // namespace qor
