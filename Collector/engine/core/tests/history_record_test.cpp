// The history record: the write decision and the 29 fields of the line.
#include "agent_data.h"
#include "history_dates.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace qor;
using namespace qor_test;

namespace {

class History : public StoreFixture {
protected:
    // A completed record under (pid, tid), released into the history output.
    ViewData* Completed(uint32_t pid, uint32_t tid) {
        store->MAPCreateData(pid, tid, ACTIVE, 0.0f, false);
        ViewData* r = store->GetDataPointer({pid, tid, false});
        r->State = COMPLETED;
        return r;
    }
    std::vector<std::string> Release(uint32_t pid, uint32_t tid) {
        const size_t before = history.lines.size();
        store->ReleaseDataEntry({pid, tid, false});
        if (history.lines.size() == before)
            return {};
        return Fields(history.lines.back());
    }
};

TEST_F(History, GoldenFields) {
    ViewData* r = Completed(4, 12);
    r->StartTime = 1144191143;
    r->ResponseTime = 2000;
    r->BrowseTime = 12345;
    r->AppId = 104;
    CopyBounded(r->ModName, "orders.exe");
    CopyBounded(r->ApplName, "Orders");
    CopyBounded(r->Transaction, "Save order");
    CopyBounded(r->Title, "Order entry");
    r->ConnectTime = 120;
    r->DownloadTime = 1880;
    r->BytesSent = 1500;
    r->BytesReceived = 48500;
    r->SegmentCode = 2;
    r->ClientTime = 300;
    r->FinalNetworkTime = 200.0f;
    r->ServerTime = 1500;
    r->Interest = 2;
    const std::vector<std::string> f = Release(4, 12);
    ASSERT_EQ(f.size(), 29u);
    const std::vector<std::string> want = {
        "NPV203",      "1144191143", "04",           "orders.exe", "004-00c",
        "09",          "2.000",      "12.345",       "02",         "Save order",
        "Order entry", "WS01",       "CORP",         "10.1.2.3",   "W. Europe Standard Time",
        "-60",         "04/04/2006", "22:52:25.000", "0.120",      "1.880",
        "Orders",      "jdoe",       "50.00",        "02",         "0.300",
        "0.200",       "1.500",      "07",           "N/A"};
    EXPECT_EQ(f, want);
    EXPECT_EQ(history.lines.back().substr(history.lines.back().size() - 2), "\r\n");
}

TEST_F(History, NumberFormats) {
    struct Case {
        uint32_t pid, tid;
        uint32_t start, response;
        const char* ids;
        const char* date;
        const char* time;
    } cases[] = {
        {4, 12, 1144191143, 2000, "004-00c", "04/04/2006", "22:52:25.000"},
        {4096, 0xABCDE, 1144191143, 999, "1000-abcde", "04/04/2006", "22:52:23.999"},
        {1, 1, 1144195199, 1001, "001-001", "04/05/2006", "00:00:00.001"},
        // 0.001 s steps that a double sum would truncate one low.
        {1, 2, 1000000000, 4001, "001-002", "09/09/2001", "01:46:44.001"},
        {1, 3, 1000000000, 4009, "001-003", "09/09/2001", "01:46:44.009"},
    };
    for (const Case& c : cases) {
        ViewData* r = Completed(c.pid, c.tid);
        r->StartTime = c.start;
        r->ResponseTime = c.response;
        const std::vector<std::string> f = Release(c.pid, c.tid);
        ASSERT_EQ(f.size(), 29u);
        EXPECT_EQ(f[4], c.ids);
        EXPECT_EQ(f[16], c.date) << c.start;
        EXPECT_EQ(f[17], c.time) << c.start;
    }
}

TEST_F(History, InterestBreakAfterTenMinutes) {
    struct Case {
        uint32_t browse;
        int32_t interest;
        uint32_t appId;
        const char* field;
        bool breakRow;
    } cases[] = {
        {659999, 6, 104, "06", false}, {660000, 6, 104, "05", true},  {660000, 1, 104, "05", true},
        {660000, 0, 104, "05", true},  {660000, 2, 104, "02", false}, {1000, 6, 1, "01", false},
        {660000, 6, 1, "05", true},
    };
    for (const Case& c : cases) {
        rows.interests.clear();
        ViewData* r = Completed(9, 9);
        r->BrowseTime = c.browse;
        r->Interest = c.interest;
        r->AppId = c.appId;
        const std::vector<std::string> f = Release(9, 9);
        ASSERT_EQ(f.size(), 29u);
        EXPECT_EQ(f[8], c.field) << c.browse << " " << c.interest;
        EXPECT_EQ(rows.interests.size(), c.breakRow ? 1u : 0u);
    }
}

TEST_F(History, EveryTextFieldIsCleaned) {
    ViewData* r = Completed(1, 1);
    CopyBounded(r->ModName, "mod^x\t.exe");
    CopyBounded(r->ApplName, "App\r\nNPV203^");
    CopyBounded(r->Title, "A^b\tc");
    CopyBounded(r->Transaction, "T\x01x");
    CopyBounded(r->SapId, "S^1");
    CopyBounded(r->SapSelection, "\n7");
    rows.host = "H^1";
    rows.logon = "dom\\u\r\n";
    r->AppId = 104;
    const std::vector<std::string> f = Release(1, 1);
    ASSERT_EQ(f.size(), 29u);
    EXPECT_EQ(f[3], "mod x..exe");
    EXPECT_EQ(f[9], "T.x");
    EXPECT_EQ(f[10], "A b.c");
    EXPECT_EQ(f[11], "H 1");
    EXPECT_EQ(f[20], "App..NPV203 ");
    EXPECT_EQ(f[21], "dom\\u..");
    EXPECT_EQ(f[27], ".7");
    EXPECT_EQ(f[28], "S 1");
    EXPECT_EQ(history.lines.back().find('\n'), history.lines.back().size() - 1);
}

TEST_F(History, BrowserOrderEmptyTextsAndUser) {
    ViewData* r = Completed(1, 1);
    r->AppId = 2;
    CopyBounded(r->Title, "http://host/page");
    CopyBounded(r->Transaction, "Page title");
    std::vector<std::string> f = Release(1, 1);
    EXPECT_EQ(f[9], "http://host/page");
    EXPECT_EQ(f[10], "Page title");
    EXPECT_EQ(f[3], " "); // empty module name
    EXPECT_EQ(f[20], " ");

    r = Completed(1, 1);
    r->AppId = 2;
    r->HttpTimed = true;
    CopyBounded(r->Title, "http://host/page");
    CopyBounded(r->Transaction, "");
    f = Release(1, 1);
    EXPECT_EQ(f[9], "N/A");
    EXPECT_EQ(f[10], "http://host/page");

    rows.logon = "SYSTEM";
    std::strcpy(shared->UserName, "alice");
    Completed(1, 1)->AppId = 3;
    EXPECT_EQ(Release(1, 1)[21], "alice");
    shared->UserName[0] = '\0';
    Completed(1, 1)->AppId = 3;
    EXPECT_EQ(Release(1, 1)[21], "SYSTEM(N/A)");
    store->Settings().HistoryExcludeLogonId = 1;
    Completed(1, 1)->AppId = 3;
    EXPECT_EQ(Release(1, 1)[21], "N/A");
}

TEST_F(History, SegmentPreparation) {
    struct Case {
        const char* title;
        int32_t code;
        float network;
        uint32_t server;
        const char* codeField;
        const char* clientField;
    } cases[] = {
        {"Page", 2, 10.0f, 5, "02", "0.300"}, {"n/a", 2, 10.0f, 5, "01", "0.000"},
        {"Page", 1, 10.0f, 5, "01", "0.000"}, {"Page", 2, 0.0f, 0, "00", "0.000"},
        {"Page", 2, 0.0f, 7, "02", "0.300"},
    };
    for (const Case& c : cases) {
        ViewData* r = Completed(1, 1);
        r->AppId = 104;
        CopyBounded(r->Title, c.title);
        r->SegmentCode = c.code;
        r->ClientTime = 300;
        r->FinalNetworkTime = c.network;
        r->ServerTime = c.server;
        const std::vector<std::string> f = Release(1, 1);
        EXPECT_EQ(f[23], c.codeField) << c.title << c.code;
        EXPECT_EQ(f[24], c.clientField) << c.title << c.code;
    }
}

TEST_F(History, ApplicationIdCorrection) {
    ViewData* r = Completed(1, 1);
    r->AppId = 200;
    CopyBounded(r->ModName, "x.exe");
    rules.moduleAppId = 107;
    EXPECT_EQ(Release(1, 1)[2], "07");
    EXPECT_TRUE(LogHas("TrueApplId=107 bHttpTransaction=FALSE"));
    EXPECT_TRUE(LogHas("written NPV203^"));
    rules.haveModules = false;
    Completed(1, 1)->AppId = 0;
    EXPECT_EQ(Release(1, 1)[2], "00");
    EXPECT_TRUE(LogHas("Incorrect, but pPkg=Null, cannot correct."));
}

TEST_F(History, WriteDecisions) {
    struct Case {
        int32_t state;
        int32_t enableHistory;
        int32_t msecsFlag;
        uint32_t response;
        bool excluded;
        bool written;
        bool rowExcluded;
        bool abortLogged;
    } cases[] = {
        {COMPLETED, 1, 0, 10, false, true, false, false},
        {COMPLETED, 0, 0, 10, false, false, false, false},  // history off: nothing
        {COMPLETED, 0, 1, 10, false, false, false, false},  // history off: no Excluded row
        {DOWNLOADING, 0, 0, 10, false, false, false, true}, // aborted even with history off
        {DOWNLOADING, 1, 0, 10, false, false, false, true},
        {ACTIVE, 1, 0, 10, false, false, false, true},
        {COMPLETED, 1, 1, 49, false, false, true, false}, // short transaction
        {COMPLETED, 1, 1, 50, false, true, false, false},
        {COMPLETED, 1, 0, 5000, true, false, true, false}, // excluded by the rules
    };
    int n = 0;
    for (const Case& c : cases) {
        settings.EnableHistoryLog = c.enableHistory;
        settings.ExcludeMsecsFlag = c.msecsFlag;
        settings.ExcludeMsecs = 50;
        settings.EnableIea = 0;
        Make();
        rows.statuses.clear();
        ClearLog();
        ViewData* r = Completed(3, 3);
        r->State = c.state;
        r->ResponseTime = c.response;
        r->Excluded = c.excluded;
        const bool written = !Release(3, 3).empty();
        EXPECT_EQ(written, c.written) << "case " << n;
        EXPECT_EQ(!rows.statuses.empty(), c.rowExcluded) << "case " << n;
        if (c.rowExcluded) {
            EXPECT_EQ(rows.statuses[0].text, "Excluded");
            EXPECT_EQ(rows.statuses[0].image, kRowImageExcluded);
            EXPECT_EQ(rows.statuses[0].row, 3);
        }
        EXPECT_EQ(LogHas(" Aborted "), c.abortLogged) << "case " << n;
        ++n;
    }
}

TEST_F(History, CitrixTagAndPerformanceIndex) {
    settings.Citrix = true;
    Make();
    ViewData* r = Completed(1, 1);
    r->PerformanceIndex = 3.25f;
    r->BytesReceived = 999999;
    const std::vector<std::string> f = Release(1, 1);
    EXPECT_EQ(f[0], "NPC203");
    EXPECT_EQ(f[22], "3.25");
}

TEST(HistoryDates, CivilDaysRoundTrip) {
    struct Case {
        CivilDate d;
        int64_t days;
    } cases[] = {{{1970, 1, 1}, 0},
                 {{2006, 4, 4}, 13242},
                 {{2000, 2, 29}, 11016},
                 {{2038, 1, 19}, 24855},
                 {{1969, 12, 31}, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(DaysFromCivil(c.d), c.days);
        const CivilDate back = CivilFromDays(c.days);
        EXPECT_EQ(back.Year, c.d.Year);
        EXPECT_EQ(back.Month, c.d.Month);
        EXPECT_EQ(back.Day, c.d.Day);
    }
    EXPECT_EQ(DayFileName({2006, 4, 5}), "20060405.LOG");
}

TEST(HistoryDates, RetentionByCalendarDays) {
    struct Case {
        const char* name;
        bool dir;
        CivilDate today;
        int days;
        RetentionAction action;
        int age;
    } cases[] = {
        {"20060101.LOG", false, {2006, 1, 11}, 10, RetentionAction::Keep, 10},
        {"20060101.LOG", false, {2006, 1, 12}, 10, RetentionAction::Delete, 11},
        // Across the spring daylight-saving change the day count is still whole.
        {"20060320.log", false, {2006, 4, 1}, 11, RetentionAction::Delete, 12},
        {"20060321.ROM", false, {2006, 4, 1}, 11, RetentionAction::Keep, 11},
        {"QorAgent.log", false, {2030, 1, 1}, 1, RetentionAction::Skip, 0},
        {"qorarm.LOG", false, {2030, 1, 1}, 1, RetentionAction::Skip, 0},
        {"20060101.txt", false, {2030, 1, 1}, 1, RetentionAction::WrongType, 0},
        {"Archive", true, {2030, 1, 1}, 1, RetentionAction::Skip, 0},
        {"2006ab01.LOG", false, {2030, 1, 1}, 1, RetentionAction::Keep, 0},
        {"20061301.LOG", false, {2030, 1, 1}, 1, RetentionAction::Keep, 0},
        {"20060230.LOG", false, {2030, 1, 1}, 1, RetentionAction::Keep, 0},
        {"1.LOG", false, {2030, 1, 1}, 1, RetentionAction::Keep, 0},
        {"20300102.LOG", false, {2030, 1, 1}, 1, RetentionAction::Keep, 0}, // future
    };
    for (const Case& c : cases) {
        int age = -1;
        EXPECT_EQ(RetentionFor(c.name, c.dir, c.today, c.days, &age), c.action) << c.name;
        EXPECT_EQ(age, c.age) << c.name;
    }
}

} // namespace

namespace {

TEST(HistoryZone, FieldsFifteenAndSixteen) {
    struct Case {
        qor::ZoneQuery q;
        const char* name;
        const char* bias;
    } cases[] = {
        {{"CET", -60, false, false, 0, 0, 0, "", ""}, "CET", "-60"}, // fallback, signed
        {{"EST", 300, false, false, 0, 0, 0, "", ""}, "EST", "300"},
        {{"CET", -60, true, false, -60, 0, -60, "W. Europe Standard Time",
          "W. Europe Daylight Time"},
         "W. Europe Standard Time",
         "-60"},
        {{"CET", -60, true, true, -60, 0, -60, "W. Europe Standard Time",
          "W. Europe Daylight Time"},
         "W. Europe Daylight Time",
         "-120"},
        {{"EST", 300, true, true, 300, 0, -60, "Eastern Standard Time", "Eastern Daylight Time"},
         "Eastern Daylight Time",
         "+240"},
        {{"UTC", 0, true, false, 0, 0, 0, "UTC", "UTC"}, "UTC", "+0"},
    };
    for (const Case& c : cases) {
        const qor::TimeZoneTexts t = qor::MakeZoneTexts(c.q);
        EXPECT_EQ(t.Name, c.name);
        EXPECT_EQ(t.Bias, c.bias);
    }
}

} // namespace
