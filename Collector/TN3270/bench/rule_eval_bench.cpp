// Screens evaluated per second: a rule base of 100 rules (SEARCH, FIND, comparisons,
// SUBSTR and screen returns) over a 24 x 80 screen, for both rule lists.
#include "codepages.h"
#include "rule_eval.h"
#include "rules.h"
#include "scb.h"
#include "bench_rules.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using qor::tn::bench::NullOutput;
using qor::tn::bench::RuleBaseText;

void BM_EvaluateScreen(benchmark::State& st) {
    using namespace qor::tn;
    NullOutput out;
    CompileResult r = CompileRuleText("bench.rul", RuleBaseText(), out);
    if (r.status != CompileStatus::Ok || r.rules.applid.size() + r.rules.tranid.size() != 100) {
        st.SkipWithError("rule base did not compile");
        return;
    }
    auto scb = std::make_unique<Scb>();
    SetDefaultGeometry(*scb);
    ClearScreen(*scb);
    PutText(*scb, 1, 1, "CICSPROD  MAIN MENU             USER: WALLACE");
    PutText(*scb, 3, 5, "SELECT AN OPTION AND PRESS ENTER");
    PutText(*scb, 22, 1, "COMMAND ===>");
    SetCursor(*scb, 21 * 80 + 13);
    std::strcpy(scb->applId, "CICSPROD");
    CodePage page;
    BuildCodePage("037", page);
    Evaluator e;
    for (auto _ : st) {
        const char* a = e.Evaluate(r.rules.applid, *scb, DIR_OUTPUT, page);
        benchmark::DoNotOptimize(a);
        const char* t = e.Evaluate(r.rules.tranid, *scb, DIR_OUTPUT, page);
        benchmark::DoNotOptimize(t);
    }
    st.counters["screens/s"] =
        benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvaluateScreen);

void BM_CompileRuleBase(benchmark::State& st) {
    NullOutput out;
    const std::string text = RuleBaseText();
    for (auto _ : st) {
        qor::tn::CompileResult r = qor::tn::CompileRuleText("bench.rul", text, out);
        benchmark::DoNotOptimize(r.rules.tranid.size());
    }
}
BENCHMARK(BM_CompileRuleBase);

} // namespace

BENCHMARK_MAIN();
