// The Preferences pages' logic over fake controls: what each page shows for the defaults,
// which word each control sets, the enable rules, the checks and the browser's URL lock.
#include "preference_pages.h"
#include "preferences_command.h"
#include "res/preferences_ids.h"

#include "fake_dialog_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace qor;
using namespace qor::prefs;

const char* Name(PageId p) {
    static const char* const names[] = {"General", "Taskbar", "Transaction",  "History",
                                        "Sap",     "Citrix",  "Segmentation", "Tn3270",
                                        "Debug",   "Trace"};
    return names[static_cast<int>(p)];
}

// One page as the sheet drives it: words in, shown, edited, OK, words out.
struct Driver {
    virtual ~Driver() = default;
    virtual void In(const SettingsRecord& r) = 0;
    virtual void Out(SettingsRecord& r) = 0;
    virtual PageLogic& Logic() = 0;
};

template <class P> struct PageDriver : Driver {
    P page;
    void Out(SettingsRecord& r) override { page.CopyOut(r); }
    PageLogic& Logic() override { return page; }
};
template <class P> struct PlainDriver : PageDriver<P> {
    void In(const SettingsRecord& r) override { this->page.CopyIn(r); }
};
struct TransactionDriver : PageDriver<TransactionPage> {
    bool locked = false;
    void In(const SettingsRecord& r) override { page.CopyIn(r, locked); }
};
struct CitrixDriver : PageDriver<CitrixPage> {
    uint32_t count = 3;
    void In(const SettingsRecord& r) override {
        page.adminSwitch = true;
        page.CopyIn(r, count);
    }
};
struct Tn3270Driver : PageDriver<Tn3270Page> {
    uint8_t running = 1;
    void In(const SettingsRecord& r) override { page.CopyIn(r, running); }
};
struct SegmentationDriver : PageDriver<SegmentationPage> {
    void In(const SettingsRecord& r) override {
        page.debugMode = true;
        page.CopyIn(r);
    }
};

std::unique_ptr<Driver> Make(PageId p) {
    switch (p) {
    case PageId::General:
        return std::make_unique<PlainDriver<GeneralPage>>();
    case PageId::Taskbar:
        return std::make_unique<PlainDriver<TaskbarPage>>();
    case PageId::Transaction:
        return std::make_unique<TransactionDriver>();
    case PageId::History:
        return std::make_unique<PlainDriver<HistoryPage>>();
    case PageId::Sap:
        return std::make_unique<PlainDriver<SapPage>>();
    case PageId::Citrix:
        return std::make_unique<CitrixDriver>();
    case PageId::Segmentation:
        return std::make_unique<SegmentationDriver>();
    case PageId::Tn3270:
        return std::make_unique<Tn3270Driver>();
    case PageId::Debug:
        return std::make_unique<PlainDriver<DebugPage>>();
    case PageId::Trace:
        return std::make_unique<PlainDriver<TracePage>>();
    }
    return nullptr;
}

SettingsRecord Defaults(bool citrix = false) {
    SettingsRecord r;
    FillSettingsDefaults(r, citrix);
    return r;
}

// What a person does to a control.
enum class Act { Type, Click, Radio, Press, Select };

struct Fixture {
    std::unique_ptr<Driver> driver;
    FakeDialogItems items;
    explicit Fixture(PageId p, const SettingsRecord& r) : driver(Make(p)) {
        driver->In(r);
        driver->Logic().InitDialog(items);
    }
    void Do(Act a, int id, const std::string& text = "") {
        switch (a) {
        case Act::Type:
            items.Type(id, text);
            return;
        case Act::Click:
            items.Click(id);
            break;
        case Act::Radio:
            break; // the page's handler checks buttons that do not check themselves
        case Act::Press:
            break;
        case Act::Select:
            items.At(id).selection = std::stoi(text);
            return;
        }
        driver->Logic().Command(items, id);
    }
    // OK pressed while this page is current: it is left (checked), then OK reaches it.
    bool Ok(SettingsRecord& r) {
        if (!driver->Logic().KillActive(items))
            return false;
        driver->Logic().Ok(items);
        driver->Out(r);
        return true;
    }
};

// Auto radio buttons check themselves (clearing their group) before the page hears the click.
void AutoRadio(FakeDialogItems& d, int first, int last, int id) {
    d.CheckRadio(first, last, id);
}

TEST(PreferencePages, ShowTheRecordDefaults) {
    struct Row {
        PageId page;
        int control;
        const char* text; // null: a box or button, then checked
        bool checked;
    };
    const Row rows[] = {
        {PageId::General, IDC_MAX_LINES, "25", false},
        {PageId::General, IDC_RESOLVE_NAMES, nullptr, false},
        {PageId::General, IDC_COLLECTOR_PORT, "5001", false},
        {PageId::General, IDC_MGRCLIENT_PORT, "9200", false},
        {PageId::Taskbar, IDC_TASKBAR_NONE, nullptr, true},
        {PageId::Taskbar, IDC_TASKBAR_NO_MENU, nullptr, false},
        {PageId::Transaction, IDC_TITLE_ZORDER, nullptr, true},
        {PageId::Transaction, IDC_TITLE_WORKFLOW, nullptr, false},
        {PageId::Transaction, IDC_REVERSE_TITLES, nullptr, false},
        {PageId::Transaction, IDC_URL_FRAMES, nullptr, true},
        {PageId::Transaction, IDC_URL_MAIN, nullptr, false},
        {PageId::Transaction, IDC_IE5_SUPPORT, nullptr, false},
        {PageId::History, IDC_HISTORY_ENABLE, nullptr, true},
        {PageId::History, IDC_HISTORY_NO_LOGON, nullptr, false},
        {PageId::History, IDC_AUTO_DELETE, nullptr, false},
        {PageId::History, IDC_LOG_DAYS, "10", false},
        {PageId::History, IDC_IEA_ENABLE, nullptr, true},
        {PageId::History, IDC_EXCLUDE_SHORT, nullptr, true},
        {PageId::History, IDC_EXCLUDE_MSECS, "50", false},
        {PageId::Sap, IDC_SAP_TRANSACTION, nullptr, true},
        {PageId::Sap, IDC_SAP_SYSTEM, nullptr, false},
        {PageId::Sap, IDC_SAP_DISABLE, nullptr, true},
        {PageId::Citrix, IDC_TRAN_THRESHOLD, "1", false},
        {PageId::Citrix, IDC_MESSAGE_SIZE, "64", false},
        {PageId::Citrix, IDC_MAX_COUNT, "999", false},
        {PageId::Citrix, IDC_CURRENT_COUNT, "3", false},
        {PageId::Citrix, IDC_RESET_COUNT, nullptr, false},
        {PageId::Segmentation, IDC_SEGMENTATION_ENABLE, nullptr, true},
        {PageId::Segmentation, IDC_PING_SIZE, "600", false},
        {PageId::Segmentation, IDC_PING_FREQ, "120", false},
        {PageId::Segmentation, IDC_SEGMENT_DEBUG_SHOW, nullptr, false},
        {PageId::Segmentation, IDC_SEGMENT_DEBUG_LOG, nullptr, false},
        {PageId::Tn3270, IDC_TN3270_DISABLE, nullptr, true}, // Citrix default
        {PageId::Debug, IDC_LOG_STATUS_MSG, nullptr, false},
        {PageId::Debug, IDC_UPDATE_SYMPATHY, "50", false},
        {PageId::Debug, IDC_INPUT_SYMPATHY, "10", false},
        {PageId::Debug, IDC_SIZEMOVE_SYMPATHY, "1000", false},
        {PageId::Debug, IDC_FOCUS_SYMPATHY, "0", false},
        {PageId::Trace, IDC_AGENT_ERROR, nullptr, true},
        {PageId::Trace, IDC_AGENT_INFO, nullptr, false},
        {PageId::Trace, IDC_HOOK_ERROR, nullptr, true},
        {PageId::Trace, IDC_AGENT_DATA, nullptr, false},
        {PageId::Trace, IDC_HOOK_MAIN, nullptr, false},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const bool citrix = row.page == PageId::Citrix || row.page == PageId::Tn3270;
        Fixture f(row.page, Defaults(citrix));
        if (row.text)
            EXPECT_EQ(f.items.At(row.control).text, row.text) << i << " " << Name(row.page);
        else
            EXPECT_EQ(f.items.At(row.control).checked, row.checked) << i << " " << Name(row.page);
    }
    Fixture tn(PageId::Tn3270, Defaults(false));
    EXPECT_FALSE(tn.items.At(IDC_TN3270_DISABLE).checked);
    EXPECT_EQ(tn.items.At(IDC_HOST_CODE_PAGE).selection, 18);
}

TEST(PreferencePages, OkWithoutEditsChangesNoWord) {
    for (int p = 0; p <= static_cast<int>(PageId::Trace); ++p) {
        const PageId page = static_cast<PageId>(p);
        const SettingsRecord before = Defaults(page == PageId::Citrix);
        SettingsRecord after = before;
        Fixture f(page, before);
        ASSERT_TRUE(f.Ok(after)) << Name(page);
        for (size_t w = 0; w < kSettingsWordCount; ++w)
            EXPECT_EQ(after.word[w], before.word[w]) << Name(page) << " word " << w;
    }
}

TEST(PreferencePages, EachControlSetsItsWord) {
    struct Row {
        PageId page;
        Act act;
        int control;
        const char* text;
        int word;
        int32_t expected;
    };
    const Row rows[] = {
        {PageId::General, Act::Type, IDC_MAX_LINES, "77", sw::MAX_DISPLAY_LINES, 77},
        {PageId::General, Act::Click, IDC_RESOLVE_NAMES, "", sw::RESOLVE_SERVER_NAMES, 1},
        {PageId::General, Act::Type, IDC_COLLECTOR_PORT, "6001", sw::COLLECTOR_PORT, 6001},
        {PageId::General, Act::Type, IDC_MGRCLIENT_PORT, "65535", sw::MGRCLIENT_PORT, 65535},
        {PageId::Taskbar, Act::Radio, IDC_TASKBAR_FULL, "", sw::TASKBAR_ICON, 1009},
        {PageId::Transaction, Act::Radio, IDC_TITLE_WORKFLOW, "", sw::TITLE_STYLE, 1032},
        {PageId::Transaction, Act::Click, IDC_REVERSE_TITLES, "", sw::REVERSE_TITLES, 1},
        {PageId::Transaction, Act::Press, IDC_URL_ALL, "", sw::FRAMES_URL_SELECT, 1063},
        {PageId::Transaction, Act::Press, IDC_URL_MAIN, "", sw::FRAMES_URL_SELECT, 1061},
        {PageId::Transaction, Act::Click, IDC_IE5_SUPPORT, "", sw::ENABLE_IE5_SUPPORT, 1},
        {PageId::History, Act::Click, IDC_HISTORY_ENABLE, "", sw::ENABLE_HISTORY_LOG, 0},
        {PageId::History, Act::Click, IDC_HISTORY_NO_LOGON, "", sw::HISTORY_EXCLUDE_LOGONID, 1},
        {PageId::History, Act::Click, IDC_AUTO_DELETE, "", sw::AUTO_DELETE_LOG, 1},
        {PageId::History, Act::Type, IDC_LOG_DAYS, "30", sw::LOG_FILE_DAYS, 30},
        {PageId::History, Act::Click, IDC_IEA_ENABLE, "", sw::ENABLE_IEA, 0},
        {PageId::History, Act::Click, IDC_EXCLUDE_SHORT, "", sw::EXCLUDE_MSECS_FLAG, 0},
        {PageId::History, Act::Type, IDC_EXCLUDE_MSECS, "75", sw::EXCLUDE_MSECS, 75},
        {PageId::Sap, Act::Radio, IDC_SAP_USER, "", sw::SAP_GUI_ID_SELECTION, 1085},
        {PageId::Sap, Act::Click, IDC_SAP_DISABLE, "", sw::SAP_GUI_ID_DISABLE, 0},
        {PageId::Citrix, Act::Type, IDC_TRAN_THRESHOLD, "5", sw::TRAN_THREASHOLD, 5},
        {PageId::Citrix, Act::Type, IDC_MESSAGE_SIZE, "512", sw::MESSAGE_SIZE, 512},
        {PageId::Citrix, Act::Type, IDC_MAX_COUNT, "50", sw::CITRIX_MAX_USER_COUNT, 50},
        {PageId::Segmentation, Act::Click, IDC_SEGMENTATION_ENABLE, "", sw::ENABLE_RESPONSE_TIME,
         0},
        {PageId::Segmentation, Act::Type, IDC_PING_SIZE, "700", sw::PING_SIZE, 700},
        {PageId::Segmentation, Act::Type, IDC_PING_FREQ, "60", sw::PING_FREQ, 60},
        {PageId::Segmentation, Act::Click, IDC_SEGMENT_DEBUG_SHOW, "",
         sw::DISPLAY_DEBUG_SEGMENTATION, 1},
        {PageId::Segmentation, Act::Click, IDC_SEGMENT_DEBUG_LOG, "", sw::LOG_DEBUG_SEGMENTATION,
         1},
        {PageId::Tn3270, Act::Click, IDC_TN3270_DISABLE, "", sw::DISABLE_TN3270, 1},
        {PageId::Tn3270, Act::Click, IDC_TN3270_TRACE_IO, "", sw::TN3270_TRACE_IO, 1},
        {PageId::Tn3270, Act::Click, IDC_TN3270_BUFFER, "", sw::TN3270_BUFFER, 1},
        {PageId::Tn3270, Act::Click, IDC_TN3270_RULE, "", sw::TN3270_RULE, 1},
        {PageId::Tn3270, Act::Select, IDC_HOST_CODE_PAGE, "3", sw::TN_3270_HOST_LANGUAGE, 3},
        {PageId::Debug, Act::Click, IDC_LOG_STATUS_MSG, "", sw::LOG_STATUS_MSG, 1},
        {PageId::Debug, Act::Type, IDC_UPDATE_SYMPATHY, "60", sw::UPDATE_SYMPATHY_TIME, 60},
        {PageId::Debug, Act::Type, IDC_INPUT_SYMPATHY, "20", sw::INPUT_SYMPATHY_TIME, 20},
        {PageId::Debug, Act::Type, IDC_SIZEMOVE_SYMPATHY, "900", sw::SIZEMOVE_SYMPATHY_TIME, 900},
        {PageId::Debug, Act::Type, IDC_FOCUS_SYMPATHY, "5", sw::FOCUS_SYMPATHY_TIME, 5},
        {PageId::Trace, Act::Press, IDC_AGENT_INFO, "", sw::AGENT_TRACE_LEVEL, 2},
        {PageId::Trace, Act::Press, IDC_AGENT_STATE, "", sw::AGENT_TRACE_LEVEL, 4},
        {PageId::Trace, Act::Press, IDC_HOOK_PATH, "", sw::HOOK_TRACE_LEVEL, 3},
        {PageId::Trace, Act::Click, IDC_AGENT_DATA, "", sw::AGENT_AREA_MASK, 0x01},
        {PageId::Trace, Act::Click, IDC_AGENT_BEHAVIOR, "", sw::AGENT_AREA_MASK, 0x04},
        {PageId::Trace, Act::Click, IDC_AGENT_SOCKET, "", sw::AGENT_AREA_MASK, 0x20},
        {PageId::Trace, Act::Click, IDC_HOOK_MAIN, "", sw::HOOK_AREA_MASK, 0x01},
        {PageId::Trace, Act::Click, IDC_HOOK_SEND_MSGS, "", sw::HOOK_AREA_MASK, 0x08},
        {PageId::Trace, Act::Click, IDC_HOOK_FUNCTIONS, "", sw::HOOK_AREA_MASK, 0x40},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const SettingsRecord before = Defaults(row.page == PageId::Citrix);
        SettingsRecord after = before;
        Fixture f(row.page, before);
        if (row.act == Act::Radio) {
            const int first = row.control >= 1083 ? 1083 : row.control >= 1032 ? 1032 : 1007;
            AutoRadio(f.items, first,
                      first == 1083   ? 1087
                      : first == 1032 ? 1033
                                      : 1009,
                      row.control);
        }
        f.Do(row.act, row.control, row.text);
        ASSERT_TRUE(f.Ok(after)) << i;
        for (size_t w = 0; w < kSettingsWordCount; ++w) {
            if (static_cast<int>(w) == row.word)
                EXPECT_EQ(after.word[w], row.expected) << "row " << i << " " << Name(row.page);
            else
                EXPECT_EQ(after.word[w], before.word[w])
                    << "row " << i << " " << Name(row.page) << " also changed word " << w;
        }
    }
}

TEST(PreferencePages, StoredRadioOutsideItsGroupChecksNothingAndStoresZero) {
    struct Row {
        PageId page;
        int word;
        int first, last;
    };
    const Row rows[] = {{PageId::Taskbar, sw::TASKBAR_ICON, 1007, 1009},
                        {PageId::Transaction, sw::TITLE_STYLE, 1032, 1033},
                        {PageId::Sap, sw::SAP_GUI_ID_SELECTION, 1083, 1087}};
    for (const Row& row : rows) {
        SettingsRecord r = Defaults();
        r.word[row.word] = 5;
        Fixture f(row.page, r);
        for (int id = row.first; id <= row.last; ++id)
            EXPECT_FALSE(f.items.Checked(id)) << Name(row.page) << " " << id;
        ASSERT_TRUE(f.Ok(r));
        EXPECT_EQ(r.word[row.word], 0) << Name(row.page);
    }
}

TEST(PreferencePages, HistoryMasterSwitchGreysTheOthersAndRestoresByTheirBoxes) {
    SettingsRecord r = Defaults(); // exclude-short on, auto-delete off
    Fixture f(PageId::History, r);
    const int others[] = {IDC_IEA_ENABLE,          IDC_EXCLUDE_SHORT, IDC_HISTORY_NO_LOGON,
                          IDC_EXCLUDE_MSECS_AFTER, IDC_AUTO_DELETE,   IDC_LOG_DAYS_BEFORE,
                          IDC_LOG_DAYS_AFTER};
    EXPECT_TRUE(f.items.At(IDC_EXCLUDE_MSECS).enabled);
    EXPECT_FALSE(f.items.At(IDC_LOG_DAYS).enabled);
    f.Do(Act::Click, IDC_HISTORY_ENABLE);
    for (int id : others)
        EXPECT_FALSE(f.items.At(id).enabled) << id;
    EXPECT_FALSE(f.items.At(IDC_EXCLUDE_MSECS).enabled);
    EXPECT_FALSE(f.items.At(IDC_LOG_DAYS).enabled);
    f.items.Click(IDC_AUTO_DELETE); // greyed boxes keep their checks
    f.Do(Act::Click, IDC_HISTORY_ENABLE);
    for (int id : others)
        EXPECT_TRUE(f.items.At(id).enabled) << id;
    EXPECT_TRUE(f.items.At(IDC_EXCLUDE_MSECS).enabled);
    EXPECT_TRUE(f.items.At(IDC_LOG_DAYS).enabled);
    f.Do(Act::Click, IDC_EXCLUDE_SHORT);
    EXPECT_FALSE(f.items.At(IDC_EXCLUDE_MSECS).enabled);
    f.Do(Act::Click, IDC_AUTO_DELETE);
    EXPECT_FALSE(f.items.At(IDC_LOG_DAYS).enabled);
}

TEST(PreferencePages, EnableRulesOfTheOtherPages) {
    // Workflow titles grey the reverse box; its check stays.
    SettingsRecord r = Defaults();
    r.word[sw::REVERSE_TITLES] = 1;
    Fixture t(PageId::Transaction, r);
    EXPECT_TRUE(t.items.At(IDC_REVERSE_TITLES).made);
    EXPECT_TRUE(t.items.At(IDC_REVERSE_TITLES).enabled);
    AutoRadio(t.items, 1032, 1033, IDC_TITLE_WORKFLOW);
    t.Do(Act::Radio, IDC_TITLE_WORKFLOW);
    EXPECT_FALSE(t.items.At(IDC_REVERSE_TITLES).enabled);
    EXPECT_TRUE(t.items.At(IDC_REVERSE_TITLES).checked);

    // Disabled R/3 collection greys the five buttons.
    Fixture s(PageId::Sap, Defaults());
    for (int id = IDC_SAP_SYSTEM; id <= IDC_SAP_TRANSACTION; ++id)
        EXPECT_FALSE(s.items.At(id).enabled) << id;
    s.Do(Act::Click, IDC_SAP_DISABLE);
    for (int id = IDC_SAP_SYSTEM; id <= IDC_SAP_TRANSACTION; ++id)
        EXPECT_TRUE(s.items.At(id).enabled) << id;

    // Segmentation off greys its fields and labels; the debug group shows in DEBUG mode only.
    Fixture g(PageId::Segmentation, Defaults());
    g.Do(Act::Click, IDC_SEGMENTATION_ENABLE);
    for (int id : {IDC_PING_SIZE, IDC_PING_FREQ, IDC_PING_SIZE_LABEL, IDC_PING_FREQ_LABEL,
                   IDC_SEGMENT_DEBUG_SHOW, IDC_SEGMENT_DEBUG_LOG})
        EXPECT_FALSE(g.items.At(id).enabled) << id;
    EXPECT_TRUE(g.items.At(IDC_SEGMENT_DEBUG_GROUP).visible);
    SegmentationPage plain;
    plain.CopyIn(Defaults());
    FakeDialogItems pd;
    plain.InitDialog(pd);
    EXPECT_FALSE(pd.At(IDC_SEGMENT_DEBUG_GROUP).visible);
    pd.At(IDC_SEGMENT_DEBUG_LOG).visible = true;
    EXPECT_TRUE(plain.KillActive(pd));
    EXPECT_FALSE(pd.At(IDC_SEGMENT_DEBUG_LOG).visible);

    // The terminal option: greyed (template) boxes come alive only while it runs and is on.
    struct TnRow {
        int32_t disable;
        uint8_t running;
        bool boxes, disableBox;
    };
    const TnRow tn[] = {
        {0, 1, true, true}, {1, 1, false, true}, {0, 0, false, false}, {1, 0, false, false}};
    for (const TnRow& row : tn) {
        Tn3270Page p;
        SettingsRecord rr = Defaults();
        rr.word[sw::DISABLE_TN3270] = row.disable;
        p.CopyIn(rr, row.running);
        FakeDialogItems d;
        for (int id : {IDC_TN3270_TRACE_IO, IDC_TN3270_BUFFER, IDC_TN3270_RULE, IDC_HOST_CODE_PAGE})
            d.Declare(id, false, true);
        p.InitDialog(d);
        for (int id : {IDC_TN3270_TRACE_IO, IDC_TN3270_BUFFER, IDC_TN3270_RULE, IDC_HOST_CODE_PAGE})
            EXPECT_EQ(d.At(id).enabled, row.boxes) << row.disable << int(row.running) << " " << id;
        EXPECT_EQ(d.At(IDC_TN3270_DISABLE).enabled, row.disableBox);
    }
    Fixture tnf(PageId::Tn3270, Defaults());
    tnf.Do(Act::Click, IDC_TN3270_DISABLE);
    EXPECT_FALSE(tnf.items.At(IDC_HOST_CODE_PAGE).enabled);

    // The count administration shows only with the administration switch.
    CitrixPage c;
    c.CopyIn(Defaults(true), 2);
    FakeDialogItems cd;
    for (int id : {IDC_COUNT_GROUP, IDC_MAX_COUNT_LABEL, IDC_MAX_COUNT, IDC_CURRENT_COUNT_LABEL,
                   IDC_CURRENT_COUNT, IDC_RESET_COUNT})
        cd.Declare(id, true, false);
    c.InitDialog(cd);
    EXPECT_FALSE(cd.At(IDC_MAX_COUNT).visible);
    Fixture ca(PageId::Citrix, Defaults(true));
    EXPECT_TRUE(ca.items.At(IDC_COUNT_GROUP).visible);
    EXPECT_TRUE(ca.items.At(IDC_RESET_COUNT).visible);
}

TEST(PreferencePages, ReverseBoxRectangleFollowsThePageSize) {
    const qfw::ItemRect r = ReverseTitlesBoxRect(327, 251);
    EXPECT_EQ(r.left, 81);   // 81.75
    EXPECT_EQ(r.right, 261); // 261.6
    EXPECT_EQ(r.top, 87);    // 87.85
    EXPECT_EQ(r.bottom, 101);
}

TEST(PreferencePages, ChecksKeepThePage) {
    struct Row {
        PageId page;
        bool admin;
        int control;
        const char* text;
        const char* message; // null: accepted
    };
    const Row rows[] = {
        {PageId::Citrix, true, IDC_MAX_COUNT, "0", "Please enter an integer between 1 and 99999."},
        {PageId::Citrix, true, IDC_MAX_COUNT, "100000",
         "Please enter an integer between 1 and 99999."},
        {PageId::Citrix, true, IDC_MAX_COUNT, "12a", "Please enter a positive integer."},
        {PageId::Citrix, true, IDC_MAX_COUNT, "99999", nullptr},
        {PageId::Citrix, true, IDC_MAX_COUNT, "1", nullptr},
        // Hidden, the maximum cannot be seen nor corrected: it is not checked.
        {PageId::Citrix, false, IDC_MAX_COUNT, "0", nullptr},
        {PageId::General, false, IDC_COLLECTOR_PORT, "70000",
         "Please enter an integer between 1 and 65535."},
        {PageId::General, false, IDC_MGRCLIENT_PORT, "0",
         "Please enter an integer between 1 and 65535."},
        {PageId::General, false, IDC_MGRCLIENT_PORT, "", "Please enter a positive integer."},
        {PageId::General, false, IDC_COLLECTOR_PORT, "1", nullptr},
        {PageId::General, false, IDC_MGRCLIENT_PORT, "65535", nullptr},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        std::unique_ptr<Driver> d = Make(row.page);
        SettingsRecord r = Defaults(true);
        d->In(r);
        if (auto* c = dynamic_cast<CitrixDriver*>(d.get()))
            c->page.adminSwitch = row.admin;
        FakeDialogItems items;
        d->Logic().InitDialog(items);
        items.Type(row.control, row.text);
        const bool left = d->Logic().KillActive(items);
        EXPECT_EQ(left, row.message == nullptr) << i;
        if (row.message) {
            ASSERT_EQ(items.messages.size(), 1u) << i;
            EXPECT_EQ(items.messages[0].text, row.message) << i;
            EXPECT_EQ(items.messages[0].style, qfw::kMessageExclamation) << i;
            EXPECT_EQ(items.focus, row.control) << i;
        } else {
            EXPECT_TRUE(items.messages.empty()) << i << " " << items.messages[0].text;
        }
    }
}

TEST(PreferencePages, CurrentCountIsShownButNeverChecked) {
    CitrixDriver d;
    d.count = 1500; // more Collectors than 999: the maximum allows 99,999
    d.In(Defaults(true));
    FakeDialogItems items;
    d.page.InitDialog(items);
    EXPECT_EQ(items.At(IDC_CURRENT_COUNT).text, "1500");
    EXPECT_TRUE(d.page.KillActive(items));
    EXPECT_TRUE(items.messages.empty());
    items.Click(IDC_RESET_COUNT);
    EXPECT_TRUE(d.page.KillActive(items));
    EXPECT_EQ(d.page.resetCount, 1);
}

TEST(PreferencePages, MessageSizeAboveTheCapIsCutOnceWithItsMessage) {
    Fixture f(PageId::Citrix, Defaults(true));
    f.items.Type(IDC_MESSAGE_SIZE, "2000");
    SettingsRecord r = Defaults(true);
    ASSERT_TRUE(f.Ok(r));
    EXPECT_EQ(r.word[sw::MESSAGE_SIZE], 1024);
    ASSERT_EQ(f.items.messages.size(), 1u);
    EXPECT_EQ(f.items.messages[0].text,
              "Maximum packet size exceeded.  Value will be reset to maximum.");
    EXPECT_EQ(f.items.messages[0].style, qfw::kMessageStop);
}

TEST(PreferencePages, UrlLockIsNotUndoneByATitleClick) {
    TransactionDriver d;
    d.locked = true;
    SettingsRecord r = Defaults();
    r.word[sw::FRAMES_URL_SELECT] = 1063;
    r.word[sw::ENABLE_IE5_SUPPORT] = 1;
    d.In(r);
    FakeDialogItems items;
    d.page.InitDialog(items);
    EXPECT_TRUE(items.Checked(IDC_URL_MAIN));
    EXPECT_FALSE(items.Checked(IDC_URL_ALL));
    EXPECT_FALSE(items.Checked(IDC_IE5_SUPPORT));
    for (int id : {IDC_URL_MAIN, IDC_URL_FRAMES, IDC_URL_ALL, IDC_IE5_SUPPORT})
        EXPECT_FALSE(items.At(id).enabled) << id;
    for (int id : {IDC_TITLE_WORKFLOW, IDC_TITLE_ZORDER}) {
        AutoRadio(items, 1032, 1033, id);
        d.page.Command(items, id);
        EXPECT_TRUE(items.Checked(IDC_URL_MAIN)) << id;
        EXPECT_FALSE(items.Checked(IDC_URL_ALL)) << id;
    }
    d.page.Ok(items);
    d.Out(r);
    EXPECT_EQ(r.word[sw::FRAMES_URL_SELECT], 1061);
    EXPECT_EQ(r.word[sw::ENABLE_IE5_SUPPORT], 0);

    // Without the lock a title click checks the current URL choice again.
    TransactionDriver u;
    u.In(Defaults());
    FakeDialogItems ui;
    u.page.InitDialog(ui);
    u.page.Command(ui, IDC_URL_ALL);
    ui.CheckRadio(IDC_URL_MAIN, IDC_URL_ALL, 0);
    AutoRadio(ui, 1032, 1033, IDC_TITLE_WORKFLOW);
    u.page.Command(ui, IDC_TITLE_WORKFLOW);
    EXPECT_TRUE(ui.Checked(IDC_URL_ALL));
}

TEST(PreferencePages, CodePageList) {
    Fixture f(PageId::Tn3270, Defaults());
    const std::vector<std::string>& list = f.items.At(IDC_HOST_CODE_PAGE).list;
    ASSERT_EQ(list.size(), 19u);
    EXPECT_EQ(list[0], "Austrian (273)");
    EXPECT_EQ(list[5], "Finish (278)");
    EXPECT_EQ(list[18], "US English (037)");
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end())); // the sorted list keeps this order

    struct Row {
        int32_t stored;
        int selected; // as shown
        int pick;     // the user's choice, -1 none
        int32_t word;
    };
    const Row rows[] = {
        {4, 4, -1, 4}, {25, -1, -1, 25}, {-1, -1, -1, -1}, {25, -1, 7, 7}, {18, 18, 0, 0}};
    for (const Row& row : rows) {
        SettingsRecord r = Defaults();
        r.word[sw::TN_3270_HOST_LANGUAGE] = row.stored;
        Fixture g(PageId::Tn3270, r);
        EXPECT_EQ(g.items.At(IDC_HOST_CODE_PAGE).selection, row.selected) << row.stored;
        if (row.pick >= 0)
            g.Do(Act::Select, IDC_HOST_CODE_PAGE, std::to_string(row.pick));
        ASSERT_TRUE(g.Ok(r));
        EXPECT_EQ(r.word[sw::TN_3270_HOST_LANGUAGE], row.word) << row.stored << " " << row.pick;
    }
}

TEST(PreferencePages, DebugDefaultsButtonFillsTheFieldsOnly) {
    SettingsRecord r = Defaults();
    r.word[sw::UPDATE_SYMPATHY_TIME] = 7;
    r.word[sw::FOCUS_SYMPATHY_TIME] = 9;
    r.word[sw::RESERVED_5] = 4;
    DebugPage p;
    p.CopyIn(r);
    FakeDialogItems d;
    p.InitDialog(d);
    d.Click(IDC_LOG_STATUS_MSG);
    p.Command(d, IDC_SYMPATHY_DEFAULTS);
    EXPECT_EQ(d.At(IDC_UPDATE_SYMPATHY).text, "50");
    EXPECT_EQ(d.At(IDC_INPUT_SYMPATHY).text, "10");
    EXPECT_EQ(d.At(IDC_SIZEMOVE_SYMPATHY).text, "1000");
    EXPECT_EQ(d.At(IDC_FOCUS_SYMPATHY).text, "0");
    EXPECT_TRUE(d.Checked(IDC_LOG_STATUS_MSG));
    EXPECT_EQ(p.updateSympathy, 7); // nothing stored before OK
    p.Ok(d);
    p.CopyOut(r);
    EXPECT_EQ(r.word[sw::UPDATE_SYMPATHY_TIME], 50);
    EXPECT_EQ(r.word[sw::FOCUS_SYMPATHY_TIME], 0);
    EXPECT_EQ(r.word[sw::RESERVED_5], 0);
}

TEST(PreferencePages, TraceLevelsAreasAndModuleList) {
    SettingsRecord r = Defaults();
    r.word[sw::AGENT_TRACE_LEVEL] = 7; // no button: "Error" shows, the word stays
    r.word[sw::HOOK_TRACE_LEVEL] = 4;
    r.word[sw::AGENT_AREA_MASK] = 0x3FF; // bits above the boxes are lost on OK
    r.word[sw::HOOK_AREA_MASK] = 0x142;
    TracePage p;
    p.CopyIn(r);
    p.entries = {"1NOTEPAD.EXE", "0CALC.EXE", "1IEXPLORE.EXE"};
    FakeDialogItems d;
    p.InitDialog(d);
    EXPECT_TRUE(d.Checked(IDC_AGENT_ERROR));
    EXPECT_TRUE(d.Checked(IDC_HOOK_STATE));
    EXPECT_FALSE(d.Checked(IDC_HOOK_ERROR));
    EXPECT_TRUE(d.Checked(IDC_AGENT_SOCKET));
    EXPECT_TRUE(d.Checked(IDC_HOOK_WIN_MSGS));
    EXPECT_TRUE(d.Checked(IDC_HOOK_FUNCTIONS));
    EXPECT_FALSE(d.Checked(IDC_HOOK_MAIN));
    const auto& checks = d.At(IDC_TRACE_MODULES).checks;
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[0], std::make_pair(std::string("NOTEPAD.EXE"), true));
    EXPECT_EQ(checks[1], std::make_pair(std::string("CALC.EXE"), false));
    p.Command(d, IDC_HOOK_INFO);
    EXPECT_TRUE(d.Checked(IDC_HOOK_INFO));
    EXPECT_FALSE(d.Checked(IDC_HOOK_STATE));
    d.At(IDC_TRACE_MODULES).checks[0].second = false;
    d.At(IDC_TRACE_MODULES).checks[1].second = true;
    p.Ok(d);
    p.CopyOut(r);
    EXPECT_EQ(r.word[sw::AGENT_TRACE_LEVEL], 7);
    EXPECT_EQ(r.word[sw::HOOK_TRACE_LEVEL], 2);
    EXPECT_EQ(r.word[sw::AGENT_AREA_MASK], 0x3F);
    EXPECT_EQ(r.word[sw::HOOK_AREA_MASK], 0x42);
    EXPECT_EQ(p.entries, (std::vector<std::string>{"CALC.EXE", "IEXPLORE.EXE"}));
    EXPECT_EQ(p.listEdited, 1);
}

} // namespace
