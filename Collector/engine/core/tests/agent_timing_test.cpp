// Timing operations, the network-time estimate, HTTP quiet detection and the split.
#include "agent_data.h"
#include "store_doubles.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qor;
using namespace qor_test;

namespace {

class Timing : public ::testing::Test {
protected:
    FakeClock clock;
    RecordingRows rows;
    RecordingHistory history;
    StoreSettings settings;
    std::unique_ptr<CAgentData> store;

    void SetUp() override {
        ClearLog();
        Make();
    }
    void Make() {
        StoreEnvironment env;
        env.Clock = &clock;
        env.Rows = &rows;
        env.History = &history;
        store.reset(new CAgentData(env, settings));
    }
    ViewData* Active(uint32_t pid = 1) {
        store->MAPCreateData(pid, 0, ACTIVE, 0.0f, true);
        return store->GetDataPointer({pid, 0, true});
    }
};

TEST_F(Timing, DefaultNetworkFormula) {
    struct Case {
        uint32_t rtt1, rtt2;
        int32_t length;
        float grow;
        float rttUsed;
    } cases[] = {
        {20, 100, 316, 30.0f, 100.0f},    // interpolated: X = 60
        {20, 100, 32, 10.0f, 100.0f},     // at the small bound: X = 20
        {20, 100, 600, 10.0f, 100.0f},    // at the large bound
        {20, 0, 316, 10.0f, 20.0f},       // Rtt2 0: the other one
        {0, 0, 316, 1.0f, 10.0f},         // both 0: X = 2
        {6000, 7000, 316, 0.0f, 7000.0f}, // 6000 or more adds nothing
        {5998, 9000, 32, 2999.0f, 9000.0f},
        {100, 20, 316, 10.0f, 100.0f}, // B below A: no interpolation, the smaller
    };
    uint32_t pid = 1;
    for (const Case& c : cases) {
        ViewData* r = Active(pid);
        store->SetRoundTripTimes({pid, 0, true}, c.rtt1, c.rtt2, 0x0A000001);
        clock.Advance(100000); // a long download, so the estimate is not capped
        store->CountNetworkTime({pid, 0, true}, c.length, 32, 600, 2);
        EXPECT_FLOAT_EQ(r->NetworkTime, c.grow) << "case " << pid;
        EXPECT_FLOAT_EQ(r->RttUsed, c.rttUsed) << "case " << pid;
        EXPECT_EQ(r->PacketsReceived, 1u);
        EXPECT_EQ(r->BytesReceived, uint32_t(c.length));
        ++pid;
    }
}

TEST_F(Timing, NewNetworkFormula) {
    settings.NewNetworkFormula = true;
    Make();
    ViewData* r = Active();
    store->SetRoundTripTimes({1, 0, true}, 20, 100, 1);
    clock.Advance(1000);
    store->CountNetworkTime({1, 0, true}, 300, 32, 600, 1);
    EXPECT_FLOAT_EQ(r->NetworkTime, 70.0f);
    EXPECT_FLOAT_EQ(r->RttUsed, 100.0f);
    EXPECT_EQ(r->PacketsSent, 1u);
    EXPECT_EQ(r->BytesSent, 300u);
}

TEST_F(Timing, EstimateNeverPassesTheDownload) {
    ViewData* r = Active();
    store->SetRoundTripTimes({1, 0, true}, 20, 100, 1);
    clock.Advance(40);
    store->CountNetworkTime({1, 0, true}, 316, 32, 600, 2); // +30 -> 30 <= 40
    EXPECT_FLOAT_EQ(r->NetworkTime, 30.0f);
    store->CountNetworkTime({1, 0, true}, 316, 32, 600, 2); // 60 > 40: reset
    EXPECT_FLOAT_EQ(r->NetworkTime, 30.0f);
    EXPECT_TRUE(LogHas("CountNetworkTime() NT>DT reset DownloadTime=40"));
    EXPECT_EQ(r->PacketsReceived, 2u); // the event is still counted

    // Not active: nothing at all.
    store->SetTransactionState(1, 0, COMPLETED, true);
    store->CountNetworkTime({1, 0, true}, 316, 32, 600, 2);
    EXPECT_EQ(r->PacketsReceived, 2u);
    EXPECT_TRUE(LogHas("attempt to update non active (9) record!"));
}

TEST_F(Timing, AddAndCheckTimeAtItsBounds) {
    struct Case {
        uint32_t gap;
        int32_t bytesBefore;
        int32_t requestsBefore;
        bool answer;
    } cases[] = {
        {1000, 0, 0, false}, // gap equal to the time-out still counts
        {1001, 99, 0, true}, // quiet: fewer than 100 bytes, nothing outstanding
        {1001, 100, 0, false}, {1001, 0, 1, false}, // a request outstanding
        {1001, 50, -1, true},
    };
    for (const Case& c : cases) {
        Make();
        ViewData* r = Active(7);
        r->HttpBytes = c.bytesBefore;
        r->HttpRequests = c.requestsBefore;
        r->DownloadTime = 5;
        clock.Advance(c.gap);
        EXPECT_EQ(store->AddAndCheckTime(7, 10, 1, 1000, 80, "recv"), c.answer)
            << c.gap << " " << c.bytesBefore;
        if (c.gap <= 1000) {
            EXPECT_EQ(r->HttpBytes, c.bytesBefore + 10);
            EXPECT_EQ(r->HttpRequests, c.requestsBefore + 1);
        } else {
            EXPECT_EQ(r->HttpBytes, c.bytesBefore);
        }
        EXPECT_EQ(r->HttpActivityTick, clock.Tick());
    }
    // No download yet: always counted.
    Make();
    ViewData* r = Active(7);
    clock.Advance(5000);
    EXPECT_FALSE(store->AddAndCheckTime(7, 10, -1, 1000, 80, "recv"));
    EXPECT_EQ(r->HttpBytes, 10);
    // The record is the pid-only one, whatever the thread.
    EXPECT_FALSE(store->AddAndCheckTime(8, 10, -1, 1000, 80, "recv"));
}

TEST_F(Timing, PhasesSurviveTickWrap) {
    clock.tick = 0xFFFFFF00u;
    Active();
    clock.tick = 0x00000010u; // 0x110 = 272 ms later, across the wrap
    EXPECT_EQ(store->GetConnectTime({1, 0, true}), 272u);
    clock.tick = 0x00000110u;
    EXPECT_EQ(store->GetDownloadTime({1, 0, true}), 256u);
    EXPECT_EQ(store->GetResponseTime({1, 0, true}), 528u);
    EXPECT_EQ(store->SetClientTime({1, 0, true}), 528u);
    clock.Advance(100);
    EXPECT_EQ(store->SetClientTime({1, 0, true}), 528u); // only the first send counts
}

TEST_F(Timing, HttpConnectTimeFoldsOnce) {
    ViewData* r = Active();
    r->ClientTime = 5;
    r->NetworkTime = 3.0f;
    clock.Advance(10);
    store->SaveHttpConnectTime({1, 0, true}, 40);
    EXPECT_TRUE(LogHas("SaveHttpConnectTime() PID=1 TID=0 times reset ClientTime=5"));
    EXPECT_EQ(r->ClientTime, 0u);
    EXPECT_EQ(r->NetworkTime, 0.0f);
    EXPECT_TRUE(r->HttpTimed);
    clock.Advance(60);
    store->ExtendHttpConnectTime({1, 0, true});
    EXPECT_EQ(r->ConnectTime, 100u);
    EXPECT_EQ(r->ResponseTime, 100u);
    clock.Advance(60);
    store->ExtendHttpConnectTime({1, 0, true}); // second time: nothing
    EXPECT_EQ(r->ConnectTime, 100u);
    EXPECT_EQ(store->CalculateHttpDownloadTime({1, 0, true}), 60u);
    EXPECT_EQ(r->ResponseTime, 160u);
}

TEST_F(Timing, MarkSegmentedOnANewServer) {
    ViewData* r = Active();
    store->SetRoundTripTimes({1, 0, true}, 1, 2, 0x01020304);
    EXPECT_EQ(store->MarkSegmented({1, 0, true}, 0x01020304), 1);
    EXPECT_EQ(r->SegmentCode, 1);
    EXPECT_EQ(store->MarkSegmented({1, 0, true}, 0x05060708), 0);
    EXPECT_EQ(r->SegmentCode, 2);
}

TEST_F(Timing, SplitExamples) {
    struct Case {
        uint32_t response, client, sdsElapsed;
        float network;
        int32_t code;
        uint32_t appId;
        uint32_t wantClient;
        float wantNetwork;
        uint32_t wantServer;
        int status;
    } cases[] = {
        {1000, 300, 0, 200.0f, 2, 104, 300, 200.0f, 500, 2},
        {1000, 250, 50, 200.0f, 2, 104, 300, 200.0f, 500, 2}, // the socket-data part counts
        {1000, 800, 0, 200.4f, 2, 104, 800, 200.4f, 0, 1},    // equality overflows, no loop
        {1000, 850, 0, 200.0f, 2, 104, 807, 190.0f, 3, 1},    // one round of 5 %
        {1000, 300, 0, 200.0f, 1, 104, 0, 0.0f, 0, 2},        // not split
        {1000, 1200, 0, 200.0f, 1, 104, 0, 0.0f, 0, 1},       // not split, overflow
        {10, 2000, 0, 0.4f, 2, 104, 0, 0.0f, 0, 1},           // cannot be fitted
    };
    uint32_t pid = 1;
    for (const Case& c : cases) {
        ViewData* r = Active(pid);
        r->ResponseTime = c.response;
        r->ClientTime = c.client;
        r->SdsElapsed = c.sdsElapsed;
        r->NetworkTime = c.network;
        r->SegmentCode = c.code;
        r->AppId = c.appId;
        rows.segments.clear();
        EXPECT_EQ(SetSegmentTimes(*store, pid, 0, true, &rows, 3, true), c.status);
        EXPECT_EQ(r->ClientTime, c.wantClient) << "case " << pid;
        EXPECT_FLOAT_EQ(r->FinalNetworkTime, c.wantNetwork) << "case " << pid;
        EXPECT_EQ(r->ServerTime, c.wantServer) << "case " << pid;
        ASSERT_EQ(rows.segments.size(), 1u) << "case " << pid;
        EXPECT_EQ(rows.segments[0].row, 3);
        EXPECT_EQ(rows.segments[0].client, c.wantClient);
        EXPECT_EQ(rows.segments[0].app, c.wantServer);
        ++pid;
    }
    EXPECT_TRUE(LogHas("SetSegmentTimes Cannot calculate, set to zero"));
    EXPECT_EQ(SetSegmentTimes(*store, 1, 0, true, nullptr, 0, true), 0);
    EXPECT_TRUE(LogHas("CAgentDoc::SetSegmentTimes() Error:  pView or pResponse null"));
}

TEST_F(Timing, SegmentationCheckLogsWhatDoesNotAddUp) {
    struct Case {
        int32_t code;
        int32_t state;
        uint32_t appId;
        uint32_t download, client, server;
        float network;
        const char* text; // null: nothing logged
    } cases[] = {
        {1, ACTIVE, 104, 100, 50, 0, 0.0f, nullptr},
        {1, COMPLETED, 104, 100, 50, 0, 0.0f, "CT-NT-AT!=0"},
        {1, COMPLETED, 2, 100, 50, 0, 0.0f, nullptr},                 // browsers are not tested
        {2, COMPLETED, 104, 1000, 100, 500, 200.6f, nullptr},         // d = 199
        {2, COMPLETED, 104, 1000, 100, 500, 199.6f, "DT!=CT+NT+AT"},  // d = 200
        {2, COMPLETED, 104, 1000, 100, 1100, 199.6f, "DT!=CT+NT+AT"}, // d = -400
        {2, COMPLETED, 104, 1000, 100, 100, 100.0f, "DT!=CT+NT+AT"},
        {2, COMPLETED, 104, 1000, 100, 0, 100.0f, nullptr}, // no server time yet
        {5, COMPLETED, 104, 0, 0, 0, 0.0f, "NONE"},
    };
    for (const Case& c : cases) {
        ViewData v{};
        v.SegmentCode = c.code;
        v.State = c.state;
        v.AppId = c.appId;
        v.DownloadTime = c.download;
        v.ClientTime = c.client;
        v.ServerTime = c.server;
        v.NetworkTime = c.network;
        ClearLog();
        store->CheckSegmentation("Probe", &v);
        if (c.text)
            EXPECT_TRUE(LogHas(std::string("Probe() Segment code ") + std::to_string(c.code) +
                               " check numbers " + c.text + "!"));
        else
            EXPECT_TRUE(LogLines().empty()) << LogLines()[0];
    }
}

} // namespace
