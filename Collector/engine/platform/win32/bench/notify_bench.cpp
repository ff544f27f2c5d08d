// Timing harness under Wine: notification latency and loss through the channel with one
// and two writer processes, beside the same process pair's PostMessage round trip.
// Prints figures; it asserts nothing about time.
#include "bench_channel.h"
#include "every_notification.h"
#include "process_launch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace qor;

void LogMsg(int, uint32_t, const char*, ...) {}

namespace {

LARGE_INTEGER g_freq;

double Micros(long long ticks) {
    return ticks * 1e6 / static_cast<double>(g_freq.QuadPart);
}

struct Timing : EveryNotification {
    std::vector<double> samples;
    void Note(const NotificationCopy& n) override {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        samples.push_back(Micros(now.QuadPart - atoll(n.block.Trans)));
    }
};

std::string Folder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p = path;
    return p.substr(0, p.rfind('\\') + 1);
}

HANDLE Spawn(const std::string& args) {
    return test_process::Launch("\"" + Folder() + "notify_writer_helper.exe\" " + args).process;
}

void Report(const char* what, std::vector<double> v, long expected) {
    std::sort(v.begin(), v.end());
    long lost = expected - static_cast<long>(v.size());
    if (v.empty()) {
        printf("%-44s lost %ld of %ld\n", what, lost, expected);
        return;
    }
    double median = v[v.size() / 2];
    double p99 = v[std::min(v.size() - 1, static_cast<size_t>(v.size() * 0.99))];
    printf("%-44s n=%6zu lost=%ld  median=%9.1f us  p99=%9.1f us  max=%9.1f us\n", what, v.size(),
           lost, median, p99, v.back());
}

struct PingWindow {
    static std::vector<double>* one_way;
    static DWORD peer;
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_APP + 2) {
            peer = static_cast<DWORD>(w);
            return 0;
        }
        if (m == WM_APP) {
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            long long sent = (static_cast<long long>(l) << 32) | static_cast<uint32_t>(w);
            one_way->push_back(Micros(now.QuadPart - sent));
            PostThreadMessageA(peer, WM_APP + 1, 0, 0);
            return 0;
        }
        return DefWindowProcA(h, m, w, l);
    }
};
std::vector<double>* PingWindow::one_way = nullptr;
DWORD PingWindow::peer = 0;

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? atoi(argv[1]) : 10000;
    QueryPerformanceFrequency(&g_freq);
    qtest::BenchChannel channel("QorBench", PingWindow::Proc);
    if (!channel.Open())
        return 1;
    const std::string& tag = channel.tag();
    const std::string names = channel.names();

    printf("Notification channel under Wine, %d notifications per writer, back to back\n", count);
    for (int writers = 1; writers <= 2; ++writers) {
        Timing t;
        std::vector<HANDLE> procs;
        for (int i = 0; i < writers; ++i)
            procs.push_back(Spawn(names + "bench " + std::to_string(count)));
        const size_t want = static_cast<size_t>(count) * writers;
        DWORD idle_since = GetTickCount();
        while (t.samples.size() < want) {
            if (channel.Pump(t))
                idle_since = GetTickCount();
            else if (GetTickCount() - idle_since > 10000)
                break; // nothing more is coming: the rest is lost
            else
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        for (HANDLE p : procs) {
            WaitForSingleObject(p, 30000);
            CloseHandle(p);
        }
        char what[64];
        snprintf(what, sizeof what, "%d writer%s: signal to handler", writers,
                 writers > 1 ? "s" : "");
        Report(what, t.samples, static_cast<long>(want));
    }

    std::vector<double> one_way;
    PingWindow::one_way = &one_way;
    char tmp[MAX_PATH] = {};
    GetTempPathA(sizeof tmp, tmp);
    std::string file = std::string(tmp) + "qor_ping_" + tag + ".txt";
    HANDLE ping =
        Spawn(names + "ping " + std::to_string(count) + " " +
              std::to_string(reinterpret_cast<uintptr_t>(channel.window())) + " \"" + file + "\"");
    while (WaitForSingleObject(ping, 0) == WAIT_TIMEOUT) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
        MsgWaitForMultipleObjects(1, &ping, FALSE, 10, QS_ALLINPUT);
    }
    CloseHandle(ping);
    std::vector<double> rtt;
    if (FILE* f = fopen(file.c_str(), "r")) {
        double v;
        while (fscanf(f, "%lf", &v) == 1)
            rtt.push_back(v);
        fclose(f);
        DeleteFileA(file.c_str());
    }
    Report("baseline: PostMessage one way", one_way, count);
    Report("baseline: PostMessage round trip", rtt, count);
    printf("mailbox: posted=%u dropped=%u\n", channel.mailbox().posted(),
           channel.mailbox().dropped());
    return 0;
}
