#include "application_data.h"

#include "behavior_manager.h"
#include "text_copy.h"

#include <cstring>

namespace qor {

namespace {
} // namespace

void WriteHookTraceSettings(SharedMemory& m, const SettingsRecord& s) {
    m.HookTraceSettings = static_cast<uint32_t>(s.word[sw::HOOK_TRACE_LEVEL]);
    m.HookTraceAreas = static_cast<uint32_t>(s.word[sw::HOOK_AREA_MASK]);
    m.HookTraceNameCount = 0;
    int32_t count = s.word[sw::TRACED_MODULE_COUNT];
    if (count < 0)
        count = 0;
    if (count > kMaxTraceNames)
        count = kMaxTraceNames;
    for (int32_t i = 0; i < count; ++i) {
        const char* name = s.TracedModuleBytes(static_cast<size_t>(i));
        size_t n = strnlen(name, sizeof m.HookTraceNames[i] - 1);
        std::memcpy(m.HookTraceNames[i], name, n);
        m.HookTraceNames[i][n] = 0;
        m.HookTraceNameCount = static_cast<uint32_t>(i + 1);
    }
}

void WriteLogPlace(SharedMemory& m, const std::string& folder, uint32_t sizeLimitKb) {
    CopyBounded(m.LogDirectory, folder, sizeof m.LogDirectory - 1);
    m.LogSizeLimitKb = sizeLimitKb;
}

void WriteTimesAndTitleFlags(SharedMemory& m, const SettingsRecord& s) {
    m.UpdateSympathyTime = static_cast<uint32_t>(s.word[sw::UPDATE_SYMPATHY_TIME]);
    m.SizeMoveSympathyTime = static_cast<uint32_t>(s.word[sw::SIZEMOVE_SYMPATHY_TIME]);
    m.FocusSympathyTime = static_cast<uint32_t>(s.word[sw::FOCUS_SYMPATHY_TIME]);
    m.Notification.TitlesInZOrder = s.word[sw::TITLE_STYLE] == kTitleStyleZOrder ? 1 : 0;
    m.Notification.ReverseTitles = s.word[sw::REVERSE_TITLES] == 1 ? 1 : 0;
}

int WriteApplicationRecords(SharedMemory& m, const CBehaviorManager& store) {
    int count = store.GetModuleCount();
    if (count < 0)
        count = 0;
    if (count > kMaxApplications)
        count = kMaxApplications;
    uint32_t previous = m.ApplicationCount;
    if (previous > uint32_t(kMaxApplications))
        previous = kMaxApplications;
    m.ApplicationCount = static_cast<uint32_t>(count);
    for (int i = 0; i < count; ++i) {
        ApplicationEntry& r = m.Applications[i];
        std::string name = store.GetModuleName(i);
        if (name.empty() || std::strncmp(r.ModuleName, name.c_str(), sizeof r.ModuleName) != 0)
            std::memset(&r, 0, sizeof r);
        if (name.empty())
            continue;
        CopyBounded(r.ModuleName, name, 29);
        std::string app = store.GetAppName(i);
        CopyBounded(r.AppName, app.empty() ? std::string("Custom") : app, 19);
        store.GetStartDefinitions(r.Start, i);
        store.GetStartRangeDefinitions(r.StartRange, i);
        store.GetEndDefinitions(r.End, i);
        store.GetEndUpdateTimeDefinitions(r.EndUpdateTime, i);
        store.GetUpdateDefinitions(r.Update, i);
        store.GetIgnoreDefinitions(r.Ignore, i);
        store.GetSdsStartDefinition(&r.SdsStart, i);
        store.GetSdsUpdateDefinition(&r.SdsUpdate, i);
        store.GetTitleFromWinIdDefinitions(r.StatusTexts, i);
        r.AppId = static_cast<int32_t>(store.GetAppId(i));
        r.UsePidOnly = store.GetUsePidOnly(i);
        r.Language = store.GetLanguage(i);
        r.Timeout = static_cast<int32_t>(store.GetTimeout(i));
        r.CustomMethod = static_cast<int32_t>(store.GetUseCustomMethod(i));
        r.UrlControlId = static_cast<int32_t>(store.GetUrlControlId(i));
        r.ServerAddress = 0;
        r.ApiActive = 0;
        r.DetectAbend = store.GetDetectAbend(i);
    }
    for (uint32_t i = static_cast<uint32_t>(count); i < previous; ++i)
        std::memset(&m.Applications[i], 0, sizeof m.Applications[i]);
    return count;
}

} // namespace qor
