// Keystream throughput beside plain byte-wise CRC-32 over the same buffer.
#include "scrambler.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

constexpr size_t kSize = 1 << 20;

void BM_Crc32(benchmark::State& st) {
    std::vector<uint8_t> buf(kSize, 0x5A);
    uint32_t s = 0xFFFFFFFFu;
    for (auto _ : st) {
        s = Crc32Update(buf.data(), buf.size(), s);
        benchmark::DoNotOptimize(s);
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * kSize);
}

void BM_Keystream(benchmark::State& st) {
    std::vector<uint8_t> buf(kSize, 0x5A);
    uint32_t s = 0x12345678u;
    for (auto _ : st) {
        s = EncodeKeystream(buf.data(), buf.size(), s);
        benchmark::DoNotOptimize(buf.data());
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * kSize);
}

// Both over the same buffer in one run, so that the ratio does not depend on the machine.
void BM_KeystreamVsCrc32(benchmark::State& st) {
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> buf(kSize, 0x5A);
    uint32_t s = 1;
    double crcSeconds = 0, keySeconds = 0;
    for (auto _ : st) {
        const auto t0 = Clock::now();
        s = Crc32Update(buf.data(), buf.size(), s);
        const auto t1 = Clock::now();
        s = EncodeKeystream(buf.data(), buf.size(), s);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(s);
        crcSeconds += std::chrono::duration<double>(t1 - t0).count();
        keySeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double mb = double(st.iterations()) * kSize / 1e6;
    st.counters["crc32_MBps"] = mb / crcSeconds;
    st.counters["keystream_MBps"] = mb / keySeconds;
    st.counters["keystream_to_crc32"] = crcSeconds / keySeconds;
}

BENCHMARK(BM_Crc32);
BENCHMARK(BM_Keystream);
BENCHMARK(BM_KeystreamVsCrc32);

} // namespace

BENCHMARK_MAIN();
