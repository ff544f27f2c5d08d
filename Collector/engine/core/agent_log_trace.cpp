// The dump of the agent's and the hook's trace settings.
#include "agent_log.h"
#include "agent_log_control.h"

#include <cstring>
#include <string>

namespace qor {

const char* TraceLevelName(int32_t level) {
    switch (level) {
    case 1:
        return "Error";
    case 2:
        return "Info";
    case 3:
        return "Path";
    case 4:
        return "State";
    default:
        return "Unknown";
    }
}

namespace {

struct AreaName {
    uint32_t bit;
    const char* text;
};

std::string AreaList(uint32_t mask, const AreaName* names, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i)
        if (mask & names[i].bit)
            out += names[i].text;
    return out;
}

} // namespace

void LogTraceSettings(const TraceSettings& t) {
    static const AreaName kAgent[] = {{1, " Data/Doc"}, {2, " View"},     {4, " Behavior"},
                                      {8, " Arm Api"},  {16, " SDS Api"}, {32, " Socket"}};
    // The hook's order is its own: SendMsg before GetMsg.
    static const AreaName kHook[] = {{1, " Main"},      {2, " WinMsgs"},    {8, " SendMsg"},
                                     {4, " GetMsg"},    {16, " CustomApp"}, {32, " Browser"},
                                     {64, " Functions"}};
    LogMsg(LOG_INFO, AREA_ALWAYS, "Agent trace set to %s level.", TraceLevelName(t.agentLevel));
    LogMsg(LOG_INFO, AREA_ALWAYS, "Agent areas%s will be traced.",
           AreaList(t.agentMask, kAgent, sizeof kAgent / sizeof kAgent[0]).c_str());
    LogMsg(LOG_INFO, AREA_ALWAYS, "Hook trace set to %s level.", TraceLevelName(t.hookLevel));
    LogMsg(LOG_INFO, AREA_ALWAYS, "Hook areas%s will be traced.",
           AreaList(t.hookMask, kHook, sizeof kHook / sizeof kHook[0]).c_str());
    LogMsg(LOG_INFO, AREA_ALWAYS, "The following files will be traced in the hook:");
    int32_t count = t.moduleCount;
    if (count < 0 || !t.modules)
        count = 0;
    if (count > static_cast<int32_t>(kTracedModules))
        count = kTracedModules;
    for (int32_t i = 0; i < count; ++i) {
        char name[kTracedModuleName];
        std::memcpy(name, t.modules[i], kTracedModuleName - 1);
        name[kTracedModuleName - 1] = '\0';
        LogMsg(LOG_INFO, AREA_ALWAYS, "   %s", name);
    }
}

} // namespace qor
