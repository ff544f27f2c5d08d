#include "view_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace qor;

namespace {

std::string Duration(uint32_t ms) {
    char t[64];
    FormatDuration(ms, t, sizeof t);
    return t;
}
std::string Optional(uint32_t ms) {
    char t[64];
    FormatOptionalDuration(ms, t, sizeof t);
    return t;
}
std::string Network(float ms) {
    char t[64];
    FormatNetworkDuration(ms, t, sizeof t);
    return t;
}

TEST(ViewDuration, FormatsHoursMinutesSecondsMillis) {
    const struct {
        uint32_t ms;
        const char* text;
    } cases[] = {
        {0, "00:00:00.000"},
        {1, "00:00:00.001"},
        {999, "00:00:00.999"},
        {1000, "00:00:01.000"},
        {59999, "00:00:59.999"},
        {60000, "00:01:00.000"},
        {3599999, "00:59:59.999"},
        {3600000, "01:00:00.000"},
        {3723004, "01:02:03.004"},
        {360000000, "100:00:00.000"},
        {0xFFFFFFFFu, "1193:02:47.295"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Duration(c.ms), c.text) << c.ms;
}

TEST(ViewDuration, ClientAndServerShowNotAvailableForAnyNegativeValue) {
    const struct {
        uint32_t ms;
        const char* text;
    } cases[] = {
        {uint32_t(-1), "    N/A"},      {uint32_t(-2), "    N/A"}, {0x80000000u, "    N/A"},
        {0x7FFFFFFFu, "596:31:23.647"}, {0, "00:00:00.000"},       {1500, "00:00:01.500"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Optional(c.ms), c.text) << c.ms;
}

TEST(ViewDuration, NetworkTimeFromFloat) {
    const struct {
        float ms;
        const char* text;
    } cases[] = {
        {-1.0f, "    N/A"},        {-0.5f, "    N/A"},         {-12345.0f, "    N/A"},
        {0.0f, "00:00:00.000"},    {0.9f, "00:00:00.000"},     {12.75f, "00:00:00.012"},
        {1999.5f, "00:00:01.999"}, {61001.0f, "00:01:01.001"}, {3723004.0f, "01:02:03.004"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Network(c.ms), c.text) << c.ms;
    EXPECT_EQ(Network(std::nanf("")), "    N/A");
}

TEST(ViewDuration, TextsAreCutToTheBuffer) {
    char t[6];
    std::memset(t, 'x', sizeof t);
    FormatDuration(3723004, t, sizeof t);
    EXPECT_STREQ(t, "01:02");
}

TEST(ViewText, CpiTimeOfDayAndInterest) {
    char t[32];
    FormatCpi(12.345f, t, sizeof t);
    EXPECT_STREQ(t, "12.35");
    FormatCpi(0.0f, t, sizeof t);
    EXPECT_STREQ(t, "0.00");
    FormatTimeOfDay(7, 5, 9, t, sizeof t);
    EXPECT_STREQ(t, "07:05:09");

    const char* expected[] = {"Unknown", "Initial", "Minor", "Moderate", "Substantial"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(BrowseInterestText(i), expected[i]);
    for (int bad : {-1, 5, 100})
        EXPECT_EQ(BrowseInterestText(bad), nullptr) << bad;
    EXPECT_STREQ(InitialInterestText(2), "N/A");
    for (int type : {0, 1, 3, 90})
        EXPECT_STREQ(InitialInterestText(type), "Initial") << type;
}

TEST(ViewKey, WholeKeyAndProcessPart) {
    char key[32];
    FormatRowKey(12, 345, key, sizeof key);
    EXPECT_STREQ(key, "12 345");

    const struct {
        const char* key;
        uint32_t pid, tid;
        bool whole, process;
    } cases[] = {
        {"12 345", 12, 345, true, true},   {"12 345", 1, 2345, false, false},
        {"12 345", 12, 34, false, true},   {"12 345", 1, 345, false, false},
        {"12 345", 123, 45, false, false}, {"1 2345", 12, 345, false, false},
        {"1 2345", 1, 2345, true, true},   {"12", 12, 0, false, true},
        {"", 0, 0, false, false},          {"-1 5", 0xFFFFFFFFu, 5, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyMatches(c.key, c.pid, c.tid), c.whole)
            << c.key << " " << c.pid << " " << c.tid;
        EXPECT_EQ(KeyProcessMatches(c.key, c.pid), c.process) << c.key << " " << c.pid;
    }
    EXPECT_FALSE(KeyMatches(nullptr, 1, 2));
    EXPECT_FALSE(KeyProcessMatches(nullptr, 1));
}

TEST(ViewCell, NotAvailableNeverOverwritesTransactionOrTitle) {
    const struct {
        int column;
        const char* old;
        const char* text;
        bool takes;
    } cases[] = {
        {kColTransaction, "Orders", "N/A", false},
        {kColTitle, "Main", "N/A", false},
        {kColTransaction, "", "N/A", true},
        {kColTitle, "", "N/A", true},
        {kColTitle, "Main", "n/a", true},
        {kColTitle, "Main", "N/A ", true},
        {kColExecutable, "APP.EXE", "N/A", true},
        {kColInterest, "Initial", "N/A", true},
        {kColTransaction, "Orders", "Invoices", true},
        {kColTransaction, "Orders", "", false},
        {kColClient, "00:00:01.000", "", false},
        {kColClient, "", nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellTakesText(c.column, c.old, c.text), c.takes)
            << c.column << " [" << c.old << "] <- [" << (c.text ? c.text : "null") << "]";
}

struct Rows {
    std::vector<const char*> status; // index 0 is the newest row
};
const char* StatusOf(void* ctx, int row) {
    return static_cast<Rows*>(ctx)->status[size_t(row)];
}

TEST(ViewTrim, OldestRowThatIsNeitherActiveNorFtping) {
    Rows r;
    for (int i = 0; i < 10; ++i)
        r.status.push_back("Completed");
    r.status.push_back("Active"); // row 10
    r.status.push_back("Active"); // row 11, the oldest
    ASSERT_EQ(r.status.size(), 12u);

    int row = PickRowToTrim(12, 10, StatusOf, &r);
    EXPECT_EQ(row, 9);
    r.status.erase(r.status.begin() + row);
    row = PickRowToTrim(11, 10, StatusOf, &r);
    EXPECT_EQ(row, 8);
    r.status.erase(r.status.begin() + row);
    EXPECT_EQ(PickRowToTrim(10, 10, StatusOf, &r), -1);
}

TEST(ViewTrim, LimitsAndProtectedStatuses) {
    Rows mixed{{"Completed", "FTPing", "Stopped", "Active", "FTPing"}};
    Rows busy{{"Active", "FTPing", "Active"}};
    const struct {
        Rows* rows;
        int count;
        int32_t limit;
        int row;
    } cases[] = {
        {&mixed, 5, 4, 2},  {&mixed, 5, 5, -1}, {&mixed, 5, 0, 2},
        {&busy, 3, 1, -1},  {&busy, 3, 0, -1},  {&mixed, 5, -1, -1}, // -1 is above every count
        {&mixed, 0, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PickRowToTrim(c.count, c.limit, StatusOf, c.rows), c.row)
            << c.count << " rows, limit " << c.limit;
}

TEST(ViewBrowser, LostPageNeedsExactTitleAndStyle) {
    const struct {
        const char* title;
        uint32_t style;
        bool lost;
    } cases[] = {
        {"Microsoft Internet Explorer", 0x94C803C5u, true},
        {"Internet Explorer", 0x94C800C4u, true},
        {"Netscape", 0x94C801C5u, true},
        {"Microsoft Internet Explorer", 0x94C800C4u, false},
        {"Microsoft Internet Explorer", 0x14C803C5u, false},
        {"Internet Explorer", 0x94C803C5u, false},
        {"microsoft internet explorer", 0x94C803C5u, false},
        {"Microsoft Internet Explorer ", 0x94C803C5u, false},
        {"Netscape - Page", 0x94C801C5u, false},
        {"", 0x94C801C5u, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLostBrowserWindow(c.title, c.style), c.lost) << c.title << " " << c.style;
    EXPECT_FALSE(IsLostBrowserWindow(nullptr, 0x94C801C5u));
}

TEST(ViewColumns, TableHeadingsWidthsAndKeys) {
    const struct {
        const char* heading;
        int width;
        const char* key;
        int storedDefault;
    } expected[kViewColumns] = {
        {"     Status", 80, "Status", -1},
        {"  Time", 0, "Time", -1},
        {"Connect Time", 0, "Connect Time", -1},
        {"Download Time", 0, "Download Time", -1},
        {" Client Time", 86, "Client Time", 86},
        {"Network Time", 86, "PING RTT", 86},
        {"Application Time", 86, "Server Time", 86},
        {"  Total Time", 86, "Total Time", -1},
        {"Browse Time", 86, "Browse Time", -1},
        {"  CPI  ", 0, nullptr, -1},
        {"   Interest", 70, "Interest", -1},
        {"Transaction", 400, "Transaction", -1},
        {"Title", 400, "Title", -1},
        {"Executable Name", 110, "Executable Name", -1},
        {"PID TID", 70, "PID TID", -1},
    };
    for (int i = 0; i < kViewColumns; ++i) {
        const ViewColumn& c = kViewColumnTable[i];
        EXPECT_STREQ(c.heading, expected[i].heading) << i;
        EXPECT_EQ(c.defaultWidth, expected[i].width) << i;
        if (expected[i].key) {
            EXPECT_STREQ(c.profileKey, expected[i].key) << i;
            EXPECT_EQ(c.storedDefault, expected[i].storedDefault) << i;
        } else {
            EXPECT_EQ(c.profileKey, nullptr) << i;
        }
    }
    EXPECT_EQ(DefaultColumnWidth(kColCpi, false), 0);
    EXPECT_EQ(DefaultColumnWidth(kColCpi, true), 80);
    EXPECT_EQ(DefaultColumnWidth(kColTitle, true), 400);
    EXPECT_EQ(DefaultColumnWidth(15, false), 0);
}

TEST(ViewColumns, StoredWidthRule) {
    const struct {
        int column, stored, width;
    } cases[] = {
        {kColTime, -1, 0},    {kColTime, 55, 55},    {kColTime, 0, 0},     {kColTitle, -1, 400},
        {kColTitle, 0, 0},    {kColTitle, 250, 250}, {kColStatus, -1, 80}, {kColConnect, -1, 0},
        {kColClient, 86, 86}, {kColKey, -7, 70},     {kColTime, -7, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InitialColumnWidth(c.column, c.stored, false), c.width)
            << c.column << " stored " << c.stored;
}

TEST(ViewColumns, TogglesAndTheirStartingChecks) {
    const struct {
        uint32_t command;
        int column, defaultWidth;
    } table[] = {
        {32788, 2, 80}, {32787, 3, 86}, {32776, 1, 55}, {32775, 12, 400},
        {32796, 4, 86}, {32793, 5, 86}, {32795, 6, 86},
    };
    for (const auto& t : table) {
        const ColumnToggle* found = FindColumnToggle(t.command);
        ASSERT_NE(found, nullptr) << t.command;
        EXPECT_EQ(found->column, t.column);
        EXPECT_EQ(found->defaultWidth, t.defaultWidth);
    }
    EXPECT_EQ(FindColumnToggle(kCmdShowGrid), nullptr);

    const struct {
        uint32_t command;
        int stored;
        bool checked;
    } checks[] = {
        {kCmdToggleTime, -1, false},  {kCmdToggleTime, 55, true},     {kCmdToggleTime, 0, false},
        {kCmdToggleTitle, -1, true},  {kCmdToggleTitle, 0, false},    {kCmdToggleTitle, 10, true},
        {kCmdToggleClient, 86, true}, {kCmdToggleConnect, -1, false},
    };
    for (const auto& c : checks)
        EXPECT_EQ(ToggleStartsChecked(c.command, c.stored), c.checked)
            << c.command << " stored " << c.stored;
}

TEST(ViewColumns, ToggleRemembersTheShownWidth) {
    int stored = -1;
    ToggleResult r = ToggleColumn(120, stored, 86);
    EXPECT_EQ(r.width, 0);
    EXPECT_FALSE(r.checked);
    EXPECT_EQ(stored, 120);
    r = ToggleColumn(0, stored, 86);
    EXPECT_EQ(r.width, 120);
    EXPECT_TRUE(r.checked);

    for (int none : {-1, 0}) {
        stored = none;
        r = ToggleColumn(0, stored, 55);
        EXPECT_EQ(r.width, 55) << none;
        EXPECT_TRUE(r.checked);
    }
}

} // namespace
