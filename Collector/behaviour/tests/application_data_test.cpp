// What goes into the shared block for the hook library, from real module files.
#include "application_data.h"
#include "behavior_manager.h"
#include "tn3270_command.h"

#include "module_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace qor;

namespace {

// A zeroed shared block on the heap (it is too large for the stack).
std::unique_ptr<SharedMemory> NewBlock() {
    auto m = std::make_unique<SharedMemory>();
    std::memset(m.get(), 0, sizeof *m);
    return m;
}

TEST(ApplicationData, TraceSettingsAtMostTenNames) {
    auto m = NewBlock();
    SettingsRecord s{};
    s.word[sw::HOOK_TRACE_LEVEL] = 3;
    s.word[sw::HOOK_AREA_MASK] = 0x21;
    s.word[sw::TRACED_MODULE_COUNT] = 12;
    for (size_t i = 0; i < 10; ++i)
        std::snprintf(s.TracedModuleBytes(i), kTracedModuleNameSize, "MOD%zu.EXE", i);
    // A name that fills its 32 bytes without a terminator stays within its slot.
    std::memset(s.TracedModuleBytes(9), 'Z', kTracedModuleNameSize);
    WriteHookTraceSettings(*m, s);
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(m.get());
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(raw + 395252), 3u);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(raw + 395256), 0x21u);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(raw + 395260), 10u);
    EXPECT_STREQ(reinterpret_cast<const char*>(raw + 395264), "MOD0.EXE");
    EXPECT_STREQ(reinterpret_cast<const char*>(raw + 395264 + 8 * 32), "MOD8.EXE");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw + 395264 + 9 * 32)),
              std::string(31, 'Z'));

    s.word[sw::TRACED_MODULE_COUNT] = 2;
    WriteHookTraceSettings(*m, s);
    EXPECT_EQ(m->HookTraceNameCount, 2u);
    s.word[sw::TRACED_MODULE_COUNT] = -4;
    WriteHookTraceSettings(*m, s);
    EXPECT_EQ(m->HookTraceNameCount, 0u);
}

TEST(ApplicationData, TimesFlagsAndLogPlace) {
    auto m = NewBlock();
    SettingsRecord s{};
    s.word[sw::UPDATE_SYMPATHY_TIME] = 250;
    s.word[sw::INPUT_SYMPATHY_TIME] = 999;
    s.word[sw::SIZEMOVE_SYMPATHY_TIME] = 400;
    s.word[sw::FOCUS_SYMPATHY_TIME] = 600;
    s.word[sw::TITLE_STYLE] = 1033;
    s.word[sw::REVERSE_TITLES] = 1;
    WriteTimesAndTitleFlags(*m, s);
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(m.get());
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(raw + 0), 250u);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(raw + 4), 400u);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(raw + 8), 600u);
    EXPECT_EQ(m->Notification.TitlesInZOrder, 1);
    EXPECT_EQ(m->Notification.ReverseTitles, 1);
    s.word[sw::TITLE_STYLE] = 1032;
    s.word[sw::REVERSE_TITLES] = 2;
    WriteTimesAndTitleFlags(*m, s);
    EXPECT_EQ(m->Notification.TitlesInZOrder, 0);
    EXPECT_EQ(m->Notification.ReverseTitles, 0);

    WriteLogPlace(*m, std::string(300, 'L'), 2048);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(raw + 12)), 259u);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(raw + 540), 2048u);
}

constexpr char kNotepad[] = "MODULE = NOTEPAD.EXE\r\nAPP_NAME = Notepad\r\nAPP_ID = 90\r\n"
                            "LANGUAGE = FR\r\nTIMEOUT = 120000\r\nSTART = 0x0111\r\n"
                            "END = 0x0121\r\nDETECT_ABEND = TRUE\r\nUSE_PID_ONLY = YES\r\n"
                            "REGISTER_TN3270_OPTION = TRUE\r\n";
constexpr char kCalc[] = "MODULE = CALC.EXE\r\nSTART = 0x0100\r\nUPDATE = 0x000F\r\n";
// Names the option's line could not keep as one word.
constexpr char kBlankName[] = "MODULE = MY APP.EXE\r\nREGISTER_TN3270_OPTION = TRUE\r\n";
constexpr char kQuotedName[] = "MODULE = \"Q\".EXE\r\nREGISTER_TN3270_OPTION = YES\r\n";

TEST(ApplicationData, OptionListKeepsOnlyExecutableNames) {
    ModuleFolder folder("docopt");
    folder.WriteModule("a.dat", kNotepad);
    folder.WriteModule("b.dat", kBlankName);
    folder.WriteModule("c.dat", kQuotedName);
    CBehaviorManager store(folder);
    store.ReadBehaviorModules();
    EXPECT_EQ(store.GetTn3270ModuleList(), "/E NOTEPAD.EXE ");
    EXPECT_EQ(FilterTn3270ModuleList(store.GetTn3270ModuleList(), nullptr), "/E NOTEPAD.EXE ");
}

TEST(ApplicationData, RecordsFromModuleFilesAndReload) {
    ModuleFolder folder("docdata");
    folder.WriteModule("a.dat", kNotepad);
    folder.WriteModule("b.dat", kCalc);
    auto m = NewBlock();
    {
        CBehaviorManager store(folder);
        store.ReadBehaviorModules();
        ASSERT_EQ(store.GetModuleCount(), 2);
        EXPECT_EQ(WriteApplicationRecords(*m, store), 2);
    }
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(m.get());
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(raw + 393352), 2u);
    int notepad = std::strcmp(m->Applications[0].ModuleName, "NOTEPAD.EXE") == 0 ? 0 : 1;
    int calc = 1 - notepad;
    const ApplicationEntry& n = m->Applications[notepad];
    EXPECT_STREQ(n.ModuleName, "NOTEPAD.EXE");
    EXPECT_STREQ(n.AppName, "Notepad");
    EXPECT_EQ(n.AppId, 90);
    EXPECT_EQ(n.Language, 2);
    EXPECT_EQ(n.Timeout, 120000);
    EXPECT_EQ(n.Start[0].Message, 0x0111u);
    EXPECT_EQ(n.End[0].Message, 0x0121u);
    EXPECT_EQ(n.DetectAbend, 1);
    EXPECT_EQ(n.UsePidOnly, 1);
    const ApplicationEntry& c = m->Applications[calc];
    EXPECT_STREQ(c.ModuleName, "CALC.EXE");
    EXPECT_STREQ(c.AppName, "Custom");
    EXPECT_EQ(c.Update[0].Message, 0x000Fu);

    // Run-time fields the hook library wrote.
    m->Applications[notepad].LastPid = 77;
    std::strcpy(m->Applications[notepad].LastTitle, "old title");
    m->Applications[calc].LastPid = 88;
    m->Applications[calc].ServerAddress = 0x0100007F;

    // Reload: the same notepad module in the same place keeps its run-time fields (but
    // its server address is reset); the calc slot now holds another module and starts
    // from zeros; a third module is gone.
    ModuleFolder again("docdata2");
    if (notepad == 0) {
        again.WriteModule("a.dat", kNotepad);
        again.WriteModule("b.dat", "MODULE = WORDPAD.EXE\r\nSTART = 0x0102\r\n");
    } else {
        again.WriteModule("a.dat", "MODULE = WORDPAD.EXE\r\nSTART = 0x0102\r\n");
        again.WriteModule("b.dat", kNotepad);
    }
    CBehaviorManager store2(again);
    store2.ReadBehaviorModules();
    ASSERT_EQ(store2.GetModuleCount(), 2);
    ASSERT_STREQ(store2.GetModuleName(calc).c_str(), "WORDPAD.EXE");
    WriteApplicationRecords(*m, store2);
    EXPECT_EQ(m->Applications[notepad].LastPid, 77u);
    EXPECT_STREQ(m->Applications[notepad].LastTitle, "old title");
    EXPECT_STREQ(m->Applications[calc].ModuleName, "WORDPAD.EXE");
    EXPECT_EQ(m->Applications[calc].LastPid, 0u);
    EXPECT_EQ(m->Applications[calc].ServerAddress, 0u);
    EXPECT_EQ(m->Applications[calc].Update[0].Message, 0u);

    // Fewer modules: the records past the count are cleared.
    ModuleFolder one("docdata3");
    one.WriteModule("a.dat", kCalc);
    CBehaviorManager store3(one);
    store3.ReadBehaviorModules();
    EXPECT_EQ(WriteApplicationRecords(*m, store3), 1);
    EXPECT_STREQ(m->Applications[0].ModuleName, "CALC.EXE");
    EXPECT_STREQ(m->Applications[1].ModuleName, "");
    EXPECT_EQ(m->Applications[1].LastPid, 0u);
    EXPECT_EQ(m->ApplicationCount, 1u);
}

} // namespace
