// The ten Preferences pages without their windows: the settings words each page holds,
// how they go into its controls when it is first shown, the rules that keep the controls
// consistent, the checks, and how the controls come back when OK reaches the page. The
// Win32 page classes (preference_dialogs.h) forward their messages here.
#pragma once

#include "data_exchange.h"
#include "dialog_items.h"
#include "settings_record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor::prefs {

using qfw::DataExchange;
using qfw::DialogItems;

// What every page does; the defaults do nothing and accept.
struct PageLogic {
    virtual ~PageLogic() = default;
    // Members into the controls, enable rules (before the page is shown).
    virtual void InitDialog(DialogItems&) {}
    // A click (BN_CLICKED) on control id; true when the page handled it.
    virtual bool Command(DialogItems&, int) { return false; }
    // The page is left, or OK is pressed while it is the current page: false keeps it.
    virtual bool KillActive(DialogItems& items);
    // OK reached the created page: controls into members.
    virtual void Ok(DialogItems&) {}
    // The pages with data exchange.
    virtual void Exchange(DataExchange&) {}
};

struct GeneralPage : PageLogic {
    int32_t maxDisplayLines = 0, resolveServerNames = 0, collectorPort = 0, mgrClientPort = 0;

    void CopyIn(const SettingsRecord& r);
    void CopyOut(SettingsRecord& r) const;
    void InitDialog(DialogItems& d) override;
    // A port outside 1 to 65535 keeps the page (its low 16 bits would be used).
    bool KillActive(DialogItems& d) override;
    void Ok(DialogItems& d) override;
};

struct TaskbarPage : PageLogic {
    int32_t taskbarIcon = 0;

    void CopyIn(const SettingsRecord& r);
    void CopyOut(SettingsRecord& r) const;
    void InitDialog(DialogItems& d) override;
    void Ok(DialogItems& d) override;
};

// The box "Reverse Window Titles" is made at run time inside this rectangle of a page of
// w by h pixels (client coordinates).
qfw::ItemRect ReverseTitlesBoxRect(int w, int h);

struct TransactionPage : PageLogic {
    int32_t titleStyle = 0, reverseTitles = 0, ie5Support = 0;
    int32_t framesUrl = 0; // also the current URL choice
    uint8_t urlOptionsLocked = 0;
    bool reverseBoxMade = false;

    void CopyIn(const SettingsRecord& r, bool locked);
    void CopyOut(SettingsRecord& r) const;
    void InitDialog(DialogItems& d) override;
    bool Command(DialogItems& d, int id) override;
    void Ok(DialogItems& d) override;

private:
    void CheckCurrentUrl(DialogItems& d) const;
};

struct HistoryPage : PageLogic {
    int32_t excludeLogonId = 0, enableHistory = 0, enableIea = 0, excludeShortFlag = 0,
            autoDelete = 0, logFileDays = 0, excludeMsecs = 0;

    void CopyIn(const SettingsRecord& r);
    void CopyOut(SettingsRecord& r) const;
    void InitDialog(DialogItems& d) override;
    bool Command(DialogItems& d, int id) override;
    void Ok(DialogItems& d) override;
    void Exchange(DataExchange& x) override;

private:
    void ApplyEnables(DialogItems& d, bool master, bool excludeShort, bool autoDel) const;
};

struct SapPage : PageLogic {
    int32_t selection = 0, disable = 0;

    void CopyIn(const SettingsRecord& r);
    void CopyOut(SettingsRecord& r) const;
    void InitDialog(DialogItems& d) override;
    bool Command(DialogItems& d, int id) override;
    void Ok(DialogItems& d) override;
};

inline constexpr uint32_t kMaxMessageSize = 1024;
inline constexpr uint32_t kMaxUserCountLimit = 99999;

struct CitrixPage : PageLogic {
    int32_t maxUserCount = 0;
    uint32_t currentUserCount = 0;
    int32_t resetCount = 0;
    int32_t tranThreshold = 0, messageSize = 0;
    bool adminSwitch = false;

    void CopyIn(const SettingsRecord& r, uint32_t userCount);
    void CopyOut(SettingsRecord& r) const;
    void InitDialog(DialogItems& d) override;
    void Ok(DialogItems& d) override;
    void Exchange(DataExchange& x) override;
};

struct SegmentationPage : PageLogic {
    int32_t pingSize = 0, pingFreq = 0, enableResponseTime = 0, displayDebug = 0, logDebug = 0;
    bool debugMode = false; // shows the debug group

    void CopyIn(const SettingsRecord& r);
    void CopyOut(SettingsRecord& r) const;
    void InitDialog(DialogItems& d) override;
    bool Command(DialogItems& d, int id) override;
    bool KillActive(DialogItems& d) override;
    void Ok(DialogItems& d) override;

private:
    void ShowDebugGroup(DialogItems& d) const;
};

inline constexpr int kCodePageCount = 19;
// The host code page list in its order; the index is settings word 37.
extern const char* const kCodePageEntries[kCodePageCount];

struct Tn3270Page : PageLogic {
    int32_t disable = 0, traceIo = 0, traceBuffer = 0, traceRule = 0;
    uint8_t optionRunning = 0;
    int32_t hostLanguage = 0;

    void CopyIn(const SettingsRecord& r, uint8_t running);
    void CopyOut(SettingsRecord& r) const;
    void InitDialog(DialogItems& d) override;
    bool Command(DialogItems& d, int id) override;
    void Ok(DialogItems& d) override;
};

struct DebugPage : PageLogic {
    int32_t logStatusMsg = 0, reserved5 = 0, updateSympathy = 0, inputSympathy = 0,
            sizeMoveSympathy = 0, focusSympathy = 0;

    void CopyIn(const SettingsRecord& r);
    void CopyOut(SettingsRecord& r) const;
    void InitDialog(DialogItems& d) override;
    bool Command(DialogItems& d, int id) override;
    void Ok(DialogItems& d) override;
};

struct TracePage : PageLogic {
    int32_t listEdited = 0;
    int32_t agentLevel = 0, agentAreas = 0, hookLevel = 0, hookAreas = 0;
    // "1" or "0" and the module name; after OK, the checked names only.
    std::vector<std::string> entries;

    void CopyIn(const SettingsRecord& r);
    void CopyOut(SettingsRecord& r) const;
    void InitDialog(DialogItems& d) override;
    bool Command(DialogItems& d, int id) override;
    void Ok(DialogItems& d) override;
};

} // namespace qor::prefs
