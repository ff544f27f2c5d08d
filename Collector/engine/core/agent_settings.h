// The Collector's settings: the record in memory, its file QorAgent.Set, the one-shot
// override file Collector.Tmp and the ^-separated settings text of the control links.
#pragma once

#include "agent_log_control.h"
#include "settings_record.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace qor {

// What the settings text reports about the terminal session option.
enum class Tn3270Presence {
    NotFound, // DOV3270.EXE not on the search path: "OFF"
    Stopped,  // found, not running: "DISABLED"
    Running,  // "ENABLED"
};

// What the text needs from outside the record.
struct SettingsTextContext {
    bool behaviourStoreExists = false; // without it the text is empty
    bool urlOptionsLocked = false;
    bool citrix = false; // the running system, which adds CITRIX_MAX_USER_COUNT
    Tn3270Presence tn3270 = Tn3270Presence::NotFound;
};

// The number after the first "=" of text (which begins with a key), in C notation, up to
// a "^", a line end or the end of the text. -1 when the value is empty at the end of text.
int32_t ParseSettingsNumber(const char* text);

// Renders the record as text. form 1: "QOR_SETTINGS" header; form 2: "#OK".
std::string RenderSettingsText(const SettingsRecord& r, int form, const SettingsTextContext& c);
// Applies the keys found in text (case-sensitive, anywhere) to the record.
void ApplySettingsText(SettingsRecord& r, const char* text, bool urlOptionsLocked);

// Whether DOV3270.EXE lies on the search path (always false off Windows).
bool Tn3270ProgramOnPath();

class AgentSettings {
public:
    explicit AgentSettings(bool citrix = false) : citrix_(citrix) {}

    // The Citrix byte decides the Citrix defaults.
    void SetCitrix(bool citrix) { citrix_ = citrix; }
    bool Citrix() const { return citrix_; }

    // False until the first ReadConfigFile.
    bool Exists() const { return exists_.load(); }
    // The UI thread re-reads the record while the control links' threads read and change
    // it: every access from here on takes the lock, readers work on a snapshot.
    SettingsRecord Snapshot() const {
        std::lock_guard<std::mutex> g(lock_);
        return record_;
    }
    // Runs change(record) under the lock.
    template <class Change> void Update(Change&& change) {
        std::lock_guard<std::mutex> g(lock_);
        change(record_);
    }
    // The record itself, for set-up while no other thread shares the settings.
    SettingsRecord& Record() { return record_; }
    const SettingsRecord& Record() const { return record_; }
    int32_t Word(int index) const {
        if (index < 0 || index >= int(kSettingsWordCount))
            return 0;
        std::lock_guard<std::mutex> g(lock_);
        return record_.word[index];
    }

    // Rebuilds the record from the defaults and the file (short files keep the defaults
    // beyond their end), upgrades format 1, copies the trace settings into the log. The
    // new record is built aside and swapped in whole.
    void ReadConfigFile(const char* path = "QorAgent.Set");
    // Writes a snapshot to a temporary file beside path and replaces path with it.
    bool WriteConfigFile(const char* path = "QorAgent.Set");
    // Applies and deletes the override file; stores the record when a word was set.
    // Returns whether a word was set.
    bool ApplyOverrideFile(const char* overridePath = "Collector.Tmp",
                           const char* settingsPath = "QorAgent.Set");

    std::string GetSettingsString(int form, const SettingsTextContext& c) const {
        return RenderSettingsText(Snapshot(), form, c);
    }
    void ApplySettingsString(const char* text, bool urlOptionsLocked) {
        std::lock_guard<std::mutex> g(lock_);
        ApplySettingsText(record_, text, urlOptionsLocked);
    }
    // Applies a received text and stores the record with no re-read in between (one that
    // came between would bring back the file's old values and lose the text's).
    bool ApplyAndStore(const char* text, bool urlOptionsLocked, const char* path = "QorAgent.Set");

    // Copies made by ReadConfigFile (the count clamped to 0..10, names cut to 31).
    int32_t AgentTraceLevel() const { return agentTraceLevel_; }
    uint32_t AgentAreaMask() const { return agentAreaMask_; }
    int32_t HookTraceLevel() const { return hookTraceLevel_; }
    uint32_t HookAreaMask() const { return hookAreaMask_; }
    int32_t TracedModuleCount() const { return tracedModuleCount_; }
    const char* TracedModule(int i) const {
        return i >= 0 && i < tracedModuleCount_ ? tracedModules_[i] : "";
    }
    // The copies as LogTraceSettings takes them; valid while this object lives.
    TraceSettings Trace() const;
    // Replaces the copies (and the log's filter) with what the Preferences gave; names
    // holds count entries (0 to 10).
    void SetTraceCopies(const TraceSettings& t);

    int32_t GetMaxDisplayLines() const { return Word(sw::MAX_DISPLAY_LINES); }
    int32_t GetLogStatusMsg() const { return Word(sw::LOG_STATUS_MSG); }
    int32_t GetTaskbarIcon() const { return Word(sw::TASKBAR_ICON); }
    int32_t GetTaskbarIconStyle() const { return Word(sw::TASKBAR_ICON); }
    int32_t GetTitleStyle() const { return Word(sw::TITLE_STYLE); }
    int32_t GetReverseTitles() const { return Word(sw::REVERSE_TITLES); }
    int32_t GetEnableHistoryLog() const { return Word(sw::ENABLE_HISTORY_LOG); }
    int32_t GetEnableIea() const { return Word(sw::ENABLE_IEA); }
    int32_t GetExcludeMsecsFlag() const { return Word(sw::EXCLUDE_MSECS_FLAG); }
    int32_t GetExcludeMsecs() const { return Word(sw::EXCLUDE_MSECS); }
    int32_t GetUpdateSympathyTime() const { return Word(sw::UPDATE_SYMPATHY_TIME); }
    int32_t GetInputSympathyTime() const { return Word(sw::INPUT_SYMPATHY_TIME); }
    int32_t GetSizeMoveSympathyTime() const { return Word(sw::SIZEMOVE_SYMPATHY_TIME); }
    int32_t GetFocusSympathyTime() const { return Word(sw::FOCUS_SYMPATHY_TIME); }
    int32_t GetTranThreshold() const { return Word(sw::TRAN_THREASHOLD); }
    int32_t GetMessageSize() const { return Word(sw::MESSAGE_SIZE); }
    int32_t GetFramesUrlSelect() const { return Word(sw::FRAMES_URL_SELECT); }
    int32_t GetResolveServerNames() const { return Word(sw::RESOLVE_SERVER_NAMES); }
    int32_t GetPingSize() const { return Word(sw::PING_SIZE); }
    int32_t GetPingFreq() const { return Word(sw::PING_FREQ); }
    int32_t GetEnableResponseTime() const { return Word(sw::ENABLE_RESPONSE_TIME); }
    int32_t GetDisableTn3270() const { return Word(sw::DISABLE_TN3270); }
    int32_t GetTn3270TraceIo() const { return Word(sw::TN3270_TRACE_IO); }
    int32_t GetTn3270Buffer() const { return Word(sw::TN3270_BUFFER); }
    int32_t GetTn3270Rule() const { return Word(sw::TN3270_RULE); }
    int32_t GetDisplayDebugSegmentation() const { return Word(sw::DISPLAY_DEBUG_SEGMENTATION); }
    int32_t GetLogDebugSegmentation() const { return Word(sw::LOG_DEBUG_SEGMENTATION); }
    int32_t GetEnableIe5Support() const { return Word(sw::ENABLE_IE5_SUPPORT); }
    int32_t GetTn3270HostLanguage() const { return Word(sw::TN_3270_HOST_LANGUAGE); }
    int32_t GetSapGuiIdSelection() const { return Word(sw::SAP_GUI_ID_SELECTION); }
    int32_t GetSapGuiIdDisable() const { return Word(sw::SAP_GUI_ID_DISABLE); }
    int32_t GetCitrixFlag() const { return Word(sw::CITRIX_EDITION); }
    int32_t GetCitrixMaxUserCount() const { return Word(sw::CITRIX_MAX_USER_COUNT); }
    int32_t GetHistoryExcludeLogonId() const { return Word(sw::HISTORY_EXCLUDE_LOGONID); }
    bool IsTn3270TraceAll() const {
        return GetTn3270TraceIo() != 0 && GetTn3270Buffer() != 0 && GetTn3270Rule() != 0;
    }

private:
    void CopyTraceSettings(const SettingsRecord& from);
    bool WriteFileLocked(const char* path);

    bool citrix_;
    std::atomic<bool> exists_{false};
    mutable std::mutex lock_;
    // One user of the file at a time: writers share its temporary name, and a re-read
    // must not come between a change and its store.
    std::mutex file_lock_;
    SettingsRecord record_{};
    int32_t agentTraceLevel_ = 1;
    uint32_t agentAreaMask_ = 0;
    int32_t hookTraceLevel_ = 1;
    uint32_t hookAreaMask_ = 0;
    int32_t tracedModuleCount_ = 0;
    char tracedModules_[kTracedModuleCount][kTracedModuleNameSize] = {};
};

// The process's settings (one record per run).
AgentSettings& ProcessSettings();

} // namespace qor
