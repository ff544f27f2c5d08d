// The transaction store: keys, creation and reuse, pending starts, text rules, the
// include/exclude decision, browse interest, and two threads at once.
#include "agent_data.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

using namespace qor;
using namespace qor_test;

namespace {

class Store : public StoreFixture {};

TEST(KeyHash, DecimalConcatenationSaturates) {
    struct Case {
        uint32_t pid, tid;
        bool pidOnly;
        uint32_t hash;
    } cases[] = {
        {12, 34, false, 1234},
        {123, 4, false, 1234},
        {99999, 99999, false, 2147483647u},
        {77, 5, true, 77},
        {4294967295u, 0, true, 4294967295u},
        {0, 0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyHash(c.pid, c.tid, c.pidOnly), c.hash) << c.pid << "/" << c.tid;
}

TEST_F(Store, KeysKeepCollidingPairsApart) {
    // Pairs whose decimal texts join to the same number, and pid-only against pid/tid.
    struct Key {
        uint32_t pid, tid;
        bool pidOnly;
        size_t count; // records after creating this one
    } keys[] = {{12, 34, false, 1},       {123, 4, false, 2},       {1, 234, false, 3},
                {99999, 99999, false, 4}, {99998, 99999, false, 5}, {12, 0, true, 6},
                {12, 34, true, 6},        {1234, 0, true, 7}};
    for (const Key& k : keys) {
        store->MAPCreateData(k.pid, k.tid, ACTIVE, 0.0f, k.pidOnly);
        EXPECT_EQ(store->Count(), k.count) << k.pid << "/" << k.tid;
    }
    // {12, 34, true} is the same pid-only key as {12, 0, true}: it reused that record.
    EXPECT_EQ(store->Count(), size_t(7));
    for (const Key& k : keys) {
        ViewData* r = store->GetDataPointer({k.pid, k.tid, k.pidOnly});
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Pid, k.pid);
        if (!k.pidOnly) {
            EXPECT_EQ(r->Tid, k.tid);
        }
    }
    // pid-only ignores the thread id.
    EXPECT_EQ(store->GetDataPointer({12, 999, true}), store->GetDataPointer({12, 0, true}));
    EXPECT_EQ(store->GetDataPointer({12, 35, false}), nullptr);
    EXPECT_TRUE(LogHas("GetDataPointer return NULL for PID=12 TID=35 iPIDFlag=0"));
}

TEST_F(Store, NewRecordDefaults) {
    clock.tick = 5000;
    store->MAPCreateData(4, 12, ACTIVE, 1.5f, false);
    const ViewData* r = store->GetDataPointer({4, 12, false});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->StartTick, 5000u);
    EXPECT_EQ(r->ConnectStartTick, 5000u);
    EXPECT_EQ(r->DownloadStartTick, 5000u);
    EXPECT_EQ(r->ActivityTick, 5000u);
    EXPECT_EQ(r->HttpActivityTick, 5000u);
    EXPECT_EQ(r->Interest, 6);
    EXPECT_STREQ(r->FromTitle, "N/A");
    EXPECT_STREQ(r->ToTitle, "N/A");
    EXPECT_STREQ(r->SapSelection, "07");
    EXPECT_STREQ(r->SapId, "N/A");
    EXPECT_EQ(r->SegmentCode, 1);
    EXPECT_EQ(r->LastUpdateTick, 0xFFFFFFFFu);
    EXPECT_EQ(r->StartTime, 1144191143u);
    EXPECT_FLOAT_EQ(r->PerformanceIndex, 1.5f);
    EXPECT_EQ(r->State, ACTIVE);
}

TEST_F(Store, ReuseWritesTheOldRecordAndKeepsFromTitle) {
    store->MAPCreateData(4, 12, ACTIVE, 0.0f, false);
    store->SetFromTitle(4, 12, "Orders {Main}", false);
    store->SetTransactionText(4, 12, "First", false);
    store->SetTransactionState(4, 12, COMPLETED, false);
    ViewData* before = store->GetDataPointer({4, 12, false});
    clock.Advance(750);
    EXPECT_EQ(store->MAPCreateData(4, 12, ACTIVE, 0.0f, false), 750);
    ASSERT_EQ(history.lines.size(), 1u);
    EXPECT_EQ(Fields(history.lines[0])[9], "First");
    EXPECT_EQ(Fields(history.lines[0])[7], "0.750"); // browse time of the old record
    ViewData* after = store->GetDataPointer({4, 12, false});
    EXPECT_EQ(before, after); // the record is reused, not reallocated
    EXPECT_STREQ(after->FromTitle, "Orders");
    EXPECT_STREQ(after->Transaction, "");
    EXPECT_EQ(store->Count(), 1u);
}

TEST_F(Store, FtpingWithThreadZeroOnlySetsBrowseTime) {
    store->MAPCreateData(40, 0, FTPING, 0.0f, false);
    store->SetTransactionText(40, 0, "download.zip", false);
    clock.Advance(300);
    EXPECT_EQ(store->MAPCreateData(40, 0, FTPING, 0.0f, false), 300);
    const ViewData* r = store->GetDataPointer({40, 0, false});
    EXPECT_STREQ(r->Transaction, "download.zip");
    EXPECT_EQ(r->BrowseTime, 300u);
    EXPECT_TRUE(history.lines.empty());
    // A thread other than 0 does restart the record.
    store->MAPCreateData(40, 7, FTPING, 0.0f, false);
    store->SetTransactionText(40, 7, "a", false);
    store->MAPCreateData(40, 7, FTPING, 0.0f, false);
    EXPECT_STREQ(store->GetDataPointer({40, 7, false})->Transaction, "");
}

TEST_F(Store, EachRecordOfAKeyKeepsItsOwnBrowseTime) {
    store->MAPCreateData(4, 12, ACTIVE, 0.0f, false);
    store->SetTransactionState(4, 12, COMPLETED, false);
    clock.Advance(1500);
    // The second transaction of the key releases the first one with its browse time.
    EXPECT_EQ(store->MAPCreateData(4, 12, ACTIVE, 0.0f, false), 1500);
    EXPECT_EQ(store->GetDataPointer({4, 12, false})->BrowseTime, 0u);
    store->SetTransactionState(4, 12, COMPLETED, false);
    clock.Advance(200);
    store->StampActivity({4, 12, false});
    clock.Advance(700);
    // Closing while it runs: the second one gets its own time since its last activity.
    store->CloseAll();
    ASSERT_EQ(history.lines.size(), 2u);
    EXPECT_EQ(Fields(history.lines[0])[7], "1.500");
    EXPECT_EQ(Fields(history.lines[1])[7], "0.700");
}

TEST_F(Store, ResetRestartsInPlaceWithoutWriting) {
    store->MAPCreateData(4, 12, ACTIVE, 0.0f, false);
    store->SetFromTitle(4, 12, "From", false);
    store->SetTransactionState(4, 12, COMPLETED, false);
    clock.Advance(20);
    EXPECT_EQ(store->ResetDataEntry(4, 12, ACTIVE, false, "short"), 20);
    EXPECT_TRUE(history.lines.empty());
    EXPECT_STREQ(store->GetDataPointer({4, 12, false})->FromTitle, "From");
    EXPECT_EQ(store->GetTransactionState({4, 12, false}), ACTIVE);
    EXPECT_EQ(store->ResetDataEntry(5, 5, ACTIVE, false, "none"), 0);
}

TEST_F(Store, ReleaseAndCloseWriteCompletedRecordsOnly) {
    struct Case {
        int32_t state;
        bool written;
    } cases[] = {{COMPLETED, true},   {CONNECT_FAILED, true}, {STOPPED, true},
                 {INTERRUPTED, true}, {FTPED, true},          {FTPCANCELLED, true},
                 {CONNECTING, false}, {DOWNLOADING, false},   {FTPING, false},
                 {ACTIVE, false}};
    uint32_t pid = 100;
    size_t expected = 0;
    for (const Case& c : cases) {
        store->MAPCreateData(pid, 1, c.state, 0.0f, false);
        store->ReleaseDataEntry({pid, 1, false});
        expected += c.written;
        EXPECT_EQ(history.lines.size(), expected) << "state " << c.state;
        EXPECT_EQ(store->GetDataPointer({pid, 1, false}), nullptr);
        ++pid;
    }
    // Closing takes every record out in iteration order.
    for (uint32_t p : {16u, 32u, 17u, 1u}) {
        store->MAPCreateData(p, 0, COMPLETED, 0.0f, true);
        store->SetTransactionText(p, 0, std::to_string(p).c_str(), true);
    }
    history.lines.clear();
    store->CloseAll();
    EXPECT_EQ(store->Count(), 0u);
    std::vector<std::string> order;
    for (const std::string& l : history.lines)
        order.push_back(Fields(l)[9]);
    // Buckets (key >> 4) % 17: 1 -> 0; 16, 17 -> 1 (17 newer first); 32 -> 2.
    EXPECT_EQ(order, (std::vector<std::string>{"1", "17", "16", "32"}));
}

TEST_F(Store, TransactionTitleRules) {
    struct Case {
        const char* startTrans;
        const char* startTitle;
        const char* trans;
        const char* title;
        const char* subTitle;
        const char* wantTrans;
        const char* wantTitle;
        const char* wantUrl;
    } cases[] = {
        {"", "", "Order", "Main", nullptr, "Order", "Main", "Order"},
        {"Keep", "KeepT", "N/A", "n/a page", nullptr, "Keep", "KeepT", ""},
        {"Keep", "KeepT", "", "", nullptr, "Keep", "KeepT", ""},
        {"", "", "N/A", "N/A", nullptr, "N/A", "N/A", "N/A"},
        {"Old", "Old", "New", "http://x/y", nullptr, "New", "http://x/y", "http://x/y"},
        {"Old", "Old", "New", "HTTP://x", nullptr, "New", "HTTP://x", "New"},
        {"Old", "Old", "New", "Passed", "Sub text", "New", "Sub text", "New"},
    };
    uint32_t pid = 1;
    for (const Case& c : cases) {
        store->MAPCreateData(pid, 2, ACTIVE, 0.0f, false);
        ViewData* r = store->GetDataPointer({pid, 2, false});
        CopyBounded(r->Transaction, c.startTrans);
        CopyBounded(r->Title, c.startTitle);
        if (c.subTitle)
            store->SetSubTitle({pid, 2, false}, (std::string("Ready:") + c.subTitle).c_str());
        store->SetTransactionTitle(pid, 2, c.trans, c.title, false, "test", pid);
        EXPECT_STREQ(r->Transaction, c.wantTrans) << "case " << pid;
        EXPECT_STREQ(r->Title, c.wantTitle) << "case " << pid;
        EXPECT_STREQ(r->Url, c.wantUrl) << "case " << pid;
        ++pid;
    }
    EXPECT_EQ(rows.titles, std::vector<std::string>{"Sub text"});
    store->SetTransactionTitle(999, 1, "a", "b", false, "test", 0);
    EXPECT_TRUE(LogHas("Looking for Key=9991 Pid=999 Tid=1 iPidFlag=0 - not found dump map"));
}

TEST_F(Store, ShortTextsAndFieldLimits) {
    store->MAPCreateData(1, 1, ACTIVE, 0.0f, false);
    ViewData* r = store->GetDataPointer({1, 1, false});
    struct Sub {
        const char* text;
        const char* want;
    } subs[] = {{"Ready", ""}, {"Ready:", ""}, {"Ready:X", "X"}, {"", ""}};
    for (const Sub& s : subs) {
        CopyBounded(r->SubTitle, "unchanged");
        store->SetSubTitle({1, 1, false}, s.text);
        EXPECT_STREQ(r->SubTitle, s.text[0] ? s.want : "unchanged") << s.text;
    }
    const std::string longName(100, 'm');
    store->SetApplNames(1, 1, longName.c_str(), longName.c_str(), false);
    EXPECT_EQ(std::strlen(r->ModName), 31u);
    EXPECT_EQ(std::strlen(r->ApplName), 19u);
    const std::string longText(2000, 't');
    store->SetTransactionText(1, 1, longText.c_str(), false);
    EXPECT_EQ(std::strlen(r->Transaction), 520u);
    store->SetTitle2(1, 1, longText.c_str(), false);
    EXPECT_EQ(std::strlen(r->Title), 259u);
    store->SetSapIdentity({1, 1, false}, "123", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_STREQ(r->SapSelection, "12");
    EXPECT_STREQ(r->SapId, "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(Store, FromAndToTitles) {
    store->MAPCreateData(1, 1, ACTIVE, 0.0f, false);
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {{"Orders {Main}{Login}", "Orders"},
                 {"{Main}", "N/A"},
                 {"", "N/A"},
                 {"Plain  \t", "Plain"},
                 {"A b {c", "A b"}};
    for (const Case& c : cases) {
        store->SetFromTitle(1, 1, c.in, false);
        EXPECT_STREQ(store->GetDataPointer({1, 1, false})->FromTitle, c.want) << c.in;
    }
    store->SetFromTitle(1, 1, "Login", false);
    store->SetToTitle(1, 1, "Main", false);
    EXPECT_EQ(store->GetTransactionTitle({1, 1, false}), "Main {Login}");
    store->SetToTitle(1, 1, "", false);
    EXPECT_EQ(store->GetTransactionTitle({1, 1, false}), "N/A {Login}");
}

TEST_F(Store, ApplNamesNeverOverwrite) {
    store->MAPCreateData(1, 1, ACTIVE, 0.0f, false);
    EXPECT_FALSE(store->SetApplNames(1, 1, "calc.exe", "Calculator", false));
    EXPECT_FALSE(store->SetApplNames(1, 1, "CALC.EXE", "calculator", false));
    ClearLog();
    EXPECT_TRUE(store->SetApplNames(1, 1, "notepad.exe", "Calculator", false));
    EXPECT_TRUE(LogHas("Attempt to change DATA Module from calc.exe to notepad.exe"));
    EXPECT_TRUE(LogHas("DocumentMap() Key=11"));
    EXPECT_TRUE(store->SetApplNames(1, 1, "calc.exe", "Editor", false));
    const ViewData* r = store->GetDataPointer({1, 1, false});
    EXPECT_STREQ(r->ModName, "calc.exe");
    EXPECT_STREQ(r->ApplName, "Calculator");
    CopyBounded(store->GetDataPointer({1, 1, false})->ApplName, "N/A");
    EXPECT_FALSE(store->SetApplNames(1, 1, "calc.exe", "Other", false));
    EXPECT_STREQ(r->ApplName, "Other");
}

TEST_F(Store, PendingStartWindowBoundary) {
    ApplicationEntry& e = shared->Applications[3];
    e.CustomMethod = 500;
    NotificationBlock block{};
    block.Pid = 300;
    block.Tid = 301;
    block.EntryIndex = 3;
    std::strcpy(block.Trans, "Login screen");
    std::strcpy(block.Exe, "app.exe");
    clock.tick = 10000;
    ASSERT_TRUE(store->CreatePendingSlot(block));
    EXPECT_EQ(store->PendingCount(), 1u);

    // 1 ms after the window: re-armed, false.
    NotificationBlock event{};
    event.Pid = 300;
    event.Tid = 999;
    event.EntryIndex = 3;
    std::strcpy(event.Exe, "other.exe");
    clock.tick = 10500;
    EXPECT_FALSE(store->CheckPendingStart(event));
    EXPECT_TRUE(LogHas("ExpTime500 ElspseTime=500 Timeout/Restart"));
    EXPECT_EQ(store->PendingCount(), 1u);
    EXPECT_EQ(event.Tid, 999u);

    // 1 ms inside the renewed window: started with the activation's data.
    clock.tick = 10500 + 499;
    EXPECT_TRUE(store->CheckPendingStart(event));
    EXPECT_EQ(event.Tid, 301u);
    EXPECT_STREQ(event.Trans, "Login screen");
    EXPECT_STREQ(event.Exe, "app.exe");
    EXPECT_EQ(e.PendingConnectTime, 499);
    EXPECT_EQ(store->PendingCount(), 0u);
    // Consumed: the next event finds nothing.
    EXPECT_FALSE(store->CheckPendingStart(event));
    EXPECT_TRUE(LogHas("CheckPendingStart() pid=300 NOT FOUND LM=app.exe"));

    // Without custom method and socket-data start nothing is looked up.
    e.CustomMethod = 0;
    ASSERT_TRUE(store->CreatePendingSlot(block));
    ClearLog();
    EXPECT_FALSE(store->CheckPendingStart(event));
    EXPECT_FALSE(LogHas("LOOKUP"));
    EXPECT_EQ(store->PendingCount(), 1u);
}

TEST_F(Store, ExcludeCheckMatrix) {
    struct Case {
        int32_t enableIea;
        const char* include;
        const char* exclude;
        int32_t msecsFlag;
        uint32_t response;
        bool excluded;
    } cases[] = {
        {0, "none", "Orders", 1, 0, false}, // rules off: never excluded
        {1, "", "", 0, 10, false},          // included, not excluded
        {1, "", "Orders", 0, 1000, true},   // exclude rule
        {1, "nomatch", "", 0, 1000, true},  // not included
        {1, "nomatch", "", 1, 10, true},    // not included, short test not made
        {1, "", "", 1, 49, true},           // short transaction
        {1, "", "", 1, 50, false},          // at the limit: kept
        {1, "Orders", "", 1, 50, false},
    };
    settings.ExcludeMsecs = 50;
    uint32_t pid = 1;
    for (const Case& c : cases) {
        settings.EnableIea = c.enableIea;
        settings.ExcludeMsecsFlag = c.msecsFlag;
        rules.includeIf = c.include;
        rules.excludeIf = c.exclude;
        Make();
        store->MAPCreateData(pid, 1, ACTIVE, 0.0f, false);
        store->SetTransactionTitle(pid, 1, "Trans", "Orders page", false, "t", 0);
        store->SetDownloadTime({pid, 1, false}, c.response);
        store->ExcludeCheck({pid, 1, false});
        EXPECT_EQ(store->GetDataPointer({pid, 1, false})->Excluded, c.excluded) << "case " << pid;
        ++pid;
    }
}

TEST_F(Store, AliasesFollowTheApplicationKind) {
    settings.EnableIea = 1;
    rules.titleAliases["Orders page"] = "Orders";
    rules.titleAliases["Trans"] = "Transaction";
    rules.urlAliases["Orders page"] = "orders-url";
    Make();
    store->MAPCreateData(1, 1, ACTIVE, 0.0f, false);
    store->SetTransactionTitle(1, 1, "Trans", "Orders page", false, "t", 0);
    store->SetAppId({1, 1, false}, 1); // browser: title field is Title
    store->ProcessAliases({1, 1, false});
    const ViewData* r = store->GetDataPointer({1, 1, false});
    EXPECT_STREQ(r->Title, "Orders");
    EXPECT_STREQ(r->Transaction, "Trans");

    store->MAPCreateData(2, 1, ACTIVE, 0.0f, false);
    store->SetTransactionTitle(2, 1, "Trans", "Orders page", false, "t", 0);
    store->SetAppId({2, 1, false}, 103); // custom: title field is Transaction, URL field Title
    store->ProcessAliases({2, 1, false});
    r = store->GetDataPointer({2, 1, false});
    EXPECT_STREQ(r->Transaction, "Transaction");
    EXPECT_STREQ(r->Title, "orders-url");
    ASSERT_EQ(rows.slots.size(), 3u);
    EXPECT_EQ(rows.slots[2], std::make_pair(std::string("Orders page"), std::string("orders-url")));

    // No rule for the title: the rules answer empty and the title stays.
    store->MAPCreateData(3, 1, ACTIVE, 0.0f, false);
    store->SetTransactionTitle(3, 1, "Invoice entry", "Invoices", false, "t", 0);
    store->SetAppId({3, 1, false}, 103);
    store->ProcessAliases({3, 1, false});
    r = store->GetDataPointer({3, 1, false});
    EXPECT_STREQ(r->Transaction, "Invoice entry");
    EXPECT_STREQ(r->Title, "Invoices");
}

TEST_F(Store, BrowseInterestSequence) {
    store->MAPCreateData(1, 1, ACTIVE, 0.0f, false);
    const int32_t want[] = {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4};
    for (size_t i = 0; i < sizeof want / sizeof want[0]; ++i)
        EXPECT_EQ(store->AddBrowseInterest({1, 1, false}), want[i]) << "call " << i + 1;
    EXPECT_EQ(store->GetDataPointer({1, 1, false})->InterestCount, 17);
    EXPECT_EQ(store->AddBrowseInterest({2, 2, false}), 0);
}

TEST_F(Store, SmallValuesAndMissingRecords) {
    store->MAPCreateData(1, 1, ACTIVE, 0.0f, false);
    store->SetAppId({1, 1, false}, 103);
    ClearLog();
    store->SetAppId({1, 1, false}, 104);
    EXPECT_TRUE(LogHas("Appid set request: was 103 request set to 104"));
    store->SetApiTransactionName({1, 1, false}, "Checkout");
    std::string name;
    EXPECT_TRUE(store->GetApiTransactionName({1, 1, false}, name));
    EXPECT_EQ(name, "Checkout");
    EXPECT_EQ(store->GetDataPointer({1, 1, false})->ApiTransactionFlag, 1);
    EXPECT_FALSE(store->GetApiTransactionName({2, 2, false}, name));
    store->SetHttpUrlFlag({1, 1, false}, true);
    EXPECT_TRUE(store->GetHttpUrlFlag({1, 1, false}));
    ClearLog();
    store->SetHttpUrlFlag({9, 9, false}, true);
    EXPECT_TRUE(LogHas("SetHttpUrlFlag PID=9 TID=9 iPIDFlag=0 value=TRUE Does not exist"));
    EXPECT_FALSE(store->GetHttpUrlFlag({9, 9, false}));
    EXPECT_TRUE(LogHas("GetHttpUrlFlag PID=9 TID=9 iPIDFlag=0 - Not found"));
    store->SetStatusText({1, 1, false}, "Saved");
    EXPECT_EQ(store->GetStatusText({1, 1, false}), "Saved");
    EXPECT_EQ(store->GetStatusText({2, 1, false}), "");
    clock.tick = 77;
    store->SetLastUpdateTick({1, 1, false});
    EXPECT_EQ(store->GetLastUpdateTick({1, 1, false}), 77u);
}

TEST_F(Store, AbendNeedsAKnownProcess) {
    ApplicationEntry& e = shared->Applications[2];
    std::strcpy(e.LastExe, "calc.exe");
    std::strcpy(e.ModuleName, "calc.exe");
    std::strcpy(e.AppName, "Calculator");
    e.AppId = 104;
    e.DetectAbend = 1;
    e.LastPid = 0; // no process seen yet
    store->OnAppError("C:\\Tools\\Calc.exe", "Access violation");
    EXPECT_EQ(store->Count(), 0u);
    EXPECT_TRUE(history.lines.empty());
    EXPECT_TRUE(rows.abends.empty());

    e.LastPid = 0x44;
    e.LastTid = 0x55;
    store->OnAppError("C:\\Tools\\Calc.exe", "Access violation");
    EXPECT_EQ(store->Count(), 0u);
    ASSERT_EQ(history.lines.size(), 1u);
    const std::vector<std::string> f = Fields(history.lines[0]);
    EXPECT_EQ(f[4], "044-055");
    EXPECT_EQ(f[5], "12");
    EXPECT_EQ(f[6], "1.000");
    EXPECT_EQ(f[9], "Abend");
    EXPECT_EQ(f[10], "Access violation");
    EXPECT_EQ(f[2], "04");
    ASSERT_EQ(rows.abends.size(), 1u);
    EXPECT_STREQ(rows.abends[0].Transaction, "Abend");

    // Without DETECT_ABEND: monitored, not reported.
    e.DetectAbend = 0;
    store->OnAppError("calc.exe", nullptr);
    EXPECT_TRUE(LogHas("Application abend detected: calc.exe (Monitored not reported)"));
    store->OnAppError("word.exe", "x");
    EXPECT_TRUE(LogHas("Application abend detected: word.exe (Not monitored)"));
    EXPECT_EQ(history.lines.size(), 1u);
}

TEST_F(Store, DestructionPurgesAndEndsOutputs) {
    RecordingArm arm;
    StoreEnvironment env;
    env.Clock = &clock;
    env.History = &history;
    env.Arm = &arm;
    {
        CAgentData s(env, settings);
        EXPECT_TRUE(LogHas("ARM API has been successfully activated."));
        s.MAPCreateData(1, 1, COMPLETED, 0.0f, false);
        NotificationBlock b{};
        b.Pid = 5;
        s.CreatePendingSlot(b);
    }
    EXPECT_EQ(history.closes, 1);
    EXPECT_EQ(arm.unloads, 1);
    EXPECT_TRUE(history.lines.empty()); // purged records are not written
    EXPECT_TRUE(LogHas("PendingStartMap purge 1 entries"));
    EXPECT_TRUE(LogHas("ViewData purge 1 entries"));
}

TEST_F(Store, TwoThreadsHammerTheStore) {
    // The UI thread creates, reuses and releases records while the socket-data thread
    // counts traffic into them; every record must stay whole.
    constexpr int kRounds = 4000;
    std::atomic<bool> stop{false};
    std::thread pipe([&] {
        while (!stop) {
            for (uint32_t pid = 1; pid <= 8; ++pid) {
                store->SetRoundTripTimes({pid, 0, true}, 10, 20, 0x0100007F);
                store->CountNetworkTime({pid, 0, true}, 100, 32, 600, 2);
                store->AddAndCheckTime(pid, 10, 1, 1000, 80, "t");
                store->SetHttpUrlFlag({pid, 0, true}, true);
            }
        }
    });
    size_t created = 0;
    for (int i = 0; i < kRounds; ++i) {
        const uint32_t pid = 1 + uint32_t(i % 8);
        store->MAPCreateData(pid, 0, ACTIVE, 0.0f, true);
        ++created;
        clock.Advance(1);
        store->SetTransactionText(pid, 0, "t", true);
        store->GetDownloadTime({pid, 0, true});
        if (i % 3 == 0) {
            store->SetTransactionState(pid, 0, COMPLETED, true);
            store->ReleaseDataEntry({pid, 0, true});
        }
    }
    stop = true;
    pipe.join();
    EXPECT_LE(store->Count(), 8u);
    store->ForEach([](ViewData& r) {
        EXPECT_GE(r.Pid, 1u);
        EXPECT_LE(r.Pid, 8u);
        EXPECT_EQ(r.BytesReceived, r.PacketsReceived * 100);
    });
    EXPECT_GT(history.lines.size(), 0u);
    EXPECT_GT(created, 0u);
}

} // namespace
