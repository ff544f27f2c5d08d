// Reading and writing QorAgent.Set, and the trace settings it carries.
#include "agent_log.h"
#include "agent_log_control.h"
#include "agent_settings.h"
#include "replace_file.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace qor {

void AgentSettings::ReadConfigFile(const char* path) {
    FillSettingsDefaults(record_, citrix_);
    exists_ = true;
    if (std::FILE* f = std::fopen(path, "rb")) {
        uint8_t bytes[kSettingsRecordSize];
        const size_t got = std::fread(bytes, 1, sizeof bytes, f);
        std::fclose(f);
        std::memcpy(&record_, bytes, got);
    }
    if (record_.word[sw::FORMAT] == 1 && record_.word[sw::INPUT_SYMPATHY_TIME] == 100) {
        record_.word[sw::INPUT_SYMPATHY_TIME] = 10;
        record_.word[sw::FORMAT] = 2;
    }
    CopyTraceSettings();
    if (agentTraceLevel_ >= 2)
        LogTraceSettings(Trace());
}

TraceSettings AgentSettings::Trace() const {
    TraceSettings t;
    t.agentLevel = agentTraceLevel_;
    t.agentMask = agentAreaMask_;
    t.hookLevel = hookTraceLevel_;
    t.hookMask = hookAreaMask_;
    t.moduleCount = tracedModuleCount_;
    t.modules = tracedModules_;
    return t;
}

AgentSettings& ProcessSettings() {
    static AgentSettings settings;
    return settings;
}

void AgentSettings::CopyTraceSettings() {
    agentTraceLevel_ = record_.word[sw::AGENT_TRACE_LEVEL];
    agentAreaMask_ = static_cast<uint32_t>(record_.word[sw::AGENT_AREA_MASK]);
    hookTraceLevel_ = record_.word[sw::HOOK_TRACE_LEVEL];
    hookAreaMask_ = static_cast<uint32_t>(record_.word[sw::HOOK_AREA_MASK]);
    int32_t count = record_.word[sw::TRACED_MODULE_COUNT];
    if (count < 0)
        count = 0;
    if (count > static_cast<int32_t>(kTracedModuleCount))
        count = kTracedModuleCount;
    tracedModuleCount_ = count;
    std::memset(tracedModules_, 0, sizeof tracedModules_);
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(tracedModules_[i], record_.TracedModuleBytes(i), kTracedModuleNameSize - 1);
    AgentLog().traceLevel = agentTraceLevel_;
    AgentLog().areaMask = agentAreaMask_;
}

bool AgentSettings::WriteConfigFile(const char* path) {
    const std::string temp = std::string(path) + ".new";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "Error creating or opening data configuration file... Cannot save "
               "configuration settings.");
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error writing data configuration file...");
        return false;
    }
    const size_t put = std::fwrite(&record_, 1, sizeof record_, f);
    const bool closed = std::fclose(f) == 0;
    if (put != sizeof record_ || !closed || !ReplaceFileWith(temp.c_str(), path)) {
        std::remove(temp.c_str());
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error writing data configuration file...");
        return false;
    }
    return true;
}

} // namespace qor
