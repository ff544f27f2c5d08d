// What a log call costs when the filter drops it, and the layout of one line.
#include "agent_log.h"
#include "agent_log_control.h"

#include <benchmark/benchmark.h>

namespace {

void FilteredLine(benchmark::State& state) {
    qor::AgentLog().traceLevel = 1;
    qor::AgentLog().areaMask = 0;
    int n = 0;
    for (auto _ : state) {
        LogMsg(LOG_STATE, AREA_SOCKET, "dropped %d %s", n++, "text");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FilteredLine);

void LineLayout(benchmark::State& state) {
    char line[512];
    for (auto _ : state) {
        const size_t n = qor::FormatLogLine(line, sizeof line, 12345.678, "Tue Apr  4 15:52:18",
                                            "alice", 0x1a2b, "Tarnex Collector - Initializing", "");
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(LineLayout);

} // namespace

BENCHMARK_MAIN();
