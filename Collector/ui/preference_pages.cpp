#include "preference_pages.h"

#include "res/preferences_ids.h"

namespace qor::prefs {

namespace {

uint32_t NumberOf(DialogItems& d, int id) {
    bool ok = false;
    return d.Number(id, &ok);
}

int32_t Flag(DialogItems& d, int id) {
    return d.Checked(id) ? 1 : 0;
}

void EnableAll(DialogItems& d, std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        d.Enable(id, on);
}

} // namespace

bool PageLogic::KillActive(DialogItems& items) {
    DataExchange x(items, true);
    Exchange(x);
    return !x.failed();
}

// General

void GeneralPage::CopyIn(const SettingsRecord& r) {
    maxDisplayLines = r.word[sw::MAX_DISPLAY_LINES];
    resolveServerNames = r.word[sw::RESOLVE_SERVER_NAMES];
    collectorPort = r.word[sw::COLLECTOR_PORT];
    mgrClientPort = r.word[sw::MGRCLIENT_PORT];
}

void GeneralPage::CopyOut(SettingsRecord& r) const {
    r.word[sw::MAX_DISPLAY_LINES] = maxDisplayLines;
    r.word[sw::RESOLVE_SERVER_NAMES] = resolveServerNames;
    r.word[sw::COLLECTOR_PORT] = collectorPort;
    r.word[sw::MGRCLIENT_PORT] = mgrClientPort;
}

void GeneralPage::InitDialog(DialogItems& d) {
    d.SetNumber(IDC_MAX_LINES, static_cast<uint32_t>(maxDisplayLines));
    d.SetChecked(IDC_RESOLVE_NAMES, resolveServerNames != 0);
    d.SetNumber(IDC_COLLECTOR_PORT, static_cast<uint32_t>(collectorPort));
    d.SetNumber(IDC_MGRCLIENT_PORT, static_cast<uint32_t>(mgrClientPort));
}

bool GeneralPage::KillActive(DialogItems& d) {
    DataExchange x(d, true);
    for (int id : {IDC_COLLECTOR_PORT, IDC_MGRCLIENT_PORT}) {
        uint32_t port = 0;
        x.Number(id, port);
        x.Range(id, port, 1, 65535);
    }
    return !x.failed();
}

void GeneralPage::Ok(DialogItems& d) {
    maxDisplayLines = static_cast<int32_t>(NumberOf(d, IDC_MAX_LINES));
    resolveServerNames = Flag(d, IDC_RESOLVE_NAMES);
    collectorPort = static_cast<int32_t>(NumberOf(d, IDC_COLLECTOR_PORT));
    mgrClientPort = static_cast<int32_t>(NumberOf(d, IDC_MGRCLIENT_PORT));
}

// Taskbar Icon

void TaskbarPage::CopyIn(const SettingsRecord& r) {
    taskbarIcon = r.word[sw::TASKBAR_ICON];
}
void TaskbarPage::CopyOut(SettingsRecord& r) const {
    r.word[sw::TASKBAR_ICON] = taskbarIcon;
}
void TaskbarPage::InitDialog(DialogItems& d) {
    d.CheckRadio(IDC_TASKBAR_NONE, IDC_TASKBAR_FULL, taskbarIcon);
}
void TaskbarPage::Ok(DialogItems& d) {
    taskbarIcon = d.CheckedRadio(IDC_TASKBAR_NONE, IDC_TASKBAR_FULL);
}

// Transaction

qfw::ItemRect ReverseTitlesBoxRect(int w, int h) {
    qfw::ItemRect r;
    r.left = static_cast<int>(0.25 * w);
    r.right = static_cast<int>(0.8 * w);
    r.top = static_cast<int>(0.35 * h);
    r.bottom = r.top + 14;
    return r;
}

void TransactionPage::CopyIn(const SettingsRecord& r, bool locked) {
    titleStyle = r.word[sw::TITLE_STYLE];
    reverseTitles = r.word[sw::REVERSE_TITLES];
    ie5Support = r.word[sw::ENABLE_IE5_SUPPORT];
    framesUrl = r.word[sw::FRAMES_URL_SELECT];
    urlOptionsLocked = locked ? 1 : 0;
}

void TransactionPage::CopyOut(SettingsRecord& r) const {
    r.word[sw::TITLE_STYLE] = titleStyle;
    r.word[sw::REVERSE_TITLES] = reverseTitles;
    r.word[sw::FRAMES_URL_SELECT] = framesUrl;
    r.word[sw::ENABLE_IE5_SUPPORT] = ie5Support;
}

void TransactionPage::CheckCurrentUrl(DialogItems& d) const {
    const int id =
        framesUrl == IDC_URL_FRAMES || framesUrl == IDC_URL_ALL ? framesUrl : IDC_URL_MAIN;
    d.CheckRadio(IDC_URL_MAIN, IDC_URL_ALL, id);
}

void TransactionPage::InitDialog(DialogItems& d) {
    d.CheckRadio(IDC_TITLE_WORKFLOW, IDC_TITLE_ZORDER, titleStyle);
    const qfw::ItemRect w = d.WindowRect();
    d.AddCheckBox(IDC_REVERSE_TITLES, "Reverse Window Titles",
                  ReverseTitlesBoxRect(w.right - w.left, w.bottom - w.top));
    reverseBoxMade = true;
    d.Enable(IDC_REVERSE_TITLES, titleStyle != IDC_TITLE_WORKFLOW);
    d.SetChecked(IDC_REVERSE_TITLES, reverseTitles != 0);
    if (urlOptionsLocked) {
        d.CheckRadio(IDC_URL_MAIN, IDC_URL_ALL, IDC_URL_MAIN);
        d.SetChecked(IDC_IE5_SUPPORT, false);
        EnableAll(d, {IDC_URL_MAIN, IDC_URL_FRAMES, IDC_URL_ALL, IDC_IE5_SUPPORT}, false);
    } else {
        CheckCurrentUrl(d);
        d.SetChecked(IDC_IE5_SUPPORT, ie5Support != 0);
    }
}

bool TransactionPage::Command(DialogItems& d, int id) {
    switch (id) {
    case IDC_TITLE_WORKFLOW:
    case IDC_TITLE_ZORDER:
        d.Enable(IDC_REVERSE_TITLES, id == IDC_TITLE_ZORDER);
        // Under the browser's lock the URL buttons keep what the lock set.
        if (!urlOptionsLocked)
            CheckCurrentUrl(d);
        return true;
    case IDC_URL_MAIN:
    case IDC_URL_FRAMES:
    case IDC_URL_ALL:
        d.CheckRadio(IDC_URL_MAIN, IDC_URL_ALL, id);
        framesUrl = id;
        return true;
    default:
        return false;
    }
}

void TransactionPage::Ok(DialogItems& d) {
    titleStyle = d.CheckedRadio(IDC_TITLE_WORKFLOW, IDC_TITLE_ZORDER);
    reverseTitles = Flag(d, IDC_REVERSE_TITLES);
    ie5Support = Flag(d, IDC_IE5_SUPPORT);
    framesUrl = d.CheckedRadio(IDC_URL_MAIN, IDC_URL_ALL);
}

// History Log

void HistoryPage::CopyIn(const SettingsRecord& r) {
    excludeLogonId = r.word[sw::HISTORY_EXCLUDE_LOGONID];
    enableHistory = r.word[sw::ENABLE_HISTORY_LOG];
    enableIea = r.word[sw::ENABLE_IEA];
    excludeShortFlag = r.word[sw::EXCLUDE_MSECS_FLAG];
    autoDelete = r.word[sw::AUTO_DELETE_LOG];
    logFileDays = r.word[sw::LOG_FILE_DAYS];
    excludeMsecs = r.word[sw::EXCLUDE_MSECS];
}

void HistoryPage::CopyOut(SettingsRecord& r) const {
    r.word[sw::ENABLE_HISTORY_LOG] = enableHistory;
    r.word[sw::ENABLE_IEA] = enableIea;
    r.word[sw::EXCLUDE_MSECS_FLAG] = excludeShortFlag;
    r.word[sw::AUTO_DELETE_LOG] = autoDelete;
    r.word[sw::LOG_FILE_DAYS] = logFileDays;
    r.word[sw::EXCLUDE_MSECS] = excludeMsecs;
    r.word[sw::HISTORY_EXCLUDE_LOGONID] = excludeLogonId;
}

void HistoryPage::Exchange(DataExchange& x) {
    x.Check(IDC_HISTORY_NO_LOGON, excludeLogonId);
}

void HistoryPage::ApplyEnables(DialogItems& d, bool master, bool excludeShort, bool autoDel) const {
    EnableAll(d,
              {IDC_IEA_ENABLE, IDC_EXCLUDE_SHORT, IDC_HISTORY_NO_LOGON, IDC_EXCLUDE_MSECS_AFTER,
               IDC_AUTO_DELETE, IDC_LOG_DAYS_BEFORE, IDC_LOG_DAYS_AFTER},
              master);
    d.Enable(IDC_EXCLUDE_MSECS, master && excludeShort);
    d.Enable(IDC_LOG_DAYS, master && autoDel);
}

void HistoryPage::InitDialog(DialogItems& d) {
    DataExchange x(d, false);
    Exchange(x);
    d.SetChecked(IDC_HISTORY_ENABLE, enableHistory != 0);
    d.SetChecked(IDC_IEA_ENABLE, enableIea != 0);
    d.SetChecked(IDC_EXCLUDE_SHORT, excludeShortFlag != 0);
    d.SetChecked(IDC_AUTO_DELETE, autoDelete != 0);
    d.SetNumber(IDC_LOG_DAYS, static_cast<uint32_t>(logFileDays));
    d.SetNumber(IDC_EXCLUDE_MSECS, static_cast<uint32_t>(excludeMsecs));
    ApplyEnables(d, enableHistory != 0, excludeShortFlag != 0, autoDelete != 0);
}

bool HistoryPage::Command(DialogItems& d, int id) {
    switch (id) {
    case IDC_HISTORY_ENABLE:
        ApplyEnables(d, d.Checked(IDC_HISTORY_ENABLE), d.Checked(IDC_EXCLUDE_SHORT),
                     d.Checked(IDC_AUTO_DELETE));
        return true;
    case IDC_EXCLUDE_SHORT:
        d.Enable(IDC_EXCLUDE_MSECS, d.Checked(IDC_EXCLUDE_SHORT));
        return true;
    case IDC_AUTO_DELETE:
        d.Enable(IDC_LOG_DAYS, d.Checked(IDC_AUTO_DELETE));
        return true;
    default:
        return false;
    }
}

void HistoryPage::Ok(DialogItems& d) {
    enableHistory = Flag(d, IDC_HISTORY_ENABLE);
    enableIea = Flag(d, IDC_IEA_ENABLE);
    excludeShortFlag = Flag(d, IDC_EXCLUDE_SHORT);
    autoDelete = Flag(d, IDC_AUTO_DELETE);
    logFileDays = static_cast<int32_t>(NumberOf(d, IDC_LOG_DAYS));
    excludeMsecs = static_cast<int32_t>(NumberOf(d, IDC_EXCLUDE_MSECS));
}

// R/3 ID Collection

void SapPage::CopyIn(const SettingsRecord& r) {
    selection = r.word[sw::SAP_GUI_ID_SELECTION];
    disable = r.word[sw::SAP_GUI_ID_DISABLE];
}
void SapPage::CopyOut(SettingsRecord& r) const {
    r.word[sw::SAP_GUI_ID_SELECTION] = selection;
    r.word[sw::SAP_GUI_ID_DISABLE] = disable;
}
void SapPage::InitDialog(DialogItems& d) {
    d.CheckRadio(IDC_SAP_SYSTEM, IDC_SAP_TRANSACTION, selection);
    d.SetChecked(IDC_SAP_DISABLE, disable != 0);
    Command(d, IDC_SAP_DISABLE);
}
bool SapPage::Command(DialogItems& d, int id) {
    if (id != IDC_SAP_DISABLE)
        return false;
    const bool on = !d.Checked(IDC_SAP_DISABLE);
    for (int i = IDC_SAP_SYSTEM; i <= IDC_SAP_TRANSACTION; ++i)
        d.Enable(i, on);
    return true;
}
void SapPage::Ok(DialogItems& d) {
    selection = d.CheckedRadio(IDC_SAP_SYSTEM, IDC_SAP_TRANSACTION);
    disable = Flag(d, IDC_SAP_DISABLE);
}

// Citrix

void CitrixPage::CopyIn(const SettingsRecord& r, uint32_t userCount) {
    tranThreshold = r.word[sw::TRAN_THREASHOLD];
    messageSize = r.word[sw::MESSAGE_SIZE];
    maxUserCount = r.word[sw::CITRIX_MAX_USER_COUNT];
    currentUserCount = userCount;
    resetCount = 0;
}

void CitrixPage::CopyOut(SettingsRecord& r) const {
    r.word[sw::TRAN_THREASHOLD] = tranThreshold;
    r.word[sw::MESSAGE_SIZE] = messageSize;
    r.word[sw::CITRIX_MAX_USER_COUNT] = maxUserCount;
}

void CitrixPage::Exchange(DataExchange& x) {
    x.Number(IDC_MAX_COUNT, maxUserCount);
    // Hidden, the maximum cannot be corrected: it is checked only where it can be.
    if (adminSwitch)
        x.Range(IDC_MAX_COUNT, static_cast<uint32_t>(maxUserCount), 1, kMaxUserCountLimit);
    // Read-only: shown, never read back or checked.
    if (!x.save())
        x.items().SetNumber(IDC_CURRENT_COUNT, currentUserCount);
    x.Check(IDC_RESET_COUNT, resetCount);
}

void CitrixPage::InitDialog(DialogItems& d) {
    DataExchange x(d, false);
    Exchange(x);
    if (adminSwitch)
        for (int id : {IDC_COUNT_GROUP, IDC_MAX_COUNT_LABEL, IDC_MAX_COUNT, IDC_CURRENT_COUNT_LABEL,
                       IDC_CURRENT_COUNT, IDC_RESET_COUNT})
            d.Show(id, true);
    d.SetNumber(IDC_TRAN_THRESHOLD, static_cast<uint32_t>(tranThreshold));
    d.SetNumber(IDC_MESSAGE_SIZE, static_cast<uint32_t>(messageSize));
}

void CitrixPage::Ok(DialogItems& d) {
    uint32_t size = NumberOf(d, IDC_MESSAGE_SIZE);
    if (size > kMaxMessageSize) {
        d.Message("Maximum packet size exceeded.  Value will be reset to maximum.",
                  qfw::kMessageStop);
        size = kMaxMessageSize;
    }
    tranThreshold = static_cast<int32_t>(NumberOf(d, IDC_TRAN_THRESHOLD));
    messageSize = static_cast<int32_t>(size);
}

// Segmentation

void SegmentationPage::CopyIn(const SettingsRecord& r) {
    pingSize = r.word[sw::PING_SIZE];
    pingFreq = r.word[sw::PING_FREQ];
    enableResponseTime = r.word[sw::ENABLE_RESPONSE_TIME];
    displayDebug = r.word[sw::DISPLAY_DEBUG_SEGMENTATION];
    logDebug = r.word[sw::LOG_DEBUG_SEGMENTATION];
}

void SegmentationPage::CopyOut(SettingsRecord& r) const {
    r.word[sw::PING_SIZE] = pingSize;
    r.word[sw::PING_FREQ] = pingFreq;
    r.word[sw::ENABLE_RESPONSE_TIME] = enableResponseTime;
    r.word[sw::DISPLAY_DEBUG_SEGMENTATION] = displayDebug;
    r.word[sw::LOG_DEBUG_SEGMENTATION] = logDebug;
}

void SegmentationPage::ShowDebugGroup(DialogItems& d) const {
    for (int id : {IDC_SEGMENT_DEBUG_GROUP, IDC_SEGMENT_DEBUG_SHOW, IDC_SEGMENT_DEBUG_LOG})
        d.Show(id, debugMode);
}

void SegmentationPage::InitDialog(DialogItems& d) {
    d.SetChecked(IDC_SEGMENTATION_ENABLE, enableResponseTime != 0);
    d.SetNumber(IDC_PING_SIZE, static_cast<uint32_t>(pingSize));
    d.SetNumber(IDC_PING_FREQ, static_cast<uint32_t>(pingFreq));
    d.SetChecked(IDC_SEGMENT_DEBUG_SHOW, displayDebug != 0);
    d.SetChecked(IDC_SEGMENT_DEBUG_LOG, logDebug != 0);
    Command(d, IDC_SEGMENTATION_ENABLE);
    ShowDebugGroup(d);
}

bool SegmentationPage::Command(DialogItems& d, int id) {
    if (id != IDC_SEGMENTATION_ENABLE)
        return false;
    EnableAll(d,
              {IDC_PING_SIZE, IDC_PING_FREQ, IDC_PING_SIZE_LABEL, IDC_PING_FREQ_LABEL,
               IDC_SEGMENT_DEBUG_SHOW, IDC_SEGMENT_DEBUG_LOG},
              d.Checked(IDC_SEGMENTATION_ENABLE));
    return true;
}

bool SegmentationPage::KillActive(DialogItems& d) {
    ShowDebugGroup(d);
    return PageLogic::KillActive(d);
}

void SegmentationPage::Ok(DialogItems& d) {
    pingSize = static_cast<int32_t>(NumberOf(d, IDC_PING_SIZE));
    pingFreq = static_cast<int32_t>(NumberOf(d, IDC_PING_FREQ));
    enableResponseTime = Flag(d, IDC_SEGMENTATION_ENABLE);
    displayDebug = Flag(d, IDC_SEGMENT_DEBUG_SHOW);
    logDebug = Flag(d, IDC_SEGMENT_DEBUG_LOG);
}

// TN3270 Option

const char* const kCodePageEntries[kCodePageCount] = {
    "Austrian (273)",     "Belgian (274)",    "Belgian (New) (500)", "Canadian French (037/260)",
    "Danish (277)",       "Finish (278)",     "French (297)",        "German (273)",
    "Icelandic (871)",    "Italian (280)",    "Netherlands (037)",   "Norwegian (277)",
    "Portuguese (037)",   "Spanish (284)",    "Swedish (278)",       "Swiss French (500)",
    "Swiss German (500)", "UK English (285)", "US English (037)",
};

void Tn3270Page::CopyIn(const SettingsRecord& r, uint8_t running) {
    disable = r.word[sw::DISABLE_TN3270];
    traceIo = r.word[sw::TN3270_TRACE_IO];
    traceBuffer = r.word[sw::TN3270_BUFFER];
    traceRule = r.word[sw::TN3270_RULE];
    optionRunning = running;
    hostLanguage = r.word[sw::TN_3270_HOST_LANGUAGE];
}

void Tn3270Page::CopyOut(SettingsRecord& r) const {
    r.word[sw::DISABLE_TN3270] = disable;
    r.word[sw::TN3270_TRACE_IO] = traceIo;
    r.word[sw::TN3270_BUFFER] = traceBuffer;
    r.word[sw::TN3270_RULE] = traceRule;
    r.word[sw::TN_3270_HOST_LANGUAGE] = hostLanguage;
}

void Tn3270Page::InitDialog(DialogItems& d) {
    for (const char* entry : kCodePageEntries)
        d.AddListEntry(IDC_HOST_CODE_PAGE, entry);
    d.SetChecked(IDC_TN3270_DISABLE, disable != 0);
    if (disable == 0 && optionRunning)
        EnableAll(d, {IDC_TN3270_TRACE_IO, IDC_TN3270_BUFFER, IDC_TN3270_RULE, IDC_HOST_CODE_PAGE},
                  true);
    if (!optionRunning)
        d.Enable(IDC_TN3270_DISABLE, false);
    d.SetChecked(IDC_TN3270_TRACE_IO, traceIo != 0);
    d.SetChecked(IDC_TN3270_BUFFER, traceBuffer != 0);
    d.SetChecked(IDC_TN3270_RULE, traceRule != 0);
    d.SelectListEntry(IDC_HOST_CODE_PAGE, hostLanguage);
}

bool Tn3270Page::Command(DialogItems& d, int id) {
    if (id != IDC_TN3270_DISABLE)
        return false;
    EnableAll(d, {IDC_TN3270_TRACE_IO, IDC_TN3270_BUFFER, IDC_TN3270_RULE, IDC_HOST_CODE_PAGE},
              !d.Checked(IDC_TN3270_DISABLE));
    return true;
}

void Tn3270Page::Ok(DialogItems& d) {
    disable = Flag(d, IDC_TN3270_DISABLE);
    traceIo = Flag(d, IDC_TN3270_TRACE_IO);
    traceBuffer = Flag(d, IDC_TN3270_BUFFER);
    traceRule = Flag(d, IDC_TN3270_RULE);
    // No selection (a stored index outside the list) keeps the stored word: -1 would be
    // read as another code page.
    const int sel = d.ListSelection(IDC_HOST_CODE_PAGE);
    if (sel >= 0)
        hostLanguage = sel;
}

// Debug

inline constexpr uint32_t kDefaultSympathy[4] = {50, 10, 1000, 0};

void DebugPage::CopyIn(const SettingsRecord& r) {
    logStatusMsg = r.word[sw::LOG_STATUS_MSG];
    reserved5 = r.word[sw::RESERVED_5];
    updateSympathy = r.word[sw::UPDATE_SYMPATHY_TIME];
    inputSympathy = r.word[sw::INPUT_SYMPATHY_TIME];
    sizeMoveSympathy = r.word[sw::SIZEMOVE_SYMPATHY_TIME];
    focusSympathy = r.word[sw::FOCUS_SYMPATHY_TIME];
}

void DebugPage::CopyOut(SettingsRecord& r) const {
    r.word[sw::LOG_STATUS_MSG] = logStatusMsg;
    r.word[sw::RESERVED_5] = reserved5;
    r.word[sw::UPDATE_SYMPATHY_TIME] = updateSympathy;
    r.word[sw::INPUT_SYMPATHY_TIME] = inputSympathy;
    r.word[sw::SIZEMOVE_SYMPATHY_TIME] = sizeMoveSympathy;
    r.word[sw::FOCUS_SYMPATHY_TIME] = focusSympathy;
}

void DebugPage::InitDialog(DialogItems& d) {
    d.SetChecked(IDC_LOG_STATUS_MSG, logStatusMsg != 0);
    d.SetNumber(IDC_UPDATE_SYMPATHY, static_cast<uint32_t>(updateSympathy));
    d.SetNumber(IDC_INPUT_SYMPATHY, static_cast<uint32_t>(inputSympathy));
    d.SetNumber(IDC_SIZEMOVE_SYMPATHY, static_cast<uint32_t>(sizeMoveSympathy));
    d.SetNumber(IDC_FOCUS_SYMPATHY, static_cast<uint32_t>(focusSympathy));
}

bool DebugPage::Command(DialogItems& d, int id) {
    if (id != IDC_SYMPATHY_DEFAULTS)
        return false;
    const int ids[4] = {IDC_UPDATE_SYMPATHY, IDC_INPUT_SYMPATHY, IDC_SIZEMOVE_SYMPATHY,
                        IDC_FOCUS_SYMPATHY};
    for (int i = 0; i < 4; ++i)
        d.SetNumber(ids[i], kDefaultSympathy[i]);
    return true;
}

void DebugPage::Ok(DialogItems& d) {
    logStatusMsg = Flag(d, IDC_LOG_STATUS_MSG);
    reserved5 = 0;
    updateSympathy = static_cast<int32_t>(NumberOf(d, IDC_UPDATE_SYMPATHY));
    inputSympathy = static_cast<int32_t>(NumberOf(d, IDC_INPUT_SYMPATHY));
    sizeMoveSympathy = static_cast<int32_t>(NumberOf(d, IDC_SIZEMOVE_SYMPATHY));
    focusSympathy = static_cast<int32_t>(NumberOf(d, IDC_FOCUS_SYMPATHY));
}

// Trace

namespace {

constexpr int kAgentLevelIds[4] = {IDC_AGENT_ERROR, IDC_AGENT_INFO, IDC_AGENT_PATH,
                                   IDC_AGENT_STATE};
constexpr int kHookLevelIds[4] = {IDC_HOOK_ERROR, IDC_HOOK_INFO, IDC_HOOK_PATH, IDC_HOOK_STATE};

struct AreaBox {
    int id;
    int32_t bit;
};
constexpr AreaBox kAgentAreas[] = {{IDC_AGENT_DATA, 0x01},     {IDC_AGENT_VIEW, 0x02},
                                   {IDC_AGENT_BEHAVIOR, 0x04}, {IDC_AGENT_ARM, 0x08},
                                   {IDC_AGENT_SDS, 0x10},      {IDC_AGENT_SOCKET, 0x20}};
constexpr AreaBox kHookAreas[] = {{IDC_HOOK_MAIN, 0x01},     {IDC_HOOK_WIN_MSGS, 0x02},
                                  {IDC_HOOK_GET_MSGS, 0x04}, {IDC_HOOK_SEND_MSGS, 0x08},
                                  {IDC_HOOK_CUSTOM, 0x10},   {IDC_HOOK_BROWSER, 0x20},
                                  {IDC_HOOK_FUNCTIONS, 0x40}};

// The button of a level: 2 Info, 3 Path, 4 State, anything else Error.
int LevelButton(const int (&ids)[4], int32_t level) {
    return level >= 2 && level <= 4 ? ids[level - 1] : ids[0];
}

template <size_t N> void ShowAreas(DialogItems& d, const AreaBox (&boxes)[N], int32_t mask) {
    for (const AreaBox& b : boxes)
        d.SetChecked(b.id, (mask & 0xFF & b.bit) != 0);
}

template <size_t N> int32_t ReadAreas(DialogItems& d, const AreaBox (&boxes)[N]) {
    int32_t mask = 0;
    for (const AreaBox& b : boxes)
        if (d.Checked(b.id))
            mask |= b.bit;
    return mask;
}

// A click on a level button: its level, checked alone in its group.
bool ClickLevel(DialogItems& d, const int (&ids)[4], int id, int32_t& level) {
    for (int i = 0; i < 4; ++i) {
        if (ids[i] != id)
            continue;
        level = i + 1;
        for (int other : ids)
            d.SetChecked(other, other == id);
        return true;
    }
    return false;
}

} // namespace

void TracePage::CopyIn(const SettingsRecord& r) {
    agentLevel = r.word[sw::AGENT_TRACE_LEVEL];
    agentAreas = r.word[sw::AGENT_AREA_MASK];
    hookLevel = r.word[sw::HOOK_TRACE_LEVEL];
    hookAreas = r.word[sw::HOOK_AREA_MASK];
    listEdited = 0;
}

void TracePage::CopyOut(SettingsRecord& r) const {
    r.word[sw::AGENT_TRACE_LEVEL] = agentLevel;
    r.word[sw::AGENT_AREA_MASK] = agentAreas;
    r.word[sw::HOOK_TRACE_LEVEL] = hookLevel;
    r.word[sw::HOOK_AREA_MASK] = hookAreas;
}

void TracePage::InitDialog(DialogItems& d) {
    for (int id : kAgentLevelIds)
        d.SetChecked(id, false);
    for (int id : kHookLevelIds)
        d.SetChecked(id, false);
    d.SetChecked(LevelButton(kAgentLevelIds, agentLevel), true);
    d.SetChecked(LevelButton(kHookLevelIds, hookLevel), true);
    ShowAreas(d, kAgentAreas, agentAreas);
    ShowAreas(d, kHookAreas, hookAreas);
    for (const std::string& e : entries)
        d.AddCheckEntry(IDC_TRACE_MODULES, e.empty() ? e : e.substr(1), !e.empty() && e[0] == '1');
}

bool TracePage::Command(DialogItems& d, int id) {
    return ClickLevel(d, kAgentLevelIds, id, agentLevel) ||
           ClickLevel(d, kHookLevelIds, id, hookLevel);
}

void TracePage::Ok(DialogItems& d) {
    agentAreas = ReadAreas(d, kAgentAreas);
    hookAreas = ReadAreas(d, kHookAreas);
    entries.clear();
    const int n = d.EntryCount(IDC_TRACE_MODULES);
    for (int i = 0; i < n; ++i)
        if (d.EntryChecked(IDC_TRACE_MODULES, i))
            entries.push_back(d.EntryText(IDC_TRACE_MODULES, i));
    listEdited = 1;
}

} // namespace qor::prefs
