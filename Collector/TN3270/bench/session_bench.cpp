// Host records through the session processing with tracing off, beside memcpy of the same
// bytes, without rules and with the 100-rule base: a 24 x 80 Erase/Write with 40 fields,
// a 27 x 132 screen with SA orders, and a 16 KB worst case of SBA and one-byte data runs
// on an unformatted screen.
#include "bench_rules.h"
#include "codepages.h"
#include "rules.h"
#include "session.h"
#include "tn3270_codes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qor::tn;
using namespace qor::tn::code;

class QuietSink : public SessionSink {
public:
    uint32_t TraceMask() const override { return 0; }
    void Trace(const char*) override {}
    void Start(const Scb&) override {}
    void Update(const Scb& s) override { benchmark::DoNotOptimize(s.tranName[0]); }
    void Stop(const Scb&) override {}
    void Log(const char*) override {}
};

void Address14(std::vector<uint8_t>& b, int pos) {
    b.push_back(uint8_t(pos >> 8));
    b.push_back(uint8_t(pos & 0xFF));
}

void Text(std::vector<uint8_t>& b, size_t n, uint8_t first) {
    for (size_t i = 0; i < n; ++i)
        b.push_back(uint8_t(first + i % 9)); // EBCDIC letters, never an order or IAC
}

// 24 x 80 Erase/Write: 40 fields, a label and an input field on each of 20 rows.
std::vector<uint8_t> Fields24x80() {
    std::vector<uint8_t> b = {SNA_EW, 0xC3};
    for (int row = 0; row < 20; ++row) {
        b.push_back(ORDER_SBA);
        Address14(b, row * 80);
        b.insert(b.end(), {ORDER_SF, 0x60});
        Text(b, 30, 0xC1);
        b.insert(b.end(), {ORDER_SF, 0x40});
        Text(b, 40, 0xD1);
    }
    return b;
}

// 27 x 132 Erase/Write Alternate: every row a colour run and a highlight run by SA.
std::vector<uint8_t> SetAttributes27x132() {
    std::vector<uint8_t> b = {SNA_EWA, 0xC3};
    for (int row = 0; row < 27; ++row) {
        b.push_back(ORDER_SBA);
        Address14(b, row * 132);
        b.insert(b.end(), {ORDER_SA, 0x42, 0xF2});
        Text(b, 60, 0xC1);
        b.insert(b.end(), {ORDER_SA, 0x41, 0xF4});
        Text(b, 60, 0xE2);
        b.insert(b.end(), {ORDER_SA, 0x00, 0x00});
        Text(b, 12, 0xD1);
    }
    return b;
}

// 16 KB of SBA and one data byte each, on an unformatted screen.
std::vector<uint8_t> WorstCase16k() {
    std::vector<uint8_t> b = {SNA_EW, 0xC3};
    for (int i = 0; b.size() + 4 <= size_t(kRecordBytes); ++i) {
        b.push_back(ORDER_SBA);
        Address14(b, (i * 7) % 1920);
        b.push_back(0xC1);
    }
    return b;
}

// The record as the socket carries it: IAC doubled, IAC EOR at the end.
std::vector<uint8_t> OnTheWire(const std::vector<uint8_t>& r) {
    std::vector<uint8_t> w;
    for (uint8_t c : r) {
        w.push_back(c);
        if (c == IAC)
            w.push_back(IAC);
    }
    w.insert(w.end(), {IAC, EOR});
    return w;
}

struct Rig {
    explicit Rig(bool rules, const char* type) {
        BuildCodePage("037", page);
        if (rules) {
            bench::NullOutput out;
            CompileResult r = CompileRuleText("bench.rul", bench::RuleBaseText(), out);
            ruleSet = std::move(r.rules);
        }
        cx.rules = &ruleSet;
        cx.page = &page;
        cx.sink = &sink;
        session = std::make_unique<Session>(1, 2, 23, "BENCH.EXE");
        const std::string tt = std::string("\xFF\xFA\x18") + '\0' + type + "\xFF\xF0\xFF\xFB\x19\xFF\xFB";
        std::vector<uint8_t> client(tt.begin(), tt.end());
        client.push_back(0);
        session->Client(client.data(), client.size(), 0, cx);
    }
    CodePage page;
    RuleSet ruleSet;
    QuietSink sink;
    SessionContext cx;
    std::unique_ptr<Session> session;
};

std::vector<uint8_t> Record(int which) {
    switch (which) {
    case 0: return OnTheWire(Fields24x80());
    case 1: return OnTheWire(SetAttributes27x132());
    default: return OnTheWire(WorstCase16k());
    }
}

void Rates(benchmark::State& st, size_t bytes) {
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(bytes));
    st.counters["records/s"] =
        benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}

// range(0): record (0 fields 24x80, 1 SA 27x132, 2 worst case 16 KB); range(1): rules.
void BM_HostRecord(benchmark::State& st) {
    Rig rig(st.range(1) != 0, st.range(0) == 1 ? "IBM-3278-5" : "IBM-3278-2");
    const std::vector<uint8_t> wire = Record(int(st.range(0)));
    for (auto _ : st)
        rig.session->Host(wire.data(), wire.size(), 100, rig.cx);
    Rates(st, wire.size());
}
BENCHMARK(BM_HostRecord)->ArgsProduct({{0, 1, 2}, {0, 1}})->ArgNames({"record", "rules"});

void BM_Memcpy(benchmark::State& st) {
    const std::vector<uint8_t> wire = Record(int(st.range(0)));
    std::vector<uint8_t> to(wire.size());
    for (auto _ : st) {
        std::memcpy(to.data(), wire.data(), wire.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    Rates(st, wire.size());
}
BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1)->Arg(2)->ArgName("record");

} // namespace

BENCHMARK_MAIN();
