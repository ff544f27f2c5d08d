// The module store: records whose tables are the application record's, accessors, marks
// and the browser flag across reloads, the language pane.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "reading.h"

using qor::ApplicationEntry;
using qor::ModuleRecord;

namespace {

const char kRichModule[] = "MODULE=RICH.EXE\r\n"
                           "START=0x201, 1, 2, 3, 0x01000004, 5\r\n"
                           "START=0x202\r\n"
                           "START_RANGE=0x100, 1, 0, 1, 0x01000010, 0x200\r\n"
                           "END=0x203, 0, 0, 1001\r\n"
                           "END_UPDATE_TIME=0x204, 7\r\n"
                           "UPDATE=0x205, 0, 0, 0, 0x50000000, 0x200\r\n"
                           "IGNORE=0x206\r\n"
                           "SDS_UPDATE=0x8005, 1, 128, BOTH, 0x01000001, 2\r\n"
                           "GET_TITLE_FROM_WIN_ID=0x0C, 59393, \"Ready\", START\r\n"
                           "GET_TITLE_FROM_WIN_ID=0x0C, 59393, \"Saving\", UPDATE\r\n";

// What the document's loading does with one module: each table through its accessor.
void FillEntry(const qor::CBehaviorManager& store, int i, ApplicationEntry& e) {
    store.GetStartDefinitions(e.Start, i);
    store.GetStartRangeDefinitions(e.StartRange, i);
    store.GetEndDefinitions(e.End, i);
    store.GetEndUpdateTimeDefinitions(e.EndUpdateTime, i);
    store.GetUpdateDefinitions(e.Update, i);
    store.GetIgnoreDefinitions(e.Ignore, i);
    store.GetSdsStartDefinition(&e.SdsStart, i);
    store.GetSdsUpdateDefinition(&e.SdsUpdate, i);
    store.GetTitleFromWinIdDefinitions(e.StatusTexts, i);
}

struct TableSpan {
    const char* name;
    size_t entryOffset;
    size_t recordOffset;
    size_t size;
};

const TableSpan kSpans[] = {
    {"START", 628, offsetof(ModuleRecord, Start), 960},
    {"START_RANGE", 1588, offsetof(ModuleRecord, StartRange), 960},
    {"END", 2548, offsetof(ModuleRecord, End), 960},
    {"END_UPDATE_TIME", 3508, offsetof(ModuleRecord, EndUpdateTime), 960},
    {"UPDATE", 4468, offsetof(ModuleRecord, Update), 960},
    {"IGNORE", 5428, offsetof(ModuleRecord, Ignore), 960},
    {"SDS start", 6388, offsetof(ModuleRecord, SdsStart), 24},
    {"SDS update", 6412, offsetof(ModuleRecord, SdsUpdate), 24},
    {"status texts", 6436, offsetof(ModuleRecord, StatusTexts), 2560},
};

uint32_t Word(const void* base, size_t offset) {
    uint32_t v;
    std::memcpy(&v, static_cast<const char*>(base) + offset, 4);
    return v;
}

} // namespace

TEST(ModuleStore, RecordTablesEqualTheApplicationRecordBytes) {
    Reading r("layout");
    r.ReadOne(kRichModule);
    ASSERT_EQ(r.Store.GetModuleCount(), 1);
    auto memory = std::make_unique<qor::SharedMemory>();
    std::memset(memory.get(), 0xA5, sizeof(qor::SharedMemory));
    ApplicationEntry& entry = memory->Applications[3];
    FillEntry(r.Store, 0, entry);
    const char* entryBytes = reinterpret_cast<const char*>(&entry);
    const char* recordBytes = reinterpret_cast<const char*>(r.Store.Record(0));
    for (const TableSpan& s : kSpans)
        EXPECT_EQ(std::memcmp(entryBytes + s.entryOffset, recordBytes + s.recordOffset, s.size), 0)
            << s.name;
    // The words stand where the hook library reads them in the view.
    const char* view = reinterpret_cast<const char*>(memory.get());
    const size_t base = 552 + 3 * 9820;
    EXPECT_EQ(Word(view, base + 628), 0x201u);
    EXPECT_EQ(Word(view, base + 628 + 16), 4u); // style, bit 24 cleared
    EXPECT_EQ(Word(view, base + 628 + 24), 0x202u);
    EXPECT_EQ(Word(view, base + 1588 + 16), 0x01000010u);
    EXPECT_EQ(Word(view, base + 2548 + 12), 1001u);
    EXPECT_EQ(Word(view, base + 3508 + 4), 7u);
    EXPECT_EQ(Word(view, base + 4468 + 16), 0x50000000u);
    EXPECT_EQ(Word(view, base + 5428), 0x206u);
    EXPECT_EQ(Word(view, base + 6388), 0x8005u);
    EXPECT_EQ(Word(view, base + 6412 + 12), 3u);
    EXPECT_EQ(Word(view, base + 6412 + 16), 1u);
    EXPECT_EQ(Word(view, base + 6436 + 4), 59393u);
    EXPECT_STREQ(view + base + 6436 + 8, "READY");
    EXPECT_EQ(Word(view, base + 6436 + 60), 1u);
    EXPECT_STREQ(view + base + 6436 + 64 + 8, "SAVING");
    EXPECT_EQ(Word(view, base + 6436 + 64 + 60), 2u);
    // Nothing outside the tables was touched.
    EXPECT_EQ(static_cast<unsigned char>(view[base + 627]), 0xA5);
    EXPECT_EQ(static_cast<unsigned char>(view[base + 8996]), 0xA5);
}

TEST(ModuleStore, IndexOutsideTheCount) {
    Reading r("index");
    r.ReadOne(kRichModule);
    for (int i : {-1, 1, 39, 40, 1000}) {
        qor::MessageDefinition table[40];
        std::memset(table, 0x5A, sizeof table);
        EXPECT_FALSE(r.Store.GetStartDefinitions(table, i)) << i;
        for (const auto& d : table)
            EXPECT_EQ(d.Message, 0u) << i;
        qor::SdsDefinition sds;
        std::memset(&sds, 0x5A, sizeof sds);
        EXPECT_FALSE(r.Store.GetSdsUpdateDefinition(&sds, i));
        EXPECT_EQ(sds.Message, 0u);
        EXPECT_EQ(r.Store.GetModuleName(i), "") << i;
        EXPECT_EQ(r.Store.GetAppId(i), 0u) << i;
        EXPECT_EQ(r.Store.GetLanguage(i), 0) << i;
        EXPECT_EQ(r.Store.Record(i), nullptr) << i;
    }
    qor::MessageDefinition table[40];
    EXPECT_TRUE(r.Store.GetStartDefinitions(table, 0));
    EXPECT_EQ(table[0].Message, 0x201u);
}

TEST(ModuleStore, EmptyFolder) {
    Reading r("empty");
    EXPECT_EQ(r.Read(), 1);
    EXPECT_EQ(r.Store.GetModuleCount(), 0);
    EXPECT_EQ(r.Store.GetTn3270ModuleList(), "");
    EXPECT_EQ(r.Store.GetUrlOptionsLocked(), 0);
}

TEST(ModuleStore, MarksAndBrowserFlagAcrossReloads) {
    Reading r("reload");
    qor::Tn3270OptionMark() = 0;
    qor::CustomMethodMark() = 0;
    r.Folder.WriteModule("a.dat", "MODULE=IEXPLORE.EXE\r\nGET_URL_FROM_WIN_ID=41477\r\n"
                                  "MODULE=PCOMM.EXE\r\nREGISTER_TN3270_OPTION=TRUE\r\n"
                                  "MODULE=APP.EXE\r\nUSE_CUSTOM_METHOD=1\r\n");
    r.Read();
    EXPECT_EQ(r.Store.GetUrlOptionsLocked(), 1);
    EXPECT_EQ(r.Store.GetTn3270ModuleList(), "/E PCOMM.EXE ");
    EXPECT_EQ(qor::Tn3270OptionMark(), 1);
    EXPECT_EQ(qor::CustomMethodMark(), 1);
    r.Folder.WriteModule("a.dat", "MODULE=OTHER.EXE\r\n");
    r.Read();
    EXPECT_EQ(r.Store.GetModuleCount(), 1);
    EXPECT_EQ(r.Store.GetModuleName(0), "OTHER.EXE");
    EXPECT_EQ(r.Store.GetUrlOptionsLocked(), 0);
    EXPECT_EQ(r.Store.GetTn3270ModuleList(), "");
    EXPECT_EQ(qor::Tn3270OptionMark(), 1);
    EXPECT_EQ(qor::CustomMethodMark(), 1);
}

TEST(ModuleStore, ResetEmptiesTheTable) {
    Reading r("reset");
    r.ReadOne(kRichModule);
    ASSERT_EQ(r.Store.GetModuleCount(), 1);
    r.Store.ResetModuleTable();
    EXPECT_EQ(r.Store.GetModuleCount(), 0);
    EXPECT_EQ(r.Store.GetModuleName(0), "");
    // Module numbering starts again at 0.
    r.Store.ParseBehaviorModule("MODULE=NEW.EXE\r\n", "n.dat");
    EXPECT_EQ(r.Store.GetModuleName(0), "NEW.EXE");
}

TEST(ModuleStore, ProcessWidePointer) {
    EXPECT_EQ(qor::TheBehaviorManager(), nullptr);
    {
        qor::CBehaviorManager store;
        EXPECT_EQ(qor::TheBehaviorManager(), &store);
    }
    EXPECT_EQ(qor::TheBehaviorManager(), nullptr);
}

namespace {
class RecordingPane : public qor::StatusPaneSink {
public:
    void SetPaneText(int pane, const char* text) override {
        Pane = pane;
        Text = text;
        ++Calls;
    }
    int Pane = -1;
    std::string Text = "unchanged";
    int Calls = 0;
};
} // namespace

TEST(ModuleStore, ShowModuleLanguage) {
    const char* expected[] = {" ", "EN", "FR", "ES", "IT", "DE", "PT"};
    qor::CBehaviorManager store;
    RecordingPane pane;
    store.SetStatusPane(&pane);
    for (int code = 0; code <= 6; ++code) {
        store.ShowModuleLanguage(code);
        EXPECT_EQ(pane.Pane, 4);
        EXPECT_EQ(pane.Text, expected[code]);
    }
    pane.Text = "unchanged";
    const int calls = pane.Calls;
    store.ShowModuleLanguage(7);
    store.ShowModuleLanguage(-1);
    EXPECT_EQ(pane.Text, "unchanged");
    EXPECT_EQ(pane.Calls, calls);
    store.SetStatusPane(nullptr);
    store.ShowModuleLanguage(1); // no status bar: nothing, and no fault
    EXPECT_EQ(pane.Calls, calls);
}
