// Socket records per second through the record handler into a real store, for a
// custom-method application (a request, then its response), with and without a second
// thread that keeps taking the store's lock the way the UI thread's handlers do.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "behavior_manager.h"
#include "sds_document.h"
#include "sds_test_modules.h"

using namespace qor;

namespace {

class SteadyClock : public AgentClock {
public:
    uint32_t Tick() override {
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }
    uint64_t UtcMillis() override { return Tick(); }
};

class QuietDocument : public StoreSdsDocument {
public:
    using StoreSdsDocument::StoreSdsDocument;
    void NotifyOnConnect(uint32_t, uint32_t, int32_t, const char*) override { ++notes; }
    void NotifyOnUrl(uint32_t, uint32_t, int32_t, const char*) override { ++notes; }
    void NotifyOnUpdate(uint32_t, uint32_t, int32_t, uint32_t, const char*) override { ++notes; }
    void NotifyOnComplete(uint32_t) override { ++notes; }
    void NotifyOnReceive(uint32_t, uint32_t) override { ++notes; }
    uint64_t notes = 0;
};

sds::SdsMessageHeader Header(uint32_t flags, int32_t length) {
    sds::SdsMessageHeader h;
    std::memset(&h, 0, sizeof h);
    h.flags = flags;
    h.pid = 100;
    h.tid = 200;
    std::strcpy(h.path, "C:\\Program Files\\Web\\WEBAPP.EXE");
    h.dataLength = length;
    h.remoteAddr = 0x0100000A;
    h.remotePort = 80;
    h.dataPresent = 1;
    return h;
}

void CustomMethodRecords(benchmark::State& state) {
    const bool contended = state.range(0) != 0;
    sdsmodules::NoHost host;
    CBehaviorManager modules(host);
    modules.ParseBehaviorModule("MODULE=WEBAPP.EXE\r\nUSE_CUSTOM_METHOD=1, 600000\r\n"
                                "SDS_UPDATE=0x8006, 1, 0, BOTH\r\n",
                                "bench.dat");
    SteadyClock clock;
    StoreEnvironment env;
    env.Clock = &clock;
    StoreSettings settings;
    CAgentData store(env, settings);
    store.MAPCreateData(100, 0, ACTIVE, 0.0f, true);
    ApplicationEntry apps[kMaxApplications] = {};
    QuietDocument doc(store, apps, 1);
    sdsmodules::NoEcho echo;
    SdsOptions options;
    options.enableResponseTime = 1;
    options.secondProbeSize = 1024;
    options.pingFrequency = 60;
    SdsProbes probes(echo, doc, options, [&] { return clock.Tick(); });
    SdsRecordHandler handler(modules, doc, probes, options, [&] { return clock.Tick(); });

    const char request[] = "GET /orders/list HTTP/1.1\r\nHost: app.example.test\r\n\r\n";
    const char response[] = "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n<html>";
    const sds::SdsMessageHeader send = Header(sds::SEND_DATA, sizeof request - 1);
    const sds::SdsMessageHeader recv = Header(sds::RECV_DATA, sizeof response - 1);

    std::atomic<bool> stop{false};
    std::thread ui;
    if (contended)
        ui = std::thread([&] {
            while (!stop.load(std::memory_order_relaxed)) {
                std::lock_guard<std::recursive_mutex> g(store.Lock());
                benchmark::DoNotOptimize(store.GetClientTime({100, 0, true}));
            }
        });
    for (auto _ : state) {
        benchmark::DoNotOptimize(handler.Handle(send, request, sizeof request - 1));
        benchmark::DoNotOptimize(handler.Handle(recv, response, sizeof response - 1));
    }
    stop = true;
    if (ui.joinable())
        ui.join();
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["notes"] = static_cast<double>(doc.notes);
}

BENCHMARK(CustomMethodRecords)->Arg(0)->Arg(1)->ArgName("contended")->UseRealTime();

} // namespace

BENCHMARK_MAIN();
