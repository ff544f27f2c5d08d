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
    // Other threads render and change the record meanwhile: they see the old record or
    // the new one, never the zeroed one in between.
    std::lock_guard<std::mutex> file(file_lock_);
    SettingsRecord fresh;
    FillSettingsDefaults(fresh, citrix_);
    if (std::FILE* f = std::fopen(path, "rb")) {
        uint8_t bytes[kSettingsRecordSize];
        const size_t got = std::fread(bytes, 1, sizeof bytes, f);
        std::fclose(f);
        std::memcpy(&fresh, bytes, got);
    }
    if (fresh.word[sw::FORMAT] == 1 && fresh.word[sw::INPUT_SYMPATHY_TIME] == 100) {
        fresh.word[sw::INPUT_SYMPATHY_TIME] = 10;
        fresh.word[sw::FORMAT] = 2;
    }
    {
        std::lock_guard<std::mutex> g(lock_);
        record_ = fresh;
        CopyTraceSettings(fresh);
    }
    exists_ = true;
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

void AgentSettings::SetTraceCopies(const TraceSettings& t) {
    agentTraceLevel_ = t.agentLevel;
    agentAreaMask_ = t.agentMask;
    hookTraceLevel_ = t.hookLevel;
    hookAreaMask_ = t.hookMask;
    int32_t count = t.moduleCount < 0 ? 0 : t.moduleCount;
    if (count > static_cast<int32_t>(kTracedModuleCount))
        count = kTracedModuleCount;
    tracedModuleCount_ = count;
    std::memset(tracedModules_, 0, sizeof tracedModules_);
    for (int32_t i = 0; i < count && t.modules; ++i)
        std::memcpy(tracedModules_[i], t.modules[i], kTracedModuleNameSize - 1);
    AgentLog().traceLevel = agentTraceLevel_;
    AgentLog().areaMask = agentAreaMask_;
}

AgentSettings& ProcessSettings() {
    static AgentSettings settings;
    return settings;
}

void AgentSettings::CopyTraceSettings(const SettingsRecord& from) {
    agentTraceLevel_ = from.word[sw::AGENT_TRACE_LEVEL];
    agentAreaMask_ = static_cast<uint32_t>(from.word[sw::AGENT_AREA_MASK]);
    hookTraceLevel_ = from.word[sw::HOOK_TRACE_LEVEL];
    hookAreaMask_ = static_cast<uint32_t>(from.word[sw::HOOK_AREA_MASK]);
    int32_t count = from.word[sw::TRACED_MODULE_COUNT];
    if (count < 0)
        count = 0;
    if (count > static_cast<int32_t>(kTracedModuleCount))
        count = kTracedModuleCount;
    tracedModuleCount_ = count;
    std::memset(tracedModules_, 0, sizeof tracedModules_);
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(tracedModules_[i], from.TracedModuleBytes(i), kTracedModuleNameSize - 1);
    AgentLog().traceLevel = agentTraceLevel_;
    AgentLog().areaMask = agentAreaMask_;
}

bool AgentSettings::WriteConfigFile(const char* path) {
    std::lock_guard<std::mutex> file(file_lock_);
    return WriteFileLocked(path);
}

bool AgentSettings::ApplyAndStore(const char* text, bool urlOptionsLocked, const char* path) {
    std::lock_guard<std::mutex> file(file_lock_);
    ApplySettingsString(text, urlOptionsLocked);
    return WriteFileLocked(path);
}

bool AgentSettings::WriteFileLocked(const char* path) {
    const SettingsRecord record = Snapshot();
    const std::string temp = std::string(path) + ".new";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "Error creating or opening data configuration file... Cannot save "
               "configuration settings.");
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error writing data configuration file...");
        return false;
    }
    const size_t put = std::fwrite(&record, 1, sizeof record, f);
    const bool closed = std::fclose(f) == 0;
    if (put != sizeof record || !closed || !ReplaceFileWith(temp.c_str(), path)) {
        std::remove(temp.c_str());
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error writing data configuration file...");
        return false;
    }
    return true;
}

} // namespace qor
