// The store side of socket records: OnSDSSend's decisions on a real store record, and
// the application records' socket-data fields.
#include "sds_document.h"
#include "store_doubles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qor;
using namespace qor_test;

namespace {

// The injectors are the Win32 document's; here they only count.
class CountingDocument : public StoreSdsDocument {
public:
    using StoreSdsDocument::StoreSdsDocument;
    void NotifyOnConnect(uint32_t, uint32_t, int32_t, const char*) override { ++notes; }
    void NotifyOnUrl(uint32_t, uint32_t, int32_t, const char*) override { ++notes; }
    void NotifyOnUpdate(uint32_t, uint32_t, int32_t, uint32_t, const char*) override { ++notes; }
    void NotifyOnComplete(uint32_t) override { ++notes; }
    void NotifyOnReceive(uint32_t, uint32_t) override { ++notes; }
    int notes = 0;
};

struct Store {
    FakeClock clock;
    RecordingRows rows;
    RecordingHistory history;
    StoreSettings settings;
    std::unique_ptr<CAgentData> data;
    Store() {
        StoreEnvironment env;
        env.Clock = &clock;
        env.Rows = &rows;
        env.History = &history;
        data.reset(new CAgentData(env, settings));
    }
};

TEST(SdsDocument, OnSdsSendDecisions) {
    struct Case {
        const char* what;
        int32_t enable;
        uint32_t address;
        int32_t timing;
        bool answer;
        int32_t segment; // segment code afterwards
        bool clientTimeSet;
    } cases[] = {
        {"response times off", 0, 0x0A000002, 0, false, 0, false},
        {"no address", 1, 0, 0, false, 0, false},
        {"timing interface active", 1, 0x0A000002, 1, true, 0, false},
        {"same server", 1, 0x0A000001, 0, true, 0, true},
        {"another server marks the split", 1, 0x0A000002, 0, true, 2, true},
    };
    for (const Case& c : cases) {
        Store s;
        ApplicationEntry apps[kMaxApplications] = {};
        CountingDocument doc(*s.data, apps, c.enable);
        s.data->MAPCreateData(7, 8, ACTIVE, 0.0f, false);
        ViewData* r = s.data->GetDataPointer({7, 8, false});
        ASSERT_NE(r, nullptr);
        r->ServerAddress = 0x0A000001;
        r->SegmentCode = 0;
        s.clock.Advance(250);
        EXPECT_EQ(doc.OnSDSSend({7, 8, false}, c.address, c.timing), c.answer) << c.what;
        EXPECT_EQ(r->SegmentCode, c.segment) << c.what;
        EXPECT_EQ(r->ClientTime != 0, c.clientTimeSet) << c.what;
        EXPECT_EQ(doc.notes, 0);
    }
}

TEST(SdsDocument, ApplicationRecordsWithinTheTable) {
    Store s;
    ApplicationEntry apps[kMaxApplications] = {};
    apps[3].LastPid = 31;
    apps[3].LastTid = 32;
    apps[3].ApiActive = 1;
    CountingDocument doc(*s.data, apps, 1);
    struct Case {
        int32_t module;
        bool inTable;
    } cases[] = {{0, true}, {3, true}, {39, true}, {40, false}, {-1, false}};
    for (const Case& c : cases) {
        doc.SetSocketDataStatus(c.module, 5);
        uint32_t pid = 99, tid = 98;
        doc.LastProcessAndThread(c.module, pid, tid);
        if (c.inTable) {
            EXPECT_EQ(apps[c.module].SdsStatus, 5);
            EXPECT_EQ(pid, apps[c.module].LastPid);
            EXPECT_EQ(doc.TimingInterfaceActive(c.module), apps[c.module].ApiActive);
        } else {
            EXPECT_EQ(pid, 99u);
            EXPECT_EQ(tid, 98u);
            EXPECT_EQ(doc.TimingInterfaceActive(c.module), 0);
        }
    }
    EXPECT_EQ(apps[3].SdsStatus, 5);
    EXPECT_EQ(apps[1].SdsStatus, 0);
}

} // namespace
