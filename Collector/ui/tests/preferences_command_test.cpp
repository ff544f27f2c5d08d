// The Preferences command over a recording host and a sheet played by the test: the page
// sets, what reaches the pages, the traced modules in their three places, the resets
// outside DEBUG mode, the change check and the reload that follows it.
#include "preferences_command.h"
#include "res/preferences_ids.h"

#include "fake_dialog_items.h"
#include "recording_log.h"
#include "recording_preferences_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using namespace qor;
using namespace qor::prefs;

// The settings record and its file (QorAgent.Set) in memory.
struct FakeHost : RecordingPreferencesHost {
    SettingsRecord record{};
    SettingsRecord file{};
    bool fileWritten = false;

    FakeHost() { FillSettingsDefaults(file, false); }
    SettingsRecord Snapshot() override { return record; }
    void Store(const SettingsRecord& r) override { record = r; }
    void ReadConfigFile() override {
        record = file;
        calls.push_back("ReadConfigFile");
    }
    void WriteConfigFile() override {
        file = record;
        fileWritten = true;
        calls.push_back("WriteConfigFile");
    }
    bool LoadApplicationData() override {
        // As the document does: the hook block from the record.
        shared->HookTraceSettings = static_cast<uint32_t>(record.word[sw::HOOK_TRACE_LEVEL]);
        shared->HookTraceAreas = static_cast<uint32_t>(record.word[sw::HOOK_AREA_MASK]);
        shared->HookTraceNameCount = static_cast<uint32_t>(record.word[sw::TRACED_MODULE_COUNT]);
        return RecordingPreferencesHost::LoadApplicationData();
    }
};

// The ten pages and a sheet that runs `user` on them and answers `ok`.
struct Sheet : SheetRunner {
    GeneralPage general;
    TaskbarPage taskbar;
    TransactionPage transaction;
    HistoryPage history;
    SapPage sap;
    CitrixPage citrix;
    SegmentationPage segmentation;
    Tn3270Page tn3270;
    DebugPage debug;
    TracePage trace;
    PreferencesPages pages{general, taskbar,      transaction, history, sap,
                           citrix,  segmentation, tn3270,      debug,   trace};
    std::vector<PageId> shown;
    bool ok = true;
    std::function<void(Sheet&)> user;
    int runs = 0;

    bool Run(const std::vector<PageId>& p) override {
        ++runs;
        shown = p;
        if (user)
            user(*this);
        return ok;
    }
};

void PutName(SettingsRecord& r, size_t slot, const char* name) {
    PutTraceSlot(r.TracedModuleBytes(slot), name);
}

TEST(PreferencesCommand, PageSetsByConfiguration) {
    using P = PageId;
    struct Row {
        const char* name;
        bool citrixApi, citrixFlag, dov;
        int mode;
        std::vector<PageId> pages;
    };
    const Row rows[] = {
        {"plain",
         false,
         false,
         false,
         kModeAdmin,
         {P::General, P::Taskbar, P::Transaction, P::History, P::Sap, P::Segmentation}},
        {"terminal option",
         false,
         false,
         true,
         kModeAdmin,
         {P::General, P::Taskbar, P::Transaction, P::History, P::Sap, P::Segmentation, P::Tn3270}},
        {"Citrix",
         true,
         true,
         true,
         kModeAdmin,
         {P::General, P::Taskbar, P::Transaction, P::History, P::Sap, P::Citrix, P::Segmentation}},
        // The library alone, on a session that is no Citrix session: the flag is left alone.
        {"Citrix library only",
         true,
         false,
         true,
         1,
         {P::General, P::Taskbar, P::Transaction, P::History, P::Sap, P::Citrix, P::Segmentation,
          P::Tn3270}},
        {"DEBUG",
         false,
         false,
         false,
         kModeDebug,
         {P::General, P::Taskbar, P::Transaction, P::History, P::Sap, P::Segmentation, P::Debug,
          P::Trace}},
    };
    for (const Row& row : rows) {
        FakeHost h;
        h.citrixApi = row.citrixApi;
        h.citrixFlag = row.citrixFlag;
        h.dov3270 = row.dov;
        h.mode = row.mode;
        Sheet s;
        s.ok = false;
        RunPreferences(h, s.pages, s);
        EXPECT_EQ(s.shown, row.pages) << row.name;
        EXPECT_EQ(s.citrix.adminSwitch, row.citrixApi && row.mode >= kModeAdmin) << row.name;
        EXPECT_EQ(h.tn3270Running, row.citrixFlag ? 0 : 1) << row.name;
        EXPECT_FALSE(h.open) << row.name;
    }
    // The option's page without the timing interface: the option counts as not running.
    FakeHost h;
    h.dov3270 = true;
    h.zytApi = false;
    Sheet s;
    s.ok = false;
    RunPreferences(h, s.pages, s);
    EXPECT_EQ(h.tn3270Running, 0);
    EXPECT_EQ(s.tn3270.optionRunning, 0);
}

TEST(PreferencesCommand, SecondInvocationOnlyBeeps) {
    FakeHost h;
    Sheet inner;
    Sheet outer;
    outer.user = [&](Sheet&) { RunPreferences(h, inner.pages, inner); };
    RunPreferences(h, outer.pages, outer);
    EXPECT_EQ(outer.runs, 1);
    EXPECT_EQ(inner.runs, 0);
    EXPECT_EQ(h.beeps, (std::vector<std::string>{"300 100"}));
    EXPECT_FALSE(h.open);
}

TEST(PreferencesCommand, PagesStartFromTheStoredRecord) {
    FakeHost h;
    h.record.word[sw::MAX_DISPLAY_LINES] = 3; // in memory only: reloaded from the file
    h.file.word[sw::MAX_DISPLAY_LINES] = 40;
    h.citrixApi = true;
    h.citrixFlag = true;
    h.userCount = 12;
    h.urlLocked = true;
    h.tn3270Running = 1;
    Sheet s;
    s.ok = false;
    RunPreferences(h, s.pages, s);
    EXPECT_EQ(s.general.maxDisplayLines, 40);
    EXPECT_EQ(s.citrix.currentUserCount, 12u);
    EXPECT_EQ(s.citrix.resetCount, 0);
    EXPECT_EQ(s.citrix.maxUserCount, 999);
    EXPECT_EQ(s.transaction.urlOptionsLocked, 1);
    EXPECT_EQ(s.tn3270.optionRunning, 0); // cleared on Citrix
    // Cancel: nothing written, nothing applied, the record is the file's.
    EXPECT_FALSE(h.fileWritten);
    EXPECT_EQ(h.record.word[sw::MAX_DISPLAY_LINES], 40);
    EXPECT_FALSE(h.Called("ReadSettings"));
}

TEST(PreferencesCommand, TraceEntriesCompareAllTenSlotsBounded) {
    SettingsRecord r;
    FillSettingsDefaults(r, false);
    PutName(r, 0, "NOTEPAD.EXE");
    PutName(r, 9, "CALC.EXE"); // beyond the count of 0: still compared
    // A slot of 32 characters without its terminator, followed by the next slot's name.
    std::memset(r.TracedModuleBytes(4), 'A', kTracedModuleNameSize);
    PutName(r, 5, "B");
    const std::string a32(32, 'A');
    const auto e =
        TraceEntries(r, {"CALC.EXE", "WORD.EXE", "NOTEPAD.EXE", "notepad.exe", a32, a32 + "B"});
    EXPECT_EQ(e, (std::vector<std::string>{"1CALC.EXE", "0WORD.EXE", "1NOTEPAD.EXE", "0notepad.exe",
                                           "1" + a32, "0" + a32 + "B"}));
}

TEST(PreferencesCommand, TwelveTracedModulesStoreTenAndTellOfTwo) {
    FakeHost h;
    h.mode = kModeDebug;
    for (int i = 0; i < 12; ++i)
        h.modules.push_back("MOD" + std::to_string(i) + ".EXE");
    h.modules.push_back(std::string(40, 'L')); // longer than a slot
    Sheet s;
    s.user = [](Sheet& sheet) {
        // The Trace page was shown and its OK ran: every module checked.
        sheet.trace.entries.clear();
        for (int i = 0; i < 12; ++i)
            sheet.trace.entries.push_back("MOD" + std::to_string(i) + ".EXE");
        sheet.trace.listEdited = 1;
    };
    RunPreferences(h, s.pages, s);
    ASSERT_EQ(h.messages.size(), 2u);
    EXPECT_EQ(h.messages[0], "Trace Module maximum[10] exceeded, MOD10.EXE skipped");
    EXPECT_EQ(h.messages[1], "Trace Module maximum[10] exceeded, MOD11.EXE skipped");
    EXPECT_EQ(h.file.word[sw::TRACED_MODULE_COUNT], 10);
    EXPECT_EQ(h.trace.count, 10);
    EXPECT_EQ(h.shared->HookTraceNameCount, 10u);
    for (int i = 0; i < 10; ++i) {
        const std::string want = "MOD" + std::to_string(i) + ".EXE";
        EXPECT_EQ(std::string(h.file.TracedModuleBytes(i)), want) << i;
        EXPECT_STREQ(h.trace.names[i], want.c_str()) << i;
        EXPECT_STREQ(h.shared->HookTraceNames[i], want.c_str()) << i;
    }
}

TEST(PreferencesCommand, LongNamesAreCutToTheSlotAndZeroFilled) {
    FakeHost h;
    h.mode = kModeDebug;
    std::memset(h.file.TracedModuleBytes(0), 'X', kTracedModuleNameSize * 2);
    Sheet s;
    const std::string longName(40, 'L');
    s.user = [&](Sheet& sheet) {
        sheet.trace.entries = {longName, "B"};
        sheet.trace.listEdited = 1;
    };
    RunPreferences(h, s.pages, s);
    const char* slot0 = h.file.TracedModuleBytes(0);
    EXPECT_EQ(std::string(slot0, 31), longName.substr(0, 31));
    EXPECT_EQ(slot0[31], '\0');
    const char* slot1 = h.file.TracedModuleBytes(1);
    EXPECT_EQ(slot1[0], 'B');
    for (size_t i = 1; i < kTracedModuleNameSize; ++i)
        EXPECT_EQ(slot1[i], '\0') << i;
    EXPECT_EQ(h.shared->HookTraceNames[0][31], '\0');
}

TEST(PreferencesCommand, UnshownTracePageKeepsTheCheckedEntriesAndDropsUnknownNames) {
    FakeHost h;
    h.mode = kModeDebug;
    h.modules = {"NOTEPAD.EXE", "CALC.EXE"};
    PutName(h.file, 0, "GONE.EXE");
    PutName(h.file, 1, "CALC.EXE");
    h.file.word[sw::TRACED_MODULE_COUNT] = 2;
    Sheet s;
    RunPreferences(h, s.pages, s);
    EXPECT_EQ(s.trace.entries, (std::vector<std::string>{"0NOTEPAD.EXE", "1CALC.EXE"}));
    EXPECT_EQ(h.file.word[sw::TRACED_MODULE_COUNT], 1);
    EXPECT_STREQ(h.file.TracedModuleBytes(0), "CALC.EXE");
    EXPECT_EQ(h.file.TracedModuleBytes(1)[0], '\0');
}

TEST(PreferencesCommand, OutsideDebugTheRecordIsResetButTheBlockKeepsTheTraceSteps) {
    FakeHost h;
    h.mode = kModeAdmin;
    h.modules = {"NOTEPAD.EXE"};
    h.file.word[sw::LOG_STATUS_MSG] = 1;
    h.file.word[sw::RESERVED_5] = 3;
    h.file.word[sw::AGENT_TRACE_LEVEL] = 4;
    h.file.word[sw::AGENT_AREA_MASK] = 0x21;
    h.file.word[sw::HOOK_TRACE_LEVEL] = 3;
    h.file.word[sw::HOOK_AREA_MASK] = 0x42;
    h.file.word[sw::TRACED_MODULE_COUNT] = 1;
    PutName(h.file, 0, "NOTEPAD.EXE");
    Sheet s;
    RunPreferences(h, s.pages, s);
    const int32_t want[][2] = {{sw::LOG_STATUS_MSG, 0},     {sw::RESERVED_5, 0},
                               {sw::AGENT_TRACE_LEVEL, 1},  {sw::AGENT_AREA_MASK, 0},
                               {sw::HOOK_TRACE_LEVEL, 1},   {sw::HOOK_AREA_MASK, 0},
                               {sw::TRACED_MODULE_COUNT, 0}};
    for (const auto& w : want)
        EXPECT_EQ(h.file.word[w[0]], w[1]) << "word " << w[0];
    EXPECT_STREQ(h.file.TracedModuleBytes(0), "NOTEPAD.EXE"); // the name stays in its slot
    // The record changed, so the Collector reloaded; the block and the application object
    // still hold what the record held before.
    EXPECT_TRUE(h.Called("LoadApplicationData"));
    EXPECT_EQ(h.shared->HookTraceSettings, 3u);
    EXPECT_EQ(h.shared->HookTraceAreas, 0x42u);
    EXPECT_EQ(h.shared->HookTraceNameCount, 1u);
    EXPECT_STREQ(h.shared->HookTraceNames[0], "NOTEPAD.EXE");
    EXPECT_EQ(h.trace.agentLevel, 4);
    EXPECT_EQ(h.trace.agentMask, 0x21u);
    EXPECT_EQ(h.trace.hookLevel, 3);
    EXPECT_EQ(h.trace.count, 1);
}

TEST(PreferencesCommand, AChangedWordReloadsInOrderAndNoChangeOnlyWrites) {
    struct Row {
        const char* name;
        std::function<void(Sheet&)> user;
        bool document;
        bool reload;
    };
    const Row rows[] = {
        {"no change", nullptr, true, false},
        {"word 3", [](Sheet& s) { s.general.maxDisplayLines = 30; }, true, true},
        {"word 8", [](Sheet& s) { s.taskbar.taskbarIcon = 1009; }, true, true},
        {"word 3 without a document", [](Sheet& s) { s.general.maxDisplayLines = 30; }, false,
         false},
    };
    for (const Row& row : rows) {
        FakeHost h;
        h.document = row.document;
        Sheet s;
        s.user = row.user;
        ClearLog();
        RunPreferences(h, s.pages, s);
        EXPECT_TRUE(h.fileWritten) << row.name;
        const std::vector<std::string> reload = {"ReadConfigFile",    "WriteConfigFile",
                                                 "ReadSettings",      "LoadApplicationData",
                                                 "StartSignOnThread", "ResetTrayIcon"};
        const std::vector<std::string> plain = {"ReadConfigFile", "WriteConfigFile"};
        EXPECT_EQ(h.calls, row.reload ? reload : plain) << row.name;
        EXPECT_EQ(testlog::Contains("Changing Collector settings locally..."), row.reload)
            << row.name;
    }
}

TEST(PreferencesCommand, ResetBoxDeletesTheCountFileOnOkOnly) {
    for (bool ok : {true, false}) {
        FakeHost h;
        h.citrixApi = h.citrixFlag = true;
        Sheet s;
        s.ok = ok;
        s.user = [](Sheet& sheet) { sheet.citrix.resetCount = 1; };
        RunPreferences(h, s.pages, s);
        EXPECT_EQ(h.Called("DeleteCitrixUserCountFile"), ok);
    }
}

} // namespace
