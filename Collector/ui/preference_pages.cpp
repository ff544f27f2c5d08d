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

// How a page's member shows in its control. Word: copied with the record only, the page
// shows and reads its control itself.
enum class Kind { Check, Number, Radio, Word };

// One settings word of page P: its member and its control (a radio group is id..last).
template <class P> struct Field {
    int word;
    int32_t P::*member;
    Kind kind;
    int id = 0, last = 0;
};

template <class P, size_t N>
void WordsIn(const Field<P> (&fields)[N], const SettingsRecord& r, P& page) {
    for (const Field<P>& f : fields)
        page.*f.member = r.word[f.word];
}

template <class P, size_t N>
void WordsOut(const Field<P> (&fields)[N], const P& page, SettingsRecord& r) {
    for (const Field<P>& f : fields)
        r.word[f.word] = page.*f.member;
}

template <class P, size_t N>
void ShowFields(const Field<P> (&fields)[N], const P& page, DialogItems& d) {
    for (const Field<P>& f : fields) {
        const int32_t v = page.*f.member;
        switch (f.kind) {
        case Kind::Check:
            d.SetChecked(f.id, v != 0);
            break;
        case Kind::Number:
            d.SetNumber(f.id, static_cast<uint32_t>(v));
            break;
        case Kind::Radio:
            d.CheckRadio(f.id, f.last, v);
            break;
        case Kind::Word:
            break;
        }
    }
}

template <class P, size_t N> void ReadFields(const Field<P> (&fields)[N], DialogItems& d, P& page) {
    for (const Field<P>& f : fields) {
        int32_t& v = page.*f.member;
        switch (f.kind) {
        case Kind::Check:
            v = Flag(d, f.id);
            break;
        case Kind::Number:
            v = static_cast<int32_t>(NumberOf(d, f.id));
            break;
        case Kind::Radio:
            v = d.CheckedRadio(f.id, f.last);
            break;
        case Kind::Word:
            break;
        }
    }
}

} // namespace

bool PageLogic::KillActive(DialogItems& items) {
    DataExchange x(items, true);
    Exchange(x);
    return !x.failed();
}

// General

constexpr Field<GeneralPage> kGeneralFields[] = {
    {sw::MAX_DISPLAY_LINES, &GeneralPage::maxDisplayLines, Kind::Number, IDC_MAX_LINES},
    {sw::RESOLVE_SERVER_NAMES, &GeneralPage::resolveServerNames, Kind::Check, IDC_RESOLVE_NAMES},
    {sw::COLLECTOR_PORT, &GeneralPage::collectorPort, Kind::Number, IDC_COLLECTOR_PORT},
    {sw::MGRCLIENT_PORT, &GeneralPage::mgrClientPort, Kind::Number, IDC_MGRCLIENT_PORT},
};

void GeneralPage::CopyIn(const SettingsRecord& r) {
    WordsIn(kGeneralFields, r, *this);
}
void GeneralPage::CopyOut(SettingsRecord& r) const {
    WordsOut(kGeneralFields, *this, r);
}
void GeneralPage::InitDialog(DialogItems& d) {
    ShowFields(kGeneralFields, *this, d);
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
    ReadFields(kGeneralFields, d, *this);
}

// Taskbar Icon

constexpr Field<TaskbarPage> kTaskbarFields[] = {
    {sw::TASKBAR_ICON, &TaskbarPage::taskbarIcon, Kind::Radio, IDC_TASKBAR_NONE, IDC_TASKBAR_FULL},
};

void TaskbarPage::CopyIn(const SettingsRecord& r) {
    WordsIn(kTaskbarFields, r, *this);
}
void TaskbarPage::CopyOut(SettingsRecord& r) const {
    WordsOut(kTaskbarFields, *this, r);
}
void TaskbarPage::InitDialog(DialogItems& d) {
    ShowFields(kTaskbarFields, *this, d);
}
void TaskbarPage::Ok(DialogItems& d) {
    ReadFields(kTaskbarFields, d, *this);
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

// The URL choice is shown through CheckCurrentUrl.
constexpr Field<TransactionPage> kTransactionFields[] = {
    {sw::TITLE_STYLE, &TransactionPage::titleStyle, Kind::Radio, IDC_TITLE_WORKFLOW,
     IDC_TITLE_ZORDER},
    {sw::REVERSE_TITLES, &TransactionPage::reverseTitles, Kind::Check, IDC_REVERSE_TITLES},
    {sw::ENABLE_IE5_SUPPORT, &TransactionPage::ie5Support, Kind::Check, IDC_IE5_SUPPORT},
    {sw::FRAMES_URL_SELECT, &TransactionPage::framesUrl, Kind::Word},
};

void TransactionPage::CopyIn(const SettingsRecord& r, bool locked) {
    WordsIn(kTransactionFields, r, *this);
    urlOptionsLocked = locked ? 1 : 0;
}

void TransactionPage::CopyOut(SettingsRecord& r) const {
    WordsOut(kTransactionFields, *this, r);
}

void TransactionPage::CheckCurrentUrl(DialogItems& d) const {
    const int id =
        framesUrl == IDC_URL_FRAMES || framesUrl == IDC_URL_ALL ? framesUrl : IDC_URL_MAIN;
    d.CheckRadio(IDC_URL_MAIN, IDC_URL_ALL, id);
}

void TransactionPage::InitDialog(DialogItems& d) {
    // The box first: a control that is not there yet is passed over.
    const qfw::ItemRect w = d.WindowRect();
    d.AddCheckBox(IDC_REVERSE_TITLES, "Reverse Window Titles",
                  ReverseTitlesBoxRect(w.right - w.left, w.bottom - w.top));
    reverseBoxMade = true;
    ShowFields(kTransactionFields, *this, d);
    d.Enable(IDC_REVERSE_TITLES, titleStyle != IDC_TITLE_WORKFLOW);
    if (urlOptionsLocked) {
        d.CheckRadio(IDC_URL_MAIN, IDC_URL_ALL, IDC_URL_MAIN);
        d.SetChecked(IDC_IE5_SUPPORT, false);
        EnableAll(d, {IDC_URL_MAIN, IDC_URL_FRAMES, IDC_URL_ALL, IDC_IE5_SUPPORT}, false);
    } else {
        CheckCurrentUrl(d);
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
    ReadFields(kTransactionFields, d, *this);
    framesUrl = d.CheckedRadio(IDC_URL_MAIN, IDC_URL_ALL);
}

// History Log

// The logon box goes through Exchange.
constexpr Field<HistoryPage> kHistoryFields[] = {
    {sw::HISTORY_EXCLUDE_LOGONID, &HistoryPage::excludeLogonId, Kind::Word},
    {sw::ENABLE_HISTORY_LOG, &HistoryPage::enableHistory, Kind::Check, IDC_HISTORY_ENABLE},
    {sw::ENABLE_IEA, &HistoryPage::enableIea, Kind::Check, IDC_IEA_ENABLE},
    {sw::EXCLUDE_MSECS_FLAG, &HistoryPage::excludeShortFlag, Kind::Check, IDC_EXCLUDE_SHORT},
    {sw::AUTO_DELETE_LOG, &HistoryPage::autoDelete, Kind::Check, IDC_AUTO_DELETE},
    {sw::LOG_FILE_DAYS, &HistoryPage::logFileDays, Kind::Number, IDC_LOG_DAYS},
    {sw::EXCLUDE_MSECS, &HistoryPage::excludeMsecs, Kind::Number, IDC_EXCLUDE_MSECS},
};

void HistoryPage::CopyIn(const SettingsRecord& r) {
    WordsIn(kHistoryFields, r, *this);
}

void HistoryPage::CopyOut(SettingsRecord& r) const {
    WordsOut(kHistoryFields, *this, r);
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
    ShowFields(kHistoryFields, *this, d);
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
    ReadFields(kHistoryFields, d, *this);
}

// R/3 ID Collection

constexpr Field<SapPage> kSapFields[] = {
    {sw::SAP_GUI_ID_SELECTION, &SapPage::selection, Kind::Radio, IDC_SAP_SYSTEM,
     IDC_SAP_TRANSACTION},
    {sw::SAP_GUI_ID_DISABLE, &SapPage::disable, Kind::Check, IDC_SAP_DISABLE},
};

void SapPage::CopyIn(const SettingsRecord& r) {
    WordsIn(kSapFields, r, *this);
}
void SapPage::CopyOut(SettingsRecord& r) const {
    WordsOut(kSapFields, *this, r);
}
void SapPage::InitDialog(DialogItems& d) {
    ShowFields(kSapFields, *this, d);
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
    ReadFields(kSapFields, d, *this);
}

// Citrix

// The maximum count goes through Exchange.
constexpr Field<CitrixPage> kCitrixFields[] = {
    {sw::TRAN_THREASHOLD, &CitrixPage::tranThreshold, Kind::Number, IDC_TRAN_THRESHOLD},
    {sw::MESSAGE_SIZE, &CitrixPage::messageSize, Kind::Number, IDC_MESSAGE_SIZE},
    {sw::CITRIX_MAX_USER_COUNT, &CitrixPage::maxUserCount, Kind::Word},
};

void CitrixPage::CopyIn(const SettingsRecord& r, uint32_t userCount) {
    WordsIn(kCitrixFields, r, *this);
    currentUserCount = userCount;
    resetCount = 0;
}

void CitrixPage::CopyOut(SettingsRecord& r) const {
    WordsOut(kCitrixFields, *this, r);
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
    ShowFields(kCitrixFields, *this, d);
}

void CitrixPage::Ok(DialogItems& d) {
    ReadFields(kCitrixFields, d, *this);
    if (static_cast<uint32_t>(messageSize) > kMaxMessageSize) {
        d.Message("Maximum packet size exceeded.  Value will be reset to maximum.",
                  qfw::kMessageStop);
        messageSize = static_cast<int32_t>(kMaxMessageSize);
    }
}

// Segmentation

constexpr Field<SegmentationPage> kSegmentationFields[] = {
    {sw::PING_SIZE, &SegmentationPage::pingSize, Kind::Number, IDC_PING_SIZE},
    {sw::PING_FREQ, &SegmentationPage::pingFreq, Kind::Number, IDC_PING_FREQ},
    {sw::ENABLE_RESPONSE_TIME, &SegmentationPage::enableResponseTime, Kind::Check,
     IDC_SEGMENTATION_ENABLE},
    {sw::DISPLAY_DEBUG_SEGMENTATION, &SegmentationPage::displayDebug, Kind::Check,
     IDC_SEGMENT_DEBUG_SHOW},
    {sw::LOG_DEBUG_SEGMENTATION, &SegmentationPage::logDebug, Kind::Check, IDC_SEGMENT_DEBUG_LOG},
};

void SegmentationPage::CopyIn(const SettingsRecord& r) {
    WordsIn(kSegmentationFields, r, *this);
}

void SegmentationPage::CopyOut(SettingsRecord& r) const {
    WordsOut(kSegmentationFields, *this, r);
}

void SegmentationPage::ShowDebugGroup(DialogItems& d) const {
    for (int id : {IDC_SEGMENT_DEBUG_GROUP, IDC_SEGMENT_DEBUG_SHOW, IDC_SEGMENT_DEBUG_LOG})
        d.Show(id, debugMode);
}

void SegmentationPage::InitDialog(DialogItems& d) {
    ShowFields(kSegmentationFields, *this, d);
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
    ReadFields(kSegmentationFields, d, *this);
}

// TN3270 Option

const char* const kCodePageEntries[kCodePageCount] = {
    "Austrian (273)",     "Belgian (274)",    "Belgian (New) (500)", "Canadian French (037/260)",
    "Danish (277)",       "Finish (278)",     "French (297)",        "German (273)",
    "Icelandic (871)",    "Italian (280)",    "Netherlands (037)",   "Norwegian (277)",
    "Portuguese (037)",   "Spanish (284)",    "Swedish (278)",       "Swiss French (500)",
    "Swiss German (500)", "UK English (285)", "US English (037)",
};

// The code page is the list's selection.
constexpr Field<Tn3270Page> kTn3270Fields[] = {
    {sw::DISABLE_TN3270, &Tn3270Page::disable, Kind::Check, IDC_TN3270_DISABLE},
    {sw::TN3270_TRACE_IO, &Tn3270Page::traceIo, Kind::Check, IDC_TN3270_TRACE_IO},
    {sw::TN3270_BUFFER, &Tn3270Page::traceBuffer, Kind::Check, IDC_TN3270_BUFFER},
    {sw::TN3270_RULE, &Tn3270Page::traceRule, Kind::Check, IDC_TN3270_RULE},
    {sw::TN_3270_HOST_LANGUAGE, &Tn3270Page::hostLanguage, Kind::Word},
};

void Tn3270Page::CopyIn(const SettingsRecord& r, uint8_t running) {
    WordsIn(kTn3270Fields, r, *this);
    optionRunning = running;
}

void Tn3270Page::CopyOut(SettingsRecord& r) const {
    WordsOut(kTn3270Fields, *this, r);
}

void Tn3270Page::InitDialog(DialogItems& d) {
    for (const char* entry : kCodePageEntries)
        d.AddListEntry(IDC_HOST_CODE_PAGE, entry);
    ShowFields(kTn3270Fields, *this, d);
    if (disable == 0 && optionRunning)
        EnableAll(d, {IDC_TN3270_TRACE_IO, IDC_TN3270_BUFFER, IDC_TN3270_RULE, IDC_HOST_CODE_PAGE},
                  true);
    if (!optionRunning)
        d.Enable(IDC_TN3270_DISABLE, false);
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
    ReadFields(kTn3270Fields, d, *this);
    // No selection (a stored index outside the list) keeps the stored word: -1 would be
    // read as another code page.
    const int sel = d.ListSelection(IDC_HOST_CODE_PAGE);
    if (sel >= 0)
        hostLanguage = sel;
}

// Debug

inline constexpr uint32_t kDefaultSympathy[4] = {50, 10, 1000, 0};

// Word 5 has no control: OK clears it.
constexpr Field<DebugPage> kDebugFields[] = {
    {sw::LOG_STATUS_MSG, &DebugPage::logStatusMsg, Kind::Check, IDC_LOG_STATUS_MSG},
    {sw::RESERVED_5, &DebugPage::reserved5, Kind::Word},
    {sw::UPDATE_SYMPATHY_TIME, &DebugPage::updateSympathy, Kind::Number, IDC_UPDATE_SYMPATHY},
    {sw::INPUT_SYMPATHY_TIME, &DebugPage::inputSympathy, Kind::Number, IDC_INPUT_SYMPATHY},
    {sw::SIZEMOVE_SYMPATHY_TIME, &DebugPage::sizeMoveSympathy, Kind::Number, IDC_SIZEMOVE_SYMPATHY},
    {sw::FOCUS_SYMPATHY_TIME, &DebugPage::focusSympathy, Kind::Number, IDC_FOCUS_SYMPATHY},
};

void DebugPage::CopyIn(const SettingsRecord& r) {
    WordsIn(kDebugFields, r, *this);
}

void DebugPage::CopyOut(SettingsRecord& r) const {
    WordsOut(kDebugFields, *this, r);
}

void DebugPage::InitDialog(DialogItems& d) {
    ShowFields(kDebugFields, *this, d);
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
    ReadFields(kDebugFields, d, *this);
    reserved5 = 0;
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

// The levels are button groups and the areas bit masks: the page shows and reads them.
constexpr Field<TracePage> kTraceFields[] = {
    {sw::AGENT_TRACE_LEVEL, &TracePage::agentLevel, Kind::Word},
    {sw::AGENT_AREA_MASK, &TracePage::agentAreas, Kind::Word},
    {sw::HOOK_TRACE_LEVEL, &TracePage::hookLevel, Kind::Word},
    {sw::HOOK_AREA_MASK, &TracePage::hookAreas, Kind::Word},
};

} // namespace

void TracePage::CopyIn(const SettingsRecord& r) {
    WordsIn(kTraceFields, r, *this);
    listEdited = 0;
}

void TracePage::CopyOut(SettingsRecord& r) const {
    WordsOut(kTraceFields, *this, r);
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
