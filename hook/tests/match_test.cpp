#include "match.h"
#include "message_ids.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include <cstring>
#include <vector>

using namespace qor;
using namespace qor::hook;

namespace {

struct Table {
    MessageDefinition rows[kMaxDefinitions] = {};
    explicit Table(std::vector<MessageDefinition> v) {
        for (size_t i = 0; i < v.size(); ++i)
            rows[i] = v[i];
    }
};

struct PlainCase {
    const char* what;
    std::vector<MessageDefinition> table;
    MessageInput in;
    bool match;
};

const uint32_t kFrame = kWsVisible | kWsCaption;

} // namespace

TEST(MatchTable, RowsAgainstMessages) {
    const PlainCase cases[] = {
        {"empty table", {}, {kWmCommand, 1001, 0, 0, 0, 0}, false},
        {"first row message 0 hides the rest",
         {{0, 0, 0, 0, 0, 0}, {kWmCommand, 0, 0, 0, 0, 0}},
         {kWmCommand, 1, 0, 0, 0, 0},
         false},
        {"wParam equal", {{kWmCommand, 1001, 0, 0, 0, 0}}, {kWmCommand, 1001, 7, 9, 3, 4}, true},
        {"wParam differs", {{kWmCommand, 1001, 0, 0, 0, 0}}, {kWmCommand, 1002, 0, 0, 0, 0}, false},
        {"other message", {{kWmCommand, 0, 0, 0, 0, 0}}, {kWmSysCommand, 0, 0, 0, 0, 0}, false},
        {"lParam word", {{kWmChar, 0, 0x1C0001, 0, 0, 0}}, {kWmChar, 13, 0x1C0001, 0, 0, 0}, true},
        {"lParam word differs",
         {{kWmChar, 0, 0x1C0001, 0, 0, 0}},
         {kWmChar, 13, 0x1C0002, 0, 0, 0},
         false},
        {"control id",
         {{kWmLButtonDown, 0, 0, 1005, 0, 0}},
         {kWmLButtonDown, 1, 5, 1005, 0, 0},
         true},
        {"control id differs",
         {{kWmLButtonDown, 0, 0, 1005, 0, 0}},
         {kWmLButtonDown, 1, 5, 1006, 0, 0},
         false},
        {"style exact",
         {{kWmKeyDown, 0, 0, 0, kFrame, 0}},
         {kWmKeyDown, 13, 0, 0, kFrame, 0},
         true},
        {"style with more bits is no match",
         {{kWmKeyDown, 0, 0, 0, kFrame, 0}},
         {kWmKeyDown, 13, 0, 0, kFrame | kWsSysMenu, 0},
         false},
        {"ex style", {{kWmKeyDown, 0, 0, 0, 0, 0x200}}, {kWmKeyDown, 0, 0, 0, 0, 0x200}, true},
        {"ex style differs",
         {{kWmKeyDown, 0, 0, 0, 0, 0x200}},
         {kWmKeyDown, 0, 0, 0, 0, 0x100},
         false},
        {"second row matches",
         {{kWmCommand, 5, 0, 0, 0, 0}, {kWmCommand, 6, 0, 0, 0, 0}},
         {kWmCommand, 6, 0, 0, 0, 0},
         true},
        {"registered message id", {{0xC123, 0, 0, 0, 0, 0}}, {0xC123, 0, 0, 0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        Table t(c.table);
        EXPECT_EQ(MatchTable(t.rows, c.in), c.match) << c.what;
    }
}

TEST(MatchTable, MaximisedWindowMatchesOnceBit24IsCleared) {
    Table t({{kWmKeyDown, 0, 0, 0, kFrame, 0}});
    const uint32_t live = kFrame | kStyleIgnoredBit;
    EXPECT_FALSE(MatchTable(t.rows, {kWmKeyDown, 0, 0, 0, live, 0}));
    EXPECT_TRUE(MatchTable(t.rows, {kWmKeyDown, 0, 0, 0, live & ~kStyleIgnoredBit, 0}));
}

TEST(MatchTable, FullTableIsWalkedToTheLastRow) {
    MessageDefinition rows[kMaxDefinitions];
    for (int i = 0; i < kMaxDefinitions; ++i)
        rows[i] = {kWmCommand, uint32_t(100 + i), 0, 0, 0, 0};
    EXPECT_TRUE(MatchTable(rows, {kWmCommand, 139, 0, 0, 0, 0}));
    EXPECT_FALSE(MatchTable(rows, {kWmCommand, 140, 0, 0, 0, 0}));
}

TEST(MessageIndex, NamesWhatTheTablesNameAndNothingElse) {
    // The 0 row ends the first table.
    Table start({{kWmCommand, 7, 0, 0, 0, 0},
                 {0xC123, 0, 0, 0, 0, 0},
                 {0, 0, 0, 0, 0, 0},
                 {kWmTimer, 0, 0, 0, 0, 0}});
    Table other({{0x12345, 0, 0, 0, 0, 0}, {kWmLButtonDown, 0, 0, 1001, 0, 0}});
    MessageIndex idx;
    EXPECT_FALSE(idx.Names(kWmCommand)) << "empty";
    idx.Add(start.rows);
    for (uint32_t m : {uint32_t(kWmCommand), 0xC123u})
        EXPECT_TRUE(idx.Names(m)) << m;
    for (uint32_t m : {uint32_t(kWmTimer), uint32_t(kWmLButtonDown), 0u, 0xC122u, 0xFFFFu,
                       0x10000u, 0x12345u})
        EXPECT_FALSE(idx.Names(m)) << m;
    idx.Add(other.rows);
    EXPECT_TRUE(idx.Names(kWmLButtonDown));
    // Above the indexed span every message may match once one row names such a message.
    EXPECT_TRUE(idx.Names(0x12345u));
    EXPECT_TRUE(idx.Names(0x20000u));
    idx.Clear();
    EXPECT_FALSE(idx.Names(kWmCommand));
    EXPECT_FALSE(idx.Names(0x12345u));
}

TEST(MatchStartRange, FlagsPickTheValue) {
    struct Case {
        const char* what;
        std::vector<MessageDefinition> table;
        MessageInput in;
        bool match;
    };
    const MessageDefinition fkeys = {kWmKeyDown, 1, 0, 0, 0x70, 0x7B};
    const Case cases[] = {
        {"F1", {fkeys}, {kWmKeyDown, 0x70, 0, 0, 0, 0}, true},
        {"F12", {fkeys}, {kWmKeyDown, 0x7B, 0, 0, 0, 0}, true},
        {"below F1", {fkeys}, {kWmKeyDown, 0x6F, 0, 0, 0, 0}, false},
        {"above F12", {fkeys}, {kWmKeyDown, 0x7C, 0, 0, 0, 0}, false},
        {"other message", {fkeys}, {kWmKeyUp, 0x70, 0, 0, 0, 0}, false},
        {"low above high",
         {{kWmKeyDown, 1, 0, 0, 0x7B, 0x70}},
         {kWmKeyDown, 0x75, 0, 0, 0, 0},
         false},
        {"lParam flag", {{kWmCommand, 0, 1, 0, 10, 20}}, {kWmCommand, 99, 15, 0, 0, 0}, true},
        {"lParam flag out", {{kWmCommand, 0, 1, 0, 10, 20}}, {kWmCommand, 15, 21, 0, 0, 0}, false},
        {"control id flag",
         {{kWmCommand, 0, 0, 1, 1000, 1010}},
         {kWmCommand, 0, 0, 1004, 0, 0},
         true},
        {"control id flag out",
         {{kWmCommand, 0, 0, 1, 1000, 1010}},
         {kWmCommand, 1004, 1004, 999, 0, 0},
         false},
        {"wParam flag wins over lParam",
         {{kWmCommand, 1, 1, 0, 1, 2}},
         {kWmCommand, 1, 50, 0, 0, 0},
         true},
        {"wParam flag wins, lParam ignored",
         {{kWmCommand, 1, 1, 0, 1, 2}},
         {kWmCommand, 50, 1, 0, 0, 0},
         false},
        {"no flag: message alone",
         {{kWmCommand, 0, 0, 0, 5, 1}},
         {kWmCommand, 77, 0, 0, 0, 0},
         true},
        {"signed bounds",
         {{kWmCommand, 1, 0, 0, uint32_t(-10), 10}},
         {kWmCommand, uint32_t(-5), 0, 0, 0, 0},
         true},
        {"signed: large unsigned is negative",
         {{kWmCommand, 1, 0, 0, 0, 10}},
         {kWmCommand, 0xFFFFFFFF, 0, 0, 0, 0},
         false},
        {"failing row lets the walk go on",
         {{kWmKeyDown, 1, 0, 0, 1, 2}, {kWmKeyDown, 1, 0, 0, 0x70, 0x7B}},
         {kWmKeyDown, 0x71, 0, 0, 0, 0},
         true},
    };
    for (const auto& c : cases) {
        Table t(c.table);
        EXPECT_EQ(MatchStartRange(t.rows, c.in), c.match) << c.what;
    }
}

TEST(UpdateFilter, OwnAndForeignActivity) {
    struct Case {
        const char* what;
        UpdateClock c;
        bool filtered;
    };
    // now, own tick, activity tick, activity pid, own pid, size-move time
    const Case cases[] = {
        {"all quiet", {10000, 1000, 1000, 7, 5, 500}, false},
        {"own command 499 ms ago", {10000, 9501, 1000, 7, 5, 500}, true},
        {"own command 500 ms ago", {10000, 9500, 1000, 7, 5, 500}, false},
        {"other process moved 499 ms ago", {10000, 1000, 9501, 7, 5, 500}, true},
        {"other process moved 500 ms ago", {10000, 1000, 9500, 7, 5, 500}, false},
        {"own process moved just now", {10000, 1000, 9999, 5, 5, 500}, false},
        {"filter time 0", {10000, 10000, 10000, 7, 5, 0}, false},
        {"tick wrap", {5, 0xFFFFFFF0u, 1000, 7, 5, 500}, true},
    };
    Table t({{kWmPaint, 0, 0, 0, 0, 0}});
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateFiltered(c.c), c.filtered) << c.what;
        EXPECT_EQ(MatchUpdate(t.rows, {kWmPaint, 0, 0, 0, 0, 0}, c.c), !c.filtered) << c.what;
    }
    UpdateClock quiet{10000, 1000, 1000, 7, 5, 500};
    EXPECT_FALSE(MatchUpdate(t.rows, {kWmSetText, 0, 0, 0, 0, 0}, quiet));
}

TEST(SdsStart, ReleasesOnlyAPendingStartOnEvent2) {
    struct Case {
        const char* what;
        SdsDefinition def;
        MessageInput in;
        int32_t appId, index;
        bool pendingBefore;
        bool considered, storeAddress, storePrevious;
        uint32_t result;
        bool pendingAfter;
    };
    const SdsDefinition d{0xC050, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {"no definition",
         {0, 0, 0, 0, 0, 0},
         {0, 2, 5, 0, 0, 0},
         90,
         0,
         true,
         false,
         false,
         false,
         0,
         true},
        {"other message", d, {0xC051, 2, 5, 0, 0, 0}, 90, 0, true, false, false, false, 0, true},
        {"wrong event", d, {0xC050, 4, 5, 0, 0, 0}, 90, 0, true, true, false, false, 0, true},
        {"event 2 pending",
         d,
         {0xC050, 0x00300002, 0x0100007F, 0, 0, 0},
         90,
         0,
         true,
         true,
         true,
         false,
         1,
         false},
        {"event 2 not pending",
         d,
         {0xC050, 2, 0, 0, 0, 0},
         90,
         0,
         false,
         true,
         false,
         false,
         0,
         false},
        {"paired record", d, {0xC050, 2, 9, 0, 0, 0}, 7, 3, true, true, true, true, 0, true},
        {"app 7 at index 0 is not paired",
         d,
         {0xC050, 2, 9, 0, 0, 0},
         7,
         0,
         true,
         true,
         true,
         false,
         1,
         false},
    };
    for (const auto& c : cases) {
        bool pending = c.pendingBefore;
        const SdsCheck r = CheckSdsStart(c.def, c.in, c.appId, c.index, pending);
        EXPECT_EQ(r.considered, c.considered) << c.what;
        EXPECT_EQ(r.storeAddress, c.storeAddress) << c.what;
        EXPECT_EQ(r.storePrevious, c.storePrevious) << c.what;
        EXPECT_EQ(r.result, c.result) << c.what;
        EXPECT_EQ(pending, c.pendingAfter) << c.what;
    }
}

TEST(SdsUpdate, SizeAgainstMinimum) {
    struct Case {
        const char* what;
        uint32_t minimum;
        uint32_t wParam;
        uint32_t result;
        const char* verdict;
    };
    const auto wp = [](uint32_t bytes, uint32_t event) { return bytes << 16 | event; };
    const Case cases[] = {
        {"100 bytes against 100 skipped", 100, wp(100, 4), 0, "skipped"},
        {"101 bytes against 100 processed", 100, wp(101, 4), 101, "processed"},
        {"no minimum", 0, wp(7, 4), 7, "possibly processed"},
        {"no minimum, no bytes", 0, wp(0, 4), 0, "possibly processed"},
        {"negative minimum", uint32_t(-1), wp(3, 4), 3, "possibly processed"},
        {"largest count", 100, wp(0xFFFF, 4), 0xFFFF, "processed"},
        {"wrong event", 100, wp(500, 2), 0, nullptr},
    };
    for (const auto& c : cases) {
        const SdsDefinition d{0xC060, 1, c.minimum, 3, 0, 0};
        const SdsCheck r = CheckSdsUpdate(d, {0xC060, c.wParam, 0x0A00000A, 0, 0, 0}, 90, 2);
        EXPECT_TRUE(r.considered) << c.what;
        EXPECT_EQ(r.result, c.result) << c.what;
        if (c.verdict) {
            ASSERT_NE(r.verdict, nullptr) << c.what;
            EXPECT_STREQ(r.verdict, c.verdict) << c.what;
            EXPECT_TRUE(r.storeAddress) << c.what;
        } else {
            EXPECT_EQ(r.verdict, nullptr) << c.what;
        }
    }
    const SdsDefinition d{0xC060, 1, 100, 3, 0, 0};
    const SdsCheck paired = CheckSdsUpdate(d, {0xC060, 500u << 16 | 4, 5, 0, 0, 0}, 7, 1);
    EXPECT_TRUE(paired.storePrevious);
    EXPECT_EQ(paired.result, 0u);
    EXPECT_FALSE(CheckSdsUpdate(d, {0xC061, 500u << 16 | 4, 5, 0, 0, 0}, 90, 1).considered);
}

TEST(FreqFilter, OneTickForTheWholeSet) {
    FreqFilter f;
    const uint32_t limit = 300;
    EXPECT_FALSE(f.Drop(kWmPaint, 100000, limit));
    EXPECT_TRUE(f.Drop(kWmSetText, 100300, limit)) << "a paint hides a following set-text";
    EXPECT_FALSE(f.Drop(kWmSetText, 100301, limit));
    EXPECT_TRUE(f.Drop(0x407, 100302, limit));
    EXPECT_FALSE(f.Drop(kWmCommand, 100303, limit)) << "outside the set";
    EXPECT_FALSE(f.Drop(kWmLButtonDown, 100304, limit));
    EXPECT_TRUE(f.Drop(kWmMouseMove, 100601, limit)) << "the dropped ones did not move the tick";
    EXPECT_FALSE(f.Drop(kWmMouseMove, 100602, limit));
    const uint32_t set[] = {
        kWmSize,         kWmSetText,    kWmPaint,     kWmEraseBkgnd, kWmWindowPosChanged,
        kWmStyleChanged, kWmNcCalcSize, kWmNcHitTest, kWmNcPaint,    kWmKeyUp,
        kWmChar,         kWmMouseMove,  0x407};
    for (uint32_t m : set)
        EXPECT_TRUE(InFrequencySet(m)) << m;
    for (uint32_t m :
         std::initializer_list<uint32_t>{kWmKeyDown, kWmCommand, kWmSetFocus, 0x406u, 0x408u})
        EXPECT_FALSE(InFrequencySet(m)) << m;
}

TEST(FocusFilter, ClicksJustAfterAFocusChange) {
    struct Case {
        uint32_t limit;
        uint32_t after;
        uint32_t message;
        bool dropped;
    };
    const Case cases[] = {
        {500, 200, kWmLButtonDown, true},  {500, 600, kWmLButtonDown, false},
        {500, 499, kWmRButtonDown, true},  {500, 500, kWmNcLButtonDown, false},
        {500, 10, kWmNcRButtonDown, true}, {500, 10, kWmKeyDown, false},
        {0, 10, kWmLButtonDown, false},
    };
    for (const auto& c : cases) {
        FocusFilter f;
        EXPECT_FALSE(f.Drop(kWmSetFocus, 50000, c.limit));
        EXPECT_EQ(f.Drop(c.message, 50000 + c.after, c.limit), c.dropped)
            << c.limit << " " << c.after << " " << c.message;
    }
    FocusFilter off;
    off.Drop(kWmSetFocus, 50000, 0);
    EXPECT_EQ(off.tick, 0u) << "the focus tick is only kept while the filter is on";
}
