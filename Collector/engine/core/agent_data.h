// CAgentData: the Collector's store of transactions in progress, their timing and the
// history record each one becomes when it leaves. Window-free: the clock, the list view,
// the behaviour rules, the history file and the ARM client come in through interfaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "arm_records.h"
#include "behaviour_rules.h"
#include "shared_memory.h"
#include "text_copy.h"
#include "transaction_key.h"
#include "transaction_rows.h"

namespace qor {

enum TransactionState : int32_t {
    CONNECTING = 1,
    INTERRUPTED = 2,
    DOWNLOADING = 3,
    STOPPED = 4,
    FTPED = 6,
    FTPCANCELLED = 7,
    COMPLETED = 9,
    FTPING = 10,
    ACTIVE = 11,
    CONNECT_FAILED = 12,
};

inline constexpr int kInterestSteps = 17;
inline constexpr int32_t kInterestBreak = 5;
inline constexpr int32_t kInterestNotMeasured = 6;

// Tick count in ms (wraps at 2^32) and wall-clock time in ms since 1970 UTC.
class AgentClock {
public:
    virtual ~AgentClock() = default;
    virtual uint32_t Tick() = 0;
    virtual uint64_t UtcMillis() = 0;
};

// Time-zone texts of history fields 15 and 16, taken when a record is written.
struct TimeZoneTexts {
    std::string Name;
    std::string Bias;
};
class TimeZoneSource {
public:
    virtual ~TimeZoneSource() = default;
    virtual TimeZoneTexts Current() = 0;
};

// Where history lines go: the day file writer on Win32, a recording sink in tests.
class HistoryOutput {
public:
    virtual ~HistoryOutput() = default;
    virtual void WriteEncryptedFile(const std::string& line) = 0;
    // Closes the file; held-back lines get a last chance and the rest are reported lost.
    virtual void Close() = 0;
};

// The ARM client as the store uses it.
class ArmReporter {
public:
    virtual ~ArmReporter() = default;
    virtual void ReportTransaction(int applIndex, const char* applName, const TRAN_DATA& data) = 0;
    virtual void Unload() = 0;
};

struct ViewData {
    uint32_t StartTick;
    uint32_t ConnectStartTick;
    uint32_t DownloadStartTick;
    uint32_t ActivityTick;
    uint32_t ConnectTime;
    uint32_t DownloadTime;
    uint32_t ResponseTime;
    uint32_t BrowseTime;
    int32_t State;
    int32_t InterestCount;
    int32_t Interest;
    uint32_t PrevDownloadTime;
    char Transaction[521];
    char Title[521];
    char SubTitle[260];
    char FromTitle[511];
    char ToTitle[511];
    uint32_t StartTime;
    uint32_t AppId;
    char ModName[32];
    uint32_t Pid;
    uint32_t Tid;
    char ApplName[20];
    int32_t ApplIndex;
    char Url[521];
    float PerformanceIndex;
    bool Excluded;
    uint32_t LastUpdateTick;
    char ApiTransactionName[260];
    int32_t ApiTransactionFlag;
    uint32_t ClientTime;
    uint32_t SdsElapsed;
    uint32_t Rtt1;
    uint32_t Rtt2;
    float NetworkTime;
    float FinalNetworkTime;
    uint32_t ServerTime;
    int32_t SegmentCode;
    uint32_t PacketsSent;
    uint32_t PacketsReceived;
    uint32_t BytesSent;
    uint32_t BytesReceived;
    float RttUsed;
    uint32_t ServerAddress;
    char SapSelection[3];
    char SapId[21];
    int32_t HttpFolded;
    int32_t HttpBytes;
    int32_t HttpRequests;
    uint32_t HttpActivityTick;
    bool HttpTimed;
    char StatusText[260];
    bool HttpUrlFlag;
    uint32_t SdsReceiveTick;
    bool PidOnly; // part of the key
};

struct PendingStart {
    uint32_t Pending;
    uint32_t Pid;
    uint32_t Tid;
    uint32_t Tick;
    int32_t EntryIndex;
    char Title[260];
    char Exe[34];
};

// Copies of the settings the store decides by (the document keeps them current).
struct StoreSettings {
    int32_t EnableHistoryLog = 1;
    int32_t EnableIea = 0;
    int32_t ExcludeMsecsFlag = 0;
    uint32_t ExcludeMsecs = 0;
    int32_t LogDebugSegmentation = 0;
    int32_t HistoryExcludeLogonId = 0;
    bool Citrix = false;
    bool NewNetworkFormula = false; // "/nf"
};

struct StoreEnvironment {
    AgentClock* Clock = nullptr;
    TimeZoneSource* TimeZone = nullptr;
    TransactionRows* Rows = nullptr;
    BehaviourRules* Rules = nullptr;
    HistoryOutput* History = nullptr;
    ArmReporter* Arm = nullptr; // null: ARM reporting off
    SharedMemory* Shared = nullptr;
    float (*PerformanceIndex)() = nullptr;
};

// "^" becomes a blank and codes 1 to 31 become "." so that a text cannot split a field
// or a record of the history line.
std::string CleanHistoryText(const char* text);

// Hash of a key: the decimal process id followed by the decimal thread id, read back as a
// 32-bit number saturated at 2147483647 (the process id alone for pid-only keys). Only the
// bucket comes from it; records are told apart by the exact triple.
uint32_t KeyHash(uint32_t pid, uint32_t tid, bool pidOnly);

class CAgentData {
public:
    static constexpr int kBuckets = 17;
    static constexpr int kBlockSize = 10;

    CAgentData(const StoreEnvironment& env, const StoreSettings& settings);
    virtual ~CAgentData();
    CAgentData(const CAgentData&) = delete;
    CAgentData& operator=(const CAgentData&) = delete;

    StoreSettings& Settings() { return settings_; }
    bool ArmActive() const { return env_.Arm != nullptr; }
    std::recursive_mutex& Lock() { return lock_; }

    // Record life.
    int MAPCreateData(uint32_t pid, uint32_t tid, int32_t state, float performanceIndex,
                      bool pidOnly);
    void InitDataEntry(ViewData* r, uint32_t pid, uint32_t tid, int32_t state,
                       float performanceIndex);
    int ResetDataEntry(uint32_t pid, uint32_t tid, int32_t state, bool pidOnly, const char* label);
    void ReleaseDataEntry(const TransactionKey& key);
    ViewData* GetDataPointer(const TransactionKey& key);
    // The closing walk: every record leaves in iteration order, goes to history and is freed.
    void CloseAll();
    size_t Count() const { return views_.Count(); }
    void DocumentMap();
    void OnAppError(const char* applName, const char* reason);

    // Pending starts.
    bool CreatePendingSlot(const NotificationBlock& block);
    bool CheckPendingStart(NotificationBlock& block);
    size_t PendingCount() const { return pending_.Count(); }

    // State and small values.
    void SetTransactionState(uint32_t pid, uint32_t tid, int32_t state, bool pidOnly);
    int32_t GetTransactionState(const TransactionKey& key);
    uint32_t GetResponseTime(const TransactionKey& key);
    uint32_t GetStartTick(const TransactionKey& key);
    void StampActivity(const TransactionKey& key);
    void SetBrowseTime(const TransactionKey& key, uint32_t value);
    int32_t AddBrowseInterest(const TransactionKey& key);
    void SetAppId(const TransactionKey& key, uint32_t id);
    void SetApplIndex(const TransactionKey& key, int32_t index);
    void SetPerformanceIndex(const TransactionKey& key, float value);
    uint32_t GetLastUpdateTick(const TransactionKey& key);
    void SetLastUpdateTick(const TransactionKey& key);
    void SetApiTransactionName(const TransactionKey& key, const char* text);
    void SetApiTransactionFlag(const TransactionKey& key);
    bool GetApiTransactionName(const TransactionKey& key, std::string& out);
    void SetSapIdentity(const TransactionKey& key, const char* selection,
                        const char* identification);
    void SetStatusText(const TransactionKey& key, const char* text);
    std::string GetStatusText(const TransactionKey& key);
    void SetSubTitle(const TransactionKey& key, const char* text);
    void SetHttpUrlFlag(const TransactionKey& key, bool value);
    bool GetHttpUrlFlag(const TransactionKey& key);

    // Texts.
    void SetTransactionTitle(uint32_t pid, uint32_t tid, const char* transaction, const char* title,
                             bool pidOnly, const char* who, int where);
    void SetTransactionText(uint32_t pid, uint32_t tid, const char* text, bool pidOnly);
    void SetTitle2(uint32_t pid, uint32_t tid, const char* title, bool pidOnly);
    void SetFromTitle(uint32_t pid, uint32_t tid, const char* text, bool pidOnly);
    void SetToTitle(uint32_t pid, uint32_t tid, const char* text, bool pidOnly);
    std::string GetTransactionTitle(const TransactionKey& key);
    bool SetApplNames(uint32_t pid, uint32_t tid, const char* moduleName, const char* applName,
                      bool pidOnly);

    // Output decisions.
    void ExcludeCheck(const TransactionKey& key);
    void ProcessAliases(const TransactionKey& key);

    // Timing.
    uint32_t GetConnectTime(const TransactionKey& key);
    uint32_t StampConnectTime(const TransactionKey& key);
    uint32_t GetDownloadTime(const TransactionKey& key);
    void SetDownloadTime(const TransactionKey& key, uint32_t value);
    uint32_t SetStampedDownloadTime(const TransactionKey& key, uint32_t stamp, int flag);
    uint32_t SetClientTime(const TransactionKey& key);
    void SetFinalClientTime(const TransactionKey& key, uint32_t value);
    void SetClientNetworkTime(const TransactionKey& key, uint32_t client, float network);
    void SetServerTime(const TransactionKey& key, uint32_t value);
    uint32_t GetClientTime(const TransactionKey& key);
    float GetNetworkTime(const TransactionKey& key);
    uint32_t GetSdsElapsed(const TransactionKey& key);
    int32_t GetSegmentCode(const TransactionKey& key);
    uint32_t GetConnectTimeValue(const TransactionKey& key);
    void SetSdsReceiveTick(const TransactionKey& key, uint32_t tick);
    void UpdateSdsElapsed(const TransactionKey& key);
    void SetRoundTripTimes(const TransactionKey& key, uint32_t rtt1, uint32_t rtt2,
                           uint32_t address);
    int MarkSegmented(const TransactionKey& key, uint32_t address);
    void CountNetworkTime(const TransactionKey& key, int32_t length, uint32_t smallSize,
                          uint32_t largeSize, int kind);
    void SaveHttpConnectTime(const TransactionKey& key, uint32_t value);
    void ExtendHttpConnectTime(const TransactionKey& key);
    uint32_t CalculateHttpDownloadTime(const TransactionKey& key);
    bool AddAndCheckTime(uint32_t pid, int32_t bytes, int32_t requests, uint32_t timeout, int port,
                         const char* label);
    std::string GetNetworkSummary(const TransactionKey& key);
    void CheckSegmentation(const char* name, ViewData* r);

    // History.
    void FormatHistoryData(ViewData* r);
    // The history line of a record as it would be written now (no decisions, no side effects
    // on the view); FormatHistoryData prepares the record first.
    std::string BuildHistoryLine(const ViewData& r, uint64_t nowUtcMs);
    void LogSegmentBytes(const ViewData* r);

    // ARM.
    void ReportToArm(const TransactionKey& key, int applIndex, const char* applName,
                     int32_t applicationType);

private:
    // Hash map with 17 buckets keyed by the exact (pid, tid, pid-only) triple; its nodes
    // come from blocks of ten. New nodes go to the front of their bucket.
    class Map {
    public:
        struct Node {
            Node* next;
            uint32_t pid, tid;
            bool pidOnly;
            void* value;
        };
        Map() = default;
        ~Map();
        Map(const Map&) = delete;
        Map& operator=(const Map&) = delete;
        void* Find(uint32_t pid, uint32_t tid, bool pidOnly) const;
        void* Take(uint32_t pid, uint32_t tid, bool pidOnly);
        // false when no node could be had.
        bool Insert(uint32_t pid, uint32_t tid, bool pidOnly, void* value);
        // Takes the first node in iteration order; null when empty.
        void* TakeFirst();
        size_t Count() const { return count_; }
        Node* const* Buckets() const { return buckets_; }

    private:
        static size_t Bucket(uint32_t pid, uint32_t tid, bool pidOnly);
        Node* buckets_[kBuckets] = {};
        Node* free_ = nullptr;
        struct Block;
        Block* blocks_ = nullptr;
        size_t count_ = 0;
    };

public:
    // Walk over the records in iteration order (bucket 0 to 16, newest first in a bucket).
    template <class F> void ForEach(F f) {
        std::lock_guard<std::recursive_mutex> g(lock_);
        for (int b = 0; b < kBuckets; ++b)
            for (Map::Node* n = views_.Buckets()[b]; n; n = n->next)
                f(*static_cast<ViewData*>(n->value));
    }

private:
    uint32_t Now() { return env_.Clock->Tick(); }
    ViewData* Find(uint32_t pid, uint32_t tid, bool pidOnly);
    const ApplicationEntry* Entry(int index) const;
    ApplicationEntry* MutableEntry(int index);

    StoreEnvironment env_;
    StoreSettings settings_;
    std::recursive_mutex lock_;
    Map views_;
    Map pending_;
};

// The split of a completed transaction into client, network and server time; fills the
// row's three columns. Returns the status code for the segmentation display (2 split
// without overflow, 1 with overflow) or 0 when nothing was split.
int SetSegmentTimes(CAgentData& store, uint32_t pid, uint32_t tid, bool pidOnly,
                    TransactionRows* rows, int row, bool haveSharedMemory);

} // namespace qor
