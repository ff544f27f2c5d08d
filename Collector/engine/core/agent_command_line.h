// The Collector's command line: running mode, log options, ports and retention days.
#pragma once

#include "user_profile.h"

#include <cstdint>

namespace qor {

enum RunningMode : int32_t {
    MODE_HIDDEN = 0,
    MODE_NORMAL = 1,
    MODE_ADMIN = 2,
    MODE_DEBUG = 3,
};

// "NORMAL", "ADMIN", "DEBUG"; any other value "HIDDEN".
const char* ModeName(int32_t mode);

// What the command line decides, kept for the whole run.
struct RunState {
    int32_t mode = MODE_HIDDEN;
    int32_t debugFlag = 0;
    int32_t startMode = 0; // mode after the last switch; -1 once the window was placed
    uint8_t logRestart = 0;
    int32_t logSizeLimitKb = 0; // 0 = no limit
    int32_t lockMemory = 0;
    int32_t historyRetentionDays = 0;  // 0 = none
    int32_t listenPortOverride = 0;    // 0 = none
    int32_t mgrClientPortOverride = 0; // 0 = none

    bool IsHiddenMode() const { return mode == MODE_HIDDEN; }
    bool IsNormalMode() const { return mode == MODE_NORMAL; }
    bool IsDebugMode() const { return mode == MODE_DEBUG; }
};

// The process's own values.
RunState& AgentRunState();

// Logs "Switching from %s mode to %s mode!" unless old is HIDDEN.
void LogModeSwitch(int32_t oldMode, int32_t newMode);

class CAgentCommandLineInfo {
public:
    CAgentCommandLineInfo(RunState& state, const Profile& profile)
        : state_(state), profile_(profile) {}
    // One argument, the switch character already removed when isSwitch.
    void ParseParam(const char* param, bool isSwitch, bool isLast);

private:
    RunState& state_;
    const Profile& profile_;
};

// Splits argv[1..] as the class library does: "-" or "/" first makes a switch.
void ParseCommandLine(CAgentCommandLineInfo& info, int argc, const char* const* argv);

// After parsing, at the start of the instance: a mode still HIDDEN takes the stored mode.
void CompleteRunningMode(RunState& state, const Profile& profile);

// Hands the log options of the command line to the log writer (the size limit).
void ApplyLogOptions(const RunState& state);

// Whether "/nf" occurs in the command line, ignoring case.
bool HasNewNetworkFormulaSwitch(const char* commandLine);
// 1 or 0, worked out from the process's command line at the first call and kept.
// Outside Windows the command line is the one given to SetNetworkFormulaCommandLine.
int IsNewNetworkFormula();
void SetNetworkFormulaCommandLine(const char* commandLine);

} // namespace qor
