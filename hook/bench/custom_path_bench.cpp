// The window-free part of the custom-method hook path for a monitored process whose record
// has 40 rows in every table, with messages that match nothing: the sympathy filters, then
// the tables in the order the get hook consults them. Natively, without the Win32 calls.
// The "ActsOnFirst" forms first ask whether anything can act on the message at all, as the
// hook procedures do before they read the clock, the window or the reentrancy guard.
#include "acting_messages.h"
#include "match.h"
#include "message_ids.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace qor;
using namespace qor::hook;

namespace {

struct Record {
    MessageDefinition start[kMaxDefinitions], startRange[kMaxDefinitions], end[kMaxDefinitions],
        endUpdate[kMaxDefinitions], update[kMaxDefinitions], ignore[kMaxDefinitions];
    SdsDefinition sdsStart{}, sdsUpdate{};
    StatusTextDefinition statusTexts[kMaxDefinitions] = {};
    MessageIndex named;
    FocusFilter focus;
    FreqFilter freq;

    // Every row names a message of its own above WM_APP, with a wParam of its own.
    Record() {
        MessageDefinition* tables[] = {start, startRange, end, endUpdate, update, ignore};
        uint32_t m = kWmApp + 1;
        for (MessageDefinition* t : tables) {
            for (int i = 0; i < kMaxDefinitions; ++i)
                t[i] = {m++, uint32_t(50000 + i), 0, 0, 0, 0};
            named.Add(t);
        }
        for (auto& d : startRange)
            d.Style = 60000, d.ExStyle = 60001;
        sdsStart.Message = sdsUpdate.Message = m++;
        for (auto& t : statusTexts)
            t = {m++, 1001, "TEXT", 1};
    }
};

bool IsInput(uint32_t m) {
    return m == kWmKeyDown || m == kWmChar || m == kWmLButtonDown || m == kWmCommand ||
           m == kWmSysCommand;
}

RecordMessages Messages(const Record& r) {
    return {&r.named, r.sdsStart.Message, r.sdsUpdate.Message, r.statusTexts};
}

// One message through the get path's window-free steps; true when something matched.
template <bool Indexed, bool ActsOnFirst = false>
bool GetPath(Record& r, const MessageInput& in, uint32_t now) {
    if (ActsOnFirst && !CustomPathActsOn(HookPath::Get, Messages(r), in.message))
        return false;
    // Both filters on, with times that thin nothing: every message reaches the tables.
    if (r.focus.Drop(in.message, now, 1) || r.freq.Drop(in.message, now, 1))
        return false;
    auto table = [&](const MessageDefinition* t) {
        return (!Indexed || r.named.Names(in.message)) && MatchTable(t, in);
    };
    if (table(r.ignore))
        return false;
    if (IsInput(in.message)) {
        if (table(r.start) ||
            ((!Indexed || r.named.Names(in.message)) && MatchStartRange(r.startRange, in)) ||
            table(r.endUpdate) || table(r.end))
            return true;
    }
    bool pending = true;
    if (table(r.start) || CheckSdsStart(r.sdsStart, in, 90, 3, pending).result ||
        CheckSdsUpdate(r.sdsUpdate, in, 90, 3).result)
        return true;
    const UpdateClock clock{now, 0, 0, 0, 1, 0};
    if ((!Indexed || r.named.Names(in.message)) && MatchUpdate(r.update, in, clock))
        return true;
    return table(r.endUpdate) || table(r.end);
}

// The traffic of a busy window: none of these is named by the record.
std::vector<MessageInput> Traffic() {
    const uint32_t kinds[] = {kWmMouseMove, kWmNcHitTest,   kWmSetCursor,  kWmPaint,
                              kWmTimer,     kWmKeyDown,     kWmChar,       kWmLButtonDown,
                              kWmCommand,   kWmNcMouseMove, kWmEraseBkgnd, kWmActivateApp};
    std::vector<MessageInput> v;
    for (int i = 0; i < 1024; ++i)
        v.push_back({kinds[i % (sizeof kinds / sizeof kinds[0])], uint32_t(i), uint32_t(i * 7),
                     1001, 0x10CF0000u, 0x100u});
    return v;
}

// Every row names the message; only its parameters differ (the worst a message can cost).
std::vector<MessageInput> NamedTraffic(const Record& r) {
    std::vector<MessageInput> v;
    for (int i = 0; i < 1024; ++i)
        v.push_back({r.start[i % kMaxDefinitions].Message, 7, 0, 1001, 0x10CF0000u, 0x100u});
    return v;
}

template <bool Indexed, bool ActsOnFirst = false>
void Run(benchmark::State& st, const std::vector<MessageInput>& msgs, Record& r) {
    uint32_t now = 1000;
    size_t i = 0, matched = 0;
    for (auto _ : st) {
        matched += GetPath<Indexed, ActsOnFirst>(r, msgs[i], now += 3);
        i = (i + 1) & 1023;
    }
    benchmark::DoNotOptimize(matched);
    if (matched != 0)
        st.SkipWithError("a message matched");
    st.SetItemsProcessed(int64_t(st.iterations()));
}

void BM_NoMatch_Indexed(benchmark::State& st) {
    Record r;
    Run<true>(st, Traffic(), r);
}
void BM_NoMatch_EveryTableWalked(benchmark::State& st) {
    Record r;
    Run<false>(st, Traffic(), r);
}
void BM_NamedByEveryRowNoMatch(benchmark::State& st) {
    Record r;
    Run<true>(st, NamedTraffic(r), r);
}
void BM_NoMatch_ActsOnFirst(benchmark::State& st) {
    Record r;
    Run<true, true>(st, Traffic(), r);
}
// Messages outside every filter's set and named by no row: timers, cursors, commands,
// non-client moves, user and registered messages.
std::vector<MessageInput> UnnamedTraffic() {
    const uint32_t kinds[] = {kWmTimer,       kWmSetCursor,   kWmCommand,
                              kWmNcMouseMove, kWmUser + 0x33, 0xC0F1};
    std::vector<MessageInput> v;
    for (int i = 0; i < 1024; ++i)
        v.push_back({kinds[i % (sizeof kinds / sizeof kinds[0])], uint32_t(i), uint32_t(i * 7),
                     1001, 0x10CF0000u, 0x100u});
    return v;
}
void BM_Unnamed_Indexed(benchmark::State& st) {
    Record r;
    Run<true>(st, UnnamedTraffic(), r);
}
void BM_Unnamed_ActsOnFirst(benchmark::State& st) {
    Record r;
    Run<true, true>(st, UnnamedTraffic(), r);
}
// The send path's question with 40 status texts, none naming the message: the walk
// through the block's definitions is the cost.
void BM_SendActsOn_FortyStatusTexts(benchmark::State& st) {
    Record r;
    const std::vector<MessageInput> msgs = UnnamedTraffic();
    size_t i = 0, acting = 0;
    for (auto _ : st) {
        acting += CustomPathActsOn(HookPath::Send, Messages(r), msgs[i].message);
        i = (i + 1) & 1023;
    }
    benchmark::DoNotOptimize(acting);
    if (acting != 0)
        st.SkipWithError("a message was acted on");
    st.SetItemsProcessed(int64_t(st.iterations()));
}

} // namespace

BENCHMARK(BM_NoMatch_Indexed);
BENCHMARK(BM_NoMatch_EveryTableWalked);
BENCHMARK(BM_NamedByEveryRowNoMatch);
BENCHMARK(BM_NoMatch_ActsOnFirst);
BENCHMARK(BM_Unnamed_Indexed);
BENCHMARK(BM_Unnamed_ActsOnFirst);
BENCHMARK(BM_SendActsOn_FortyStatusTexts);
BENCHMARK_MAIN();
