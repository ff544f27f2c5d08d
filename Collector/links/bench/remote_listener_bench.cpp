// Timing harness under Wine (not a test): CHECKCOLLECTOR round trips per second and their
// p99 with 1, 4 and 16 controllers, alone and beside one silent client and one transfer
// at 1 byte/s; then a 1 MiB NEW in MB/s with the process's private bytes before and after.
#include "recording_remote_host.h"
#include "remote_controller.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using remote_test::Controller;
using remote_test::Exchange;

constexpr DWORD kRunMs = 3000;

struct Figures {
    double perSecond = 0;
    double p99Ms = 0;
};

Figures RoundTrips(int port, int controllers) {
    std::vector<std::vector<double>> times(static_cast<size_t>(controllers));
    std::vector<std::thread> threads;
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    const DWORD until = GetTickCount() + kRunMs;
    for (int i = 0; i < controllers; ++i)
        threads.emplace_back([&, i] {
            while (static_cast<LONG>(until - GetTickCount()) > 0) {
                LARGE_INTEGER a, b;
                QueryPerformanceCounter(&a);
                if (Exchange(port, "CHECKCOLLECTOR\r\n", 5000) != "#OK\n")
                    std::printf("  wrong reply\n");
                QueryPerformanceCounter(&b);
                times[static_cast<size_t>(i)].push_back(1000.0 * double(b.QuadPart - a.QuadPart) /
                                                        double(f.QuadPart));
            }
        });
    for (std::thread& t : threads)
        t.join();
    std::vector<double> all;
    for (auto& v : times)
        all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    Figures r;
    r.perSecond = double(all.size()) * 1000.0 / kRunMs;
    r.p99Ms = all.empty() ? 0 : all[std::min(all.size() - 1, all.size() * 99 / 100)];
    return r;
}

// One silent client (connected again before the deadline closes it) and one NEW that
// sends a byte a second, for as long as the flag is up.
struct Disturbance {
    std::atomic<bool> on{true};
    std::thread silent, slow;
    explicit Disturbance(int port) {
        silent = std::thread([this, port] {
            while (on) {
                Controller c(port);
                for (int i = 0; i < 40 && on; ++i)
                    Sleep(100);
            }
        });
        slow = std::thread([this, port] {
            Controller c(port);
            c.Send("QOR_BEHV_NEW^5002^");
            c.ReadSome(5000);
            c.Send("SLOW.dat^1000");
            c.ReadSome(5000);
            while (on) {
                c.Send("x");
                for (int i = 0; i < 10 && on; ++i)
                    Sleep(100);
            }
        });
    }
    ~Disturbance() {
        on = false;
        silent.join();
        slow.join();
    }
};

SIZE_T PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX m{};
    m.cb = sizeof m;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof m);
    // Wine leaves the private count at 0; the commit charge stands in for it there.
    return m.PrivateUsage ? m.PrivateUsage : m.PagefileUsage;
}

} // namespace

int main() {
    char tmp[MAX_PATH] = "";
    GetTempPathA(sizeof tmp, tmp);
    const std::string folder = std::string(tmp) + "qor_remote_bench";
    CreateDirectoryA(folder.c_str(), nullptr);
    SetCurrentDirectoryA(folder.c_str());
    CreateDirectoryA("TC", nullptr);
    remote_test::RecordingHost host;
    qor::RemoteListener listener(host);
    listener.Start(nullptr);
    for (int i = 0; i < 100 && Exchange(host.port, "CHECKCOLLECTOR\r\n", 1000) != "#OK\n"; ++i)
        Sleep(50);
    std::printf("controllers  alone: per s   p99 ms | beside silent + 1 B/s: per s   p99 ms\n");
    for (int n : {1, 4, 16}) {
        const Figures alone = RoundTrips(host.port, n);
        Figures beside;
        {
            Disturbance d(host.port);
            Sleep(500);
            beside = RoundTrips(host.port, n);
        }
        std::printf("%11d  %12.0f %8.2f | %27.0f %8.2f\n", n, alone.perSecond, alone.p99Ms,
                    beside.perSecond, beside.p99Ms);
    }
    // The slow transfer's connection is gone: the command thread is free again.
    Sleep(11000);
    const std::string data(1024 * 1024, 'm');
    const SIZE_T before = PrivateBytes();
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    {
        Controller c(host.port);
        c.Send("QOR_BEHV_NEW^5002^");
        c.ReadSome(5000);
        c.Send("BIG.dat^" + std::to_string(data.size()));
        c.ReadSome(5000);
        c.Send(data);
    }
    // Over once the file is in place.
    while (GetFileAttributesA("TC\\BIG.dat") == INVALID_FILE_ATTRIBUTES)
        Sleep(1);
    QueryPerformanceCounter(&b);
    const double s = double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
    const SIZE_T after = PrivateBytes();
    std::printf("1 MiB NEW: %.1f MB/s; private bytes %lu K before, %lu K after (%+ld K)\n",
                1.048576 / s, static_cast<unsigned long>(before / 1024),
                static_cast<unsigned long>(after / 1024),
                static_cast<long>((static_cast<long long>(after) - static_cast<long long>(before)) / 1024));
    listener.Stop();
    return 0;
}
