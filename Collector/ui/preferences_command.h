// The Preferences command without its windows: which pages the sheet gets, the settings
// words copied into them, and what OK does with them (the record, the traced modules in
// their three places, the resets outside DEBUG mode, the file, and the reload when a word
// changed). The Collector answers PreferencesHost; the sheet itself is a SheetRunner.
#pragma once

#include "preference_pages.h"
#include "settings_record.h"
#include "shared_memory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor::prefs {

enum class PageId {
    General,
    Taskbar,
    Transaction,
    History,
    Sap,
    Citrix,
    Segmentation,
    Tn3270,
    Debug,
    Trace
};

inline constexpr char kSheetCaption[] = "Tarnex Collector Preferences";
inline constexpr int kModeAdmin = 2;
inline constexpr int kModeDebug = 3;

// The application object's own trace filter and traced modules.
struct TraceCopy {
    int32_t agentLevel = 1;
    uint32_t agentMask = 0;
    int32_t hookLevel = 1;
    uint32_t hookMask = 0;
    int32_t count = 0;
    char names[kTracedModuleCount][kTracedModuleNameSize] = {};
};

class PreferencesHost {
public:
    virtual ~PreferencesHost() = default;

    virtual bool PreferencesOpen() = 0;
    virtual void SetPreferencesOpen(bool open) = 0;
    virtual void Beep(unsigned frequency, unsigned ms) = 0;
    virtual int Message(const char* text, unsigned style) = 0;

    // Whether WFAPI.DLL loads from the system folder (freed at once).
    virtual bool CitrixApiLoads() = 0;
    virtual bool CitrixFlag() = 0;
    // SearchPath of name with extension.
    virtual bool FoundOnPath(const char* name, const char* extension) = 0;
    virtual uint8_t Tn3270Running() = 0;
    virtual void ClearTn3270Running() = 0;
    virtual int RunningMode() = 0;

    // The sheet works on a copy: the control links' threads share the record meanwhile.
    virtual SettingsRecord Snapshot() = 0;
    virtual void Store(const SettingsRecord& r) = 0;
    // Defaults, then QorAgent.Set (and the application's trace copy from it).
    virtual void ReadConfigFile() = 0;
    virtual void WriteConfigFile() = 0;
    virtual void SetTraceCopy(const TraceCopy& t) = 0;
    // Null while the shared block is not mapped.
    virtual SharedMemory* Shared() = 0;

    virtual int ModuleCount() = 0;
    virtual std::string ModuleName(int i) = 0;
    virtual bool UrlOptionsLocked() = 0;
    virtual uint32_t ReadCitrixUserCount() = 0;
    virtual void DeleteCitrixUserCountFile() = 0;

    virtual bool HasActiveDocument() = 0;
    virtual void ReadSettings() = 0;
    virtual bool LoadApplicationData() = 0;
    virtual void StartSignOnThread() = 0;
    virtual void ResetTrayIcon() = 0;
};

// The ten page objects (all of them exist whether or not the sheet shows them).
struct PreferencesPages {
    GeneralPage& general;
    TaskbarPage& taskbar;
    TransactionPage& transaction;
    HistoryPage& history;
    SapPage& sap;
    CitrixPage& citrix;
    SegmentationPage& segmentation;
    Tn3270Page& tn3270;
    DebugPage& debug;
    TracePage& trace;
};

// Shows the sheet with pages in this order; true when it closed with OK.
class SheetRunner {
public:
    virtual ~SheetRunner() = default;
    virtual bool Run(const std::vector<PageId>& pages) = 0;
};

struct PageConditions {
    bool citrixApi = false;  // WFAPI.DLL loads
    bool citrixFlag = false; // the application's
    bool tn3270Program = false;
    int mode = 0;
};
std::vector<PageId> ChoosePages(const PageConditions& c);

// The Trace page's entries: "1" or "0" and the module name, "1" when the name equals one
// of the ten stored slots (all ten, whatever the count says).
std::vector<std::string> TraceEntries(const SettingsRecord& r,
                                      const std::vector<std::string>& modules);

// The names that go into the ten slots, in list order; the rest are returned in skipped.
std::vector<std::string> TracedNames(const TracePage& page, std::vector<std::string>* skipped);

// A 32-byte name slot: at most 31 characters of name, zero-filled.
void PutTraceSlot(char* slot, const std::string& name);

// Outside DEBUG mode OK stores no diagnostics: words 4, 5 and the trace words.
void ResetDiagnostics(SettingsRecord& r);

// The hook trace block from the copy.
void WriteHookTrace(SharedMemory& m, const TraceCopy& t);

void RunPreferences(PreferencesHost& host, PreferencesPages& pages, SheetRunner& runner);

} // namespace qor::prefs
