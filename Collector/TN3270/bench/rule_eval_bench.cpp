// Screens evaluated per second: a rule base of 100 rules (SEARCH, FIND, comparisons,
// SUBSTR and screen returns) over a 24 x 80 screen, for both rule lists.
#include "codepages.h"
#include "rule_eval.h"
#include "rules.h"
#include "scb.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

class NullOutput : public qor::tn::CompileOutput {
public:
    void Log(const std::string&) override {}
    void Listing(const std::string&) override {}
    void Error(const std::string&, const qor::tn::CompileError& e) override {
        std::fprintf(stderr, "%s\n", e.message.c_str());
    }
    void Fatal(const std::string& m) override { std::fprintf(stderr, "%s\n", m.c_str()); }
};

// 100 rules; none but the last of each list matches, so every screen runs through them
// all. One in four is a SEARCH over the whole screen.
std::string RuleBaseText() {
    std::string s;
    char buf[256];
    for (int i = 0; i < 20; ++i) {
        std::snprintf(buf, sizeof buf, "APPLID: FIND(1, %d, \"APP%02d\") RETURN(\"APP%02d\");\n",
                      i + 1, i, i);
        s += buf;
    }
    s += "APPLID: RETURN(1, 1, 8);\n";
    for (int i = 0; i < 79; ++i) {
        switch (i % 4) {
        case 0:
            std::snprintf(buf, sizeof buf,
                          "TRANID: SEARCH(0, 0, \"TRAN%03d\") RETURN(&SYSROW, &SYSCOL, 7);\n", i);
            break;
        case 1:
            std::snprintf(buf, sizeof buf,
                          "TRANID: FIND(%d, 2, \"X%d\") AND &SYSKEY = &SYSPF3 RETURN(\"T%d\");\n",
                          i % 24 + 1, i, i);
            break;
        case 2:
            std::snprintf(buf, sizeof buf,
                          "TRANID: SUBSTR(0, 4, &SYSAPPL) = \"Q%03d\" AND &SYSCROW * 80 + "
                          "&SYSCCOL > %d RETURN(&SYSAPPL);\n",
                          i, i);
            break;
        default:
            std::snprintf(buf, sizeof buf,
                          "TRANID: SEARCH(%d, 0, \"PANEL%d\") RETURN(\"P%d\") ONOUTPUT;\n",
                          i % 24 + 1, i, i);
            break;
        }
        s += buf;
    }
    return s;
}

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
