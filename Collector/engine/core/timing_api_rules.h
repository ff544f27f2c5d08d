// Window-free decisions of the Collector's timing-interface transactions (codes 15 to 18):
// which application and owner a notification belongs to, what a start sets up, what each
// kind of completion does, and how the response time is split.
#pragma once

#include "shared_memory.h"

#include <cstddef>
#include <cstdint>

namespace qor::timing {

inline constexpr int32_t kTimingAppId = 90; // application type of these transactions
inline constexpr int32_t kChainedAppId = 7; // takes its owner from the record before it
inline constexpr int32_t kActiveState = 11;
inline constexpr int32_t kCompletedState = 9;
inline constexpr int kActiveImage = 9;
inline constexpr int kCompletedImage = 7;
inline constexpr char kNotAvailable[] = "N/A";
inline constexpr char kInitialInterest[] = "Initial";
inline constexpr size_t kTransactionTextMax = 259;
inline constexpr float kUpdateApplicationShare = 0.15f;
inline constexpr float kCompleteApplicationShare = 0.05f;

// Upper-cases exe in place and returns the index of the record whose module name equals
// it, or -1. An empty name matches no record (unused records have empty names).
int FindModuleByExe(char* exe, const ApplicationEntry* records, int count = kMaxApplications);

enum class PellamStep { Start, Complete };

// Whose transaction a notification is.
struct PellamOwner {
    int foundIndex = -1; // record whose module matched the executable
    int index = -1;      // record for names, rules, ARM and the server name; -1 none
    int idsFrom = -1;    // record whose last-event ids became the owner's, or -1
    bool pidOnly = true; // the active row is looked up by process alone
    char exe[34] = "";   // the executable name, upper case
    char appName[21] = "";
    uint32_t pid = 0;
    uint32_t tid = 0;
};

// From the block's executable name, process and thread id. For a chained record (APP_ID 7
// above index 0) the ids are those of the record before it; on completion that record
// also becomes the index.
PellamOwner ResolvePellamOwner(const ApplicationEntry* records, const char* exe, uint32_t pid,
                               uint32_t tid, PellamStep step);

// What a start sets up besides stopping the key's active transaction.
struct PellamStartPlan {
    PellamOwner owner;
    char key[24] = "";    // "pid tid"
    char title[260] = ""; // Title column
    char transaction[kTransactionTextMax + 1] = "";
};

PellamStartPlan PlanPellamStart(const ApplicationEntry* records, const NotificationBlock& block);

enum PellamKind : int { PELLAM_UPDATE = 1, PELLAM_STOP = 2, PELLAM_COMPLETE = 3 };

// The steps of one completion, in the order the handler runs them.
struct PellamCompletionPlan {
    bool acts = false;             // an active row whose record is still active
    bool takeDownloadTime = false; // download and total time := the record's download time
    bool logUpdate = false;
    bool markCompleted = false;    // "Completed", image 7, state 9
    bool applyModuleRules = false; // exclusion check and aliases of the application
    bool split = false;
    bool updateForm = false;
    bool reportToArm = false;
    bool closingSteps = false;
};

// haveModule: the notification's executable has an application record. Without one no
// module's rules are applied and nothing is reported to ARM.
PellamCompletionPlan PlanPellamCompletion(int kind, bool haveActiveRow, int32_t recordState,
                                          bool haveModule);

struct SplitInput {
    uint32_t download = 0; // D, ms
    bool responseTimeEnabled = false;
    bool updateForm = false;
    uint32_t clientTime = 0; // the record's
    float networkTime = 0;   // the record's
};

struct SplitResult {
    uint32_t application = 0;
    uint32_t client = 0;
    float network = 0;
    bool showReceiveSummary = false; // update form without overflow
    bool zeroTimeWarning = false;    // client or network time is 0
};

// Application, client and network parts of D; the three never add up to more than D.
SplitResult SplitTimingTransaction(const SplitInput& in);

// The closing steps' transaction text: "server - transaction", or "N/A - transaction"
// when serverName is null or empty; at most maxChars characters into out.
void ComposeClosingText(char* out, size_t maxChars, const char* serverName,
                        const char* transaction);

// The server address whose name the closing text carries, or 0 for "N/A".
uint32_t ClosingServerAddress(const ApplicationEntry* records, const PellamOwner& owner);

} // namespace qor::timing
