// Store operations per second with the store's lock taken from one and from two threads
// (the UI thread and the socket-data thread share the store).
#include "agent_data.h"
#include "store_doubles.h"

#include <benchmark/benchmark.h>

#include <memory>

// A filtered-out log line costs its call; nothing is kept.
void LogMsg(int, uint32_t, const char*, ...) {}

namespace {

struct NullHistory : qor::HistoryOutput {
    void WriteEncryptedFile(const std::string&) override {}
    void Close() override {}
};

qor_test::FakeClock g_clock;
NullHistory g_history;
std::unique_ptr<qor::CAgentData> g_store;

void Setup(const benchmark::State& state) {
    if (state.thread_index() != 0)
        return;
    qor::StoreEnvironment env;
    env.Clock = &g_clock;
    env.History = &g_history;
    g_store.reset(new qor::CAgentData(env, qor::StoreSettings{}));
    for (uint32_t pid = 1; pid <= 16; ++pid) {
        g_store->MAPCreateData(pid, 0, qor::ACTIVE, 0.0f, true);
        g_store->SetRoundTripTimes({pid, 0, true}, 20, 100, 1);
    }
}

void Teardown(const benchmark::State& state) {
    if (state.thread_index() == 0)
        g_store.reset();
}

// The socket-data thread's mix: count an event, keep HTTP activity.
void BM_StoreNetworkEvents(benchmark::State& state) {
    uint32_t pid = 1 + uint32_t(state.thread_index()) * 8;
    for (auto _ : state) {
        g_store->CountNetworkTime({pid, 0, true}, 316, 32, 600, 2);
        g_store->AddAndCheckTime(pid, 316, -1, 1000, 80, "bench");
        pid = pid % 16 + 1;
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_StoreNetworkEvents)->Setup(Setup)->Teardown(Teardown)->Threads(1)->Threads(2);

// The UI thread's mix: a transaction begins, gets its texts and times, and is reused.
void BM_StoreTransactionCycle(benchmark::State& state) {
    uint32_t pid = 1 + uint32_t(state.thread_index()) * 8;
    for (auto _ : state) {
        g_store->MAPCreateData(pid, 0, qor::ACTIVE, 0.0f, true);
        g_store->SetTransactionTitle(pid, 0, "Save order", "Order entry", true, "bench", 1);
        g_store->GetDownloadTime({pid, 0, true});
        g_store->SetTransactionState(pid, 0, qor::COMPLETED, true);
        pid = pid % 16 + 1;
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_StoreTransactionCycle)->Setup(Setup)->Teardown(Teardown)->Threads(1)->Threads(2);

} // namespace

BENCHMARK_MAIN();
