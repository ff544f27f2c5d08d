// Timing harness under Wine: socket records per second that PipeThread handles for a
// custom-method program (a GET request, then its response), fed by the provider stand-in
// through the real manager and client library into a real store. The records'
// notifications go through a real channel to a UI thread whose handlers take the store's
// lock; beside it the same records with no channel, and with a second thread that keeps
// the store's lock busy as well. Prints figures; asserts nothing.
//
//   sds_pipe_bench.exe [PAIRS]
#include "behavior_manager.h"
#include "bench_channel.h"
#include "collector_sds.h"
#include "every_notification.h"
#include "sds_session.h"
#include "sds_test_modules.h"
#include "sds_test_support.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

using namespace qor;

// The Collector's log at its default level writes none of the per-record lines.
void LogMsg(int, uint32_t, const char*, ...) {}

namespace {

constexpr uint32_t kPid = 100;
const char kModule[] = "MODULE=BENCHWEB.EXE\r\nUSE_PID_ONLY=YES\r\n"
                       "USE_CUSTOM_METHOD=1, 600000\r\nSDS_UPDATE=0x8006, 1, 0, BOTH\r\n";

double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(f.QuadPart);
}

class TickClock : public AgentClock {
public:
    uint32_t Tick() override { return GetTickCount(); }
    uint64_t UtcMillis() override { return GetTickCount(); }
};

// Every request and every response passes the store's HTTP count once.
class CountingDocument : public ChannelSdsDocument {
public:
    using ChannelSdsDocument::ChannelSdsDocument;
    bool AddAndCheckTime(uint32_t pid, int32_t bytes, int32_t requests, uint32_t timeout, int port,
                         const char* label) override {
        const bool r =
            ChannelSdsDocument::AddAndCheckTime(pid, bytes, requests, timeout, port, label);
        const double now = Now();
        if (handled.load() == 0)
            first = now;
        last = now;
        ++handled;
        return r;
    }
    std::atomic<int> handled{0};
    double first = 0, last = 0;
};

// The UI thread's side: each notification's handler works on the store under its lock.
struct StoreHandlers : EveryNotification {
    explicit StoreHandlers(CAgentData& s) : store(s) {}
    CAgentData& store;
    int notes = 0;
    void Note(const NotificationCopy&) override {
        std::lock_guard<std::recursive_mutex> g(store.Lock());
        store.CalculateHttpDownloadTime({kPid, 0, true});
        ++notes;
    }
};

struct Run {
    const char* what;
    bool channel;
    bool lockHog;
};

} // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 20000;
    sdstest::ManagerProcess manager;
    if (!manager.Start()) {
        std::printf("the manager did not start\n");
        return 1;
    }
    qtest::BenchChannel ui("QorSdsBench", DefWindowProcA);
    if (!ui.Open())
        return 1;
    const std::string& tag = ui.tag();

    sdsmodules::NoHost host;
    CBehaviorManager modules(host);
    TickClock clock;
    StoreEnvironment env;
    env.Clock = &clock;
    StoreSettings settings;
    CAgentData store(env, settings);
    store.MAPCreateData(kPid, 0, ACTIVE, 0.0f, true);

    const std::string script = sdstest::BinFolder() + "sds_pipe_bench_" + tag + ".txt";
    {
        std::ofstream s(script);
        s << "pid " << kPid << "\npath C:\\apps\\BENCHWEB.EXE\nserver 10.0.0.1 80\nhttp " << pairs
          << "\n";
    }
    std::printf("PipeThread under Wine: %d request/response pairs of a custom-method program\n",
                pairs);
    const Run runs[] = {
        {"no channel (notifications dropped)", false, false},
        {"channel + UI handlers under the store lock", true, false},
        {"channel + UI handlers + store lock held in a loop", true, true},
    };
    for (const Run& r : runs) {
        CollectorSdsChannel channel(*SharedView());
        CountingDocument doc(store, SharedView()->Applications, 1, &channel);
        if (r.channel)
            channel.AttachChannel(ui.event());
        sdsmodules::NoEcho echo;
        SdsOptions o;
        o.enableResponseTime = 1;
        o.secondProbeSize = 600;
        o.pingFrequency = 120;
        CSdsSession session(modules, doc, echo, o);
        if (!session.OpenSdsSession()) {
            std::printf("no session\n");
            return 1;
        }
        modules.SetSdsRegistrar(&session);
        modules.ResetModuleTable();
        modules.ParseBehaviorModule(kModule, "bench.dat");
        if (!session.ConnectSds()) {
            std::printf("no pipe\n");
            return 1;
        }
        session.StartPipeThread();

        std::atomic<bool> stop{false};
        std::thread hog;
        if (r.lockHog)
            hog = std::thread([&] {
                while (!stop.load(std::memory_order_relaxed)) {
                    std::lock_guard<std::recursive_mutex> g(store.Lock());
                    store.GetClientTime({kPid, 0, true});
                }
            });
        StoreHandlers handlers(store);
        sdstest::Child feeder;
        feeder.Start("\"" + sdstest::BinFolder() + "lsp_standin.exe\" \"" + script + "\"",
                     script + ".out");
        const int want = 2 * pairs;
        DWORD idle_since = GetTickCount();
        int seen = 0;
        while (doc.handled.load() < want) {
            ui.Pump(handlers);
            if (doc.handled.load() != seen) {
                seen = doc.handled.load();
                idle_since = GetTickCount();
            } else if (GetTickCount() - idle_since > 15000) {
                break; // nothing more is coming
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        }
        stop = true;
        if (hog.joinable())
            hog.join();
        feeder.WaitExit(30000);
        session.CloseSdsSession();
        modules.SetSdsRegistrar(nullptr);
        const int handled = doc.handled.load();
        const double seconds = doc.last - doc.first;
        std::printf("%-50s %9.0f records/s  handled=%d lost=%d  UI notes=%d\n", r.what,
                    seconds > 0 ? (handled - 1) / seconds : 0.0, handled, want - handled,
                    handlers.notes);
    }
    DeleteFileA(script.c_str());
    DeleteFileA((script + ".out").c_str());
    return 0;
}
