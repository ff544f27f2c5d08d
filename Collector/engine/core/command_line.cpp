// The switches of the Collector's command line.
#include "agent_command_line.h"
#include "agent_log.h"
#include "agent_log_control.h"
#include "c_number.h"

#include <cctype>
#include <cstring>
#include <string>

namespace qor {

const char* ModeName(int32_t mode) {
    switch (mode) {
    case MODE_NORMAL:
        return "NORMAL";
    case MODE_ADMIN:
        return "ADMIN";
    case MODE_DEBUG:
        return "DEBUG";
    default:
        return "HIDDEN";
    }
}

RunState& AgentRunState() {
    static RunState state;
    return state;
}

void LogModeSwitch(int32_t oldMode, int32_t newMode) {
    if (oldMode != MODE_HIDDEN)
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Switching from %s mode to %s mode!", ModeName(oldMode),
               ModeName(newMode));
}

namespace {

std::string TrimTrailingBlanks(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

int32_t Decimal(const std::string& s, size_t from) {
    return from < s.size() ? ReadCNumber(s.data() + from, s.size() - from, 10) : 0;
}

int32_t CNotation(const std::string& s, size_t from) {
    return from < s.size() ? ReadCNumber(s.data() + from, s.size() - from, 0) : 0;
}

} // namespace

void CAgentCommandLineInfo::ParseParam(const char* param, bool isSwitch, bool /*isLast*/) {
    if (!isSwitch || !param)
        return;
    std::string sw(param);
    for (char& c : sw)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    if (sw == "admin") {
        LogModeSwitch(state_.mode, MODE_ADMIN);
        state_.mode = MODE_ADMIN;
    }
    if (sw == "normal") {
        LogModeSwitch(state_.mode, MODE_NORMAL);
        state_.mode = MODE_NORMAL;
    }
    if (sw == "debug") {
        LogModeSwitch(state_.mode, MODE_DEBUG);
        state_.debugFlag = 1;
        state_.mode = MODE_DEBUG;
    } else if (state_.mode != MODE_DEBUG && state_.mode != MODE_ADMIN) {
        // A stored mode replaces HIDDEN and NORMAL.
        state_.mode = GetStoredMode(profile_, state_.mode);
    }
    state_.startMode = state_.mode;

    if (sw.find("ld") != std::string::npos) {
        const std::string t = TrimTrailingBlanks(sw);
        if (t.size() > 20)
            return;
        if (t.size() > 2)
            state_.historyRetentionDays = Decimal(t, 2);
    }
    if (!sw.empty() && sw[0] == 'p') {
        if (sw == "p") {
            state_.logRestart = 1;
            LogMsg(LOG_INFO, AREA_ALWAYS, "Restart Log set");
        } else {
            const std::string rest = sw.substr(1);
            const int64_t multiplier = rest.back() == 'm' ? 1024 : 1;
            int64_t limit = int64_t(Decimal(rest, 0)) * multiplier;
            if (limit > INT32_MAX)
                limit = INT32_MAX;
            if (limit < INT32_MIN)
                limit = INT32_MIN;
            state_.logSizeLimitKb = static_cast<int32_t>(limit);
            LogMsg(LOG_INFO, AREA_ALWAYS, "Filesize limited to %dK bytes",
                   static_cast<int>(state_.logSizeLimitKb));
        }
    }
    if (sw == "lockmemory")
        state_.lockMemory = 1;
    if (sw.find("rqport") != std::string::npos) {
        const std::string t = TrimTrailingBlanks(sw);
        if (t.size() > 20)
            return;
        if (t.size() > 6)
            state_.listenPortOverride = CNotation(t, 6);
    }
    if (sw.find("ruxport") != std::string::npos) {
        const std::string t = TrimTrailingBlanks(sw);
        if (t.size() <= 20 && t.size() > 7)
            state_.mgrClientPortOverride = CNotation(t, 7);
    }
}

void ParseCommandLine(CAgentCommandLineInfo& info, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!a)
            continue;
        const bool isSwitch = a[0] == '-' || a[0] == '/';
        info.ParseParam(isSwitch ? a + 1 : a, isSwitch, i == argc - 1);
    }
}

void CompleteRunningMode(RunState& state, const Profile& profile) {
    if (state.mode == MODE_HIDDEN)
        state.mode = GetStoredMode(profile, MODE_HIDDEN);
}

void ApplyLogOptions(const RunState& state) {
    AgentLog().sizeLimitKb = state.logSizeLimitKb;
}

bool HasNewNetworkFormulaSwitch(const char* commandLine) {
    if (!commandLine)
        return false;
    std::string s(commandLine);
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s.find("/nf") != std::string::npos;
}

} // namespace qor
