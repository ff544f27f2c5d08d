// Socket event records per second and median latency from the provider stand-in's write to
// a client's SDSGet, with 1, 4 and 16 clients, beside a raw anonymous pipe; and the other
// clients' rate while one client stops reading, and what the reading clients received. Prints
// a table; asserts nothing.
//
//   sds_bench.exe [RECORDS]
#include "sds_protocol.h"
#include "sds_test_support.h"
#include "sds_win32.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace sds;
using namespace sdstest;

namespace {

constexpr int kDataSize = 64;

struct Figures {
    double rate;     // records per second, mean over the reading clients
    double medianUs; // median latency, mean over the reading clients
    int received;    // records, summed
};

double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return 1e6 * double(c.QuadPart) / double(f.QuadPart);
}

Figures RawPipe(int records, int gapUs) {
    HANDLE r = nullptr, w = nullptr;
    CreatePipe(&r, &w, nullptr, kDeliveryPipeSize);
    std::vector<double> latencies;
    double first = 0, last = 0;
    std::thread reader([&] {
        std::vector<char> buf(kRecordHeaderSize + kDataSize);
        for (int i = 0; i < records; ++i) {
            DWORD err;
            if (ReadFull(r, buf.data(), kRecordHeaderSize, err) != kRecordHeaderSize)
                break;
            const auto* h = reinterpret_cast<SdsMessageHeader*>(buf.data());
            ReadFull(r, buf.data() + kRecordHeaderSize, h->dataLength, err);
            LARGE_INTEGER f, now, sent;
            QueryPerformanceFrequency(&f);
            QueryPerformanceCounter(&now);
            std::memcpy(&sent.QuadPart, buf.data() + kRecordHeaderSize, 8);
            latencies.push_back(1e6 * double(now.QuadPart - sent.QuadPart) / double(f.QuadPart));
            const double us = 1e6 * double(now.QuadPart) / double(f.QuadPart);
            if (i == 0)
                first = us;
            last = us;
        }
    });
    std::vector<char> rec(kRecordHeaderSize + kDataSize, 't');
    auto* h = reinterpret_cast<SdsMessageHeader*>(rec.data());
    std::memset(h, 0, sizeof *h);
    h->flags = SEND_DATA;
    h->sessionKind = 1;
    h->dataLength = kDataSize;
    h->dataPresent = 1;
    double next = Now();
    for (int i = 0; i < records; ++i) {
        while (gapUs > 0 && Now() < next) {
        }
        next = Now() + gapUs;
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        std::memcpy(rec.data() + kRecordHeaderSize, &now.QuadPart, 8);
        DWORD put;
        WriteFile(w, rec.data(), static_cast<DWORD>(rec.size()), &put, nullptr);
    }
    reader.join();
    CloseHandle(r);
    CloseHandle(w);
    std::sort(latencies.begin(), latencies.end());
    const int n = static_cast<int>(latencies.size());
    return {n > 1 ? (n - 1) * 1e6 / (last - first) : 0, n ? latencies[n / 2] : 0, n};
}

Figures ThroughManager(int clients, int stalled, int records, int gapUs) {
    ManagerProcess manager;
    if (!manager.Start()) {
        std::fprintf(stderr, "manager did not start\n");
        std::exit(1);
    }
    std::vector<std::unique_ptr<ClientProcess>> stallers, readers;
    for (int i = 0; i < stalled; ++i) {
        stallers.push_back(std::make_unique<ClientProcess>());
        stallers.back()->Start("MONITORED", SEND_DATA, 0, 1, "stall");
        stallers.back()->WaitReady();
    }
    for (int i = 0; i < clients; ++i) {
        readers.push_back(std::make_unique<ClientProcess>());
        readers.back()->Start("MONITORED", SEND_DATA | APP_END, 0, records + 1, "bench");
    }
    for (auto& c : readers)
        if (!c->WaitReady()) {
            std::fprintf(stderr, "client did not come up\n");
            std::exit(1);
        }
    char timed[64];
    std::snprintf(timed, sizeof timed, "timed %d %d %d", records, kDataSize, gapUs);
    RunStandin({"path C:\\APPS\\MONITORED.EXE", timed, "end"});
    Figures f{0, 0, 0};
    int counted = 0;
    for (auto& c : readers) {
        c->WaitExit(180000);
        for (const std::string& line : c->Lines()) {
            int count = 0;
            double first = 0, last = 0, median = 0;
            if (std::sscanf(line.c_str(), "count %d first_us %lf last_us %lf median_us %lf", &count,
                            &first, &last, &median) == 4) {
                f.received += count;
                if (count > 1 && last > first) {
                    f.rate += (count - 1) * 1e6 / (last - first);
                    f.medianUs += median;
                    ++counted;
                }
            }
        }
    }
    if (counted) {
        f.rate /= counted;
        f.medianUs /= counted;
    }
    for (auto& s : stallers)
        s->LetGo();
    return f;
}

} // namespace

int main(int argc, char** argv) {
    const int records = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int paced = 2000, gapUs = 500;
    std::printf("records per run %d (header 300 + %d data bytes); latency runs: %d records, one "
                "every %d us\n\n",
                records, kDataSize, paced, gapUs);
    std::printf("%-28s %14s %12s %16s %10s %8s\n", "path", "records/s", "of raw",
                "median lat. us", "received", "lost");
    std::printf("%-28s %14s %12s %16s %10s %8s\n", "", "(per client)", "", "(paced run)",
                "(all)", "(all)");
    const Figures raw = RawPipe(records, 0);
    const Figures rawLat = RawPipe(paced, gapUs);
    std::printf("%-28s %14.0f %11.0f%% %16.1f %10d %8d\n", "raw anonymous pipe", raw.rate, 100.0,
                rawLat.medianUs, raw.received, records - raw.received);
    Figures four{};
    for (int clients : {1, 4, 16}) {
        const Figures f = ThroughManager(clients, 0, records, 0);
        const Figures lat = ThroughManager(clients, 0, paced, gapUs);
        if (clients == 4)
            four = f;
        char label[64];
        std::snprintf(label, sizeof label, "manager, %d client%s", clients, clients > 1 ? "s" : "");
        std::printf("%-28s %14.0f %11.0f%% %16.1f %10d %8d\n", label, f.rate,
                    100.0 * f.rate / raw.rate, lat.medianUs, f.received,
                    clients * records - f.received);
        std::fflush(stdout);
    }
    // The machine is shared: the stalled comparison alternates three runs of each and
    // takes the medians.
    std::vector<double> free4, stalled4;
    for (int i = 0; i < 3; ++i) {
        free4.push_back(ThroughManager(4, 0, records, 0).rate);
        stalled4.push_back(ThroughManager(4, 1, records, 0).rate);
    }
    std::sort(free4.begin(), free4.end());
    std::sort(stalled4.begin(), stalled4.end());
    four.rate = free4[1];
    Figures stall = ThroughManager(4, 1, records, 0);
    stall.rate = stalled4[1];
    const Figures stallLat = ThroughManager(4, 1, paced, gapUs);
    std::printf("%-28s %14.0f %11.0f%% %16.1f %10d %8d\n", "manager, 4 + 1 stalled", stall.rate,
                100.0 * stall.rate / raw.rate, stallLat.medianUs, stall.received,
                4 * records - stall.received);
    std::printf("\n4 clients, median of 3: %.0f records/s alone, %.0f beside a stalled one; "
                "the stalled client costs the other four %.1f%% of their rate\n",
                four.rate, stall.rate, 100.0 * (four.rate - stall.rate) / four.rate);
    return 0;
}
