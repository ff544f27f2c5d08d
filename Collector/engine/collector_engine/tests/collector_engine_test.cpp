// The engine as the dispatcher sees it: notifications through the dispatch table into the
// engine's handlers, over a list in memory and a recording day file, with the settings the
// document pushed in.
#include "collector_engine.h"
#include "memory_list.h"
#include "recording_log.h"
#include "store_doubles.h"
#include "view_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace qor;

namespace {

struct NoServices : HandlerServices {
    float PerformanceIndex() override { return 0.0f; }
    std::string ServerName(uint32_t, int) override { return "N/A"; }
    std::string WindowTitleOfProcess(uint32_t) override { return ""; }
    std::string WindowUrlOfProcess(uint32_t, int32_t) override { return "N/A"; }
    bool SapIdentification(uint32_t, uint32_t, std::string&, std::string&) override {
        return false;
    }
};

struct Channel : SdsNotifications {
    std::vector<std::string> notes;
    void NotifyOnConnect(uint32_t pid, uint32_t, int32_t, const char*) override {
        notes.push_back("connect " + std::to_string(pid));
    }
    void NotifyOnUrl(uint32_t, uint32_t, int32_t, const char*) override {}
    void NotifyOnUpdate(uint32_t, uint32_t, int32_t, uint32_t, const char*) override {}
    void NotifyOnComplete(uint32_t pid) override {
        notes.push_back("complete " + std::to_string(pid));
    }
    void NotifyOnReceive(uint32_t, uint32_t) override {}
};

constexpr uint32_t kActivate = 1132;
constexpr uint32_t kUpdate = 1133;
constexpr uint32_t kComplete = 1134;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        testlog::Clear();
        shared->ApplicationCount = 2;
        std::strcpy(shared->Applications[1].AppName, "Orders");
        shared->Applications[1].AppId = 4;
        EnginePorts p;
        p.Clock = &clock;
        p.TimeZone = &zone;
        p.History = &history;
        p.Services = &services;
        p.Rows = &list;
        p.Shared = shared.get();
        p.SdsChannel = &channel;
        engine = std::make_unique<CollectorEngine>(p, StoreSettings{});
    }

    void Send(uint32_t message, const char* trans) {
        NotificationCopy n;
        n.code = 0;
        n.block.Pid = 100;
        n.block.Tid = 200;
        n.block.EntryIndex = 1;
        n.block.ApplicationType = 4;
        std::strcpy(n.block.Exe, "orders.exe");
        CopyBounded(n.block.Trans, trans);
        n.entry = 1;
        std::string pane;
        ASSERT_TRUE(RunNotificationHandler(DispatchEntryFor(message), n, *engine, &pane));
    }

    std::unique_ptr<SharedMemory> shared{new SharedMemory{}};
    qor_test::FakeClock clock;
    qor_test::FixedZone zone;
    qor_test::RecordingHistory history;
    NoServices services;
    Channel channel;
    MemoryList list;
    std::unique_ptr<CollectorEngine> engine;
};

TEST_F(EngineTest, NotificationsRunTheHandlersOverTheEnginesStore) {
    Send(kActivate, "Orders");
    clock.Advance(300);
    Send(kUpdate, "Orders");
    Send(kActivate, "Invoice");
    ASSERT_EQ(list.GetRowCount(), 2);
    EXPECT_EQ(list.GetItemText(0, kColStatus), kStatusActive);
    EXPECT_EQ(list.GetItemText(1, kColStatus), kStatusCompleted);
    EXPECT_EQ(engine->Store().GetTransactionState({100, 200, false}), ACTIVE);
    ASSERT_EQ(history.lines.size(), 1u);
    EXPECT_NE(history.lines[0].find("^064-0c8^09^"), std::string::npos) << history.lines[0];
}

// The handlers read the settings the engine was last given, not a copy of their own.
TEST_F(EngineTest, PushedSettingsDecideTheNextNotification) {
    const struct {
        uint32_t sympathy;
        const char* status;
    } cases[] = {{0, kStatusCompleted}, {500, kStatusActive}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sympathy);
        engine.reset();
        list = MemoryList();
        SetUp();
        HandlerSettings s;
        s.InputSympathyTime = c.sympathy;
        engine->ApplySettings(s);
        Send(kActivate, "Orders");
        clock.Advance(100);
        Send(kUpdate, "Orders");
        Send(kComplete, "Orders");
        ASSERT_EQ(list.GetRowCount(), 1);
        EXPECT_EQ(list.GetItemText(0, kColStatus), c.status);
        EXPECT_EQ(engine->Settings().InputSympathyTime, c.sympathy);
    }
}

// The socket-data document writes into the engine's store and sends its notifications to
// the channel it was built with.
TEST_F(EngineTest, SocketDataDocumentSharesTheStoreAndTheChannel) {
    Send(kActivate, "Orders");
    StoreSdsDocument& doc = engine->SdsDocument();
    doc.SetEnableResponseTime(1);
    EXPECT_TRUE(doc.OnSDSSend({100, 200, false}, 0x0100000Au, 0));
    EXPECT_EQ(engine->Store().GetDataPointer({100, 200, false})->SegmentCode, 2);
    doc.NotifyOnComplete(100);
    EXPECT_EQ(channel.notes, std::vector<std::string>{"complete 100"});
}

} // namespace
