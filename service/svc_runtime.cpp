// The service's run time: start-up, the watch loop over the Collector, the message thread
// that learns the Collector's window and the service thread that runs the dispatcher and
// closes the Collector at the end.
#include "svc_process.h"

#include "collector_launch.h"
#include "nt_service.h"
#include "service_handle.h"
#include "svc_log.h"
#include "svc_texts.h"
#include "thread.h"

#include <psapi.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using qsvc::SvcLogMessage;

ServiceProcess& Process() {
    static ServiceProcess p;
    return p;
}

namespace {

constexpr DWORD kPassMs = 5000;
constexpr DWORD kDispatcherDelayMs = 8000;
constexpr DWORD kStartWaitMs = 15000;
constexpr DWORD kReplyWaitMs = 2000;
constexpr DWORD kConfigBufferSize = 816;

class LaunchLock {
public:
    LaunchLock() { EnterCriticalSection(&Process().launch_lock); }
    ~LaunchLock() { LeaveCriticalSection(&Process().launch_lock); }
    LaunchLock(const LaunchLock&) = delete;
    LaunchLock& operator=(const LaunchLock&) = delete;
};

std::string CollectorPath() {
    return Process().folder + qsvc::kCollectorProgram;
}

// Waits `ms` or until the service has stopped; false once it has.
bool WaitUnlessStopped(DWORD ms) {
    WaitForSingleObject(Process().stop_event.get(), ms);
    return Process().running;
}

uint64_t Whole(const FILETIME& t) {
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// Reads the Collector's times into `clock`; `which` names the read in the failure line.
bool ReadProcessTimes(HANDLE process, qsvc::ProcessClock* clock, const char* which) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        SvcLogMessage("Cannot Get %s Process Times. rc=%i", which, static_cast<int>(GetLastError()));
        return false;
    }
    const struct {
        const FILETIME* t;
        const char* label;
    } times[] = {{&created, "Created:"}, {&exited, "Exited: "}, {&kernel, "Kernal: "},
                 {&user, "User:   "}};
    for (const auto& t : times) {
        SYSTEMTIME st;
        if (!FileTimeToSystemTime(t.t, &st))
            SvcLogMessage("%s rc=%i", t.label, static_cast<int>(GetLastError()));
    }
    clock->created = Whole(created);
    clock->exited = Whole(exited);
    return true;
}

DWORD WindowProcess(HWND h) {
    DWORD pid = 0;
    if (h)
        GetWindowThreadProcessId(h, &pid);
    return pid;
}

struct FindCtx {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindCollectorProc(HWND h, LPARAM lp) {
    auto* c = reinterpret_cast<FindCtx*>(lp);
    if (WindowProcess(h) != c->pid)
        return TRUE;
    char title[64] = {};
    GetWindowTextA(h, title, sizeof title);
    if (std::strcmp(title, qsvc::kCollectorCaption) != 0)
        return TRUE;
    c->found = h;
    return FALSE;
}

// The top-level window titled "Tarnex Collector" of process `pid` only: another program's
// window of that title is no business of the service.
HWND FindCollectorWindow(DWORD pid) {
    FindCtx c{pid, nullptr};
    if (pid)
        EnumWindows(FindCollectorProc, reinterpret_cast<LPARAM>(&c));
    return c.found;
}

void ForgetCollector() {
    ServiceProcess& p = Process();
    p.launched = false;
    p.broadcast_done = false;
    p.window_by_title = nullptr;
    p.window_by_reply = nullptr;
}

void Broadcast() {
    ServiceProcess& p = Process();
    if (PostMessageA(HWND_BROADCAST, p.wm_svc, p.message_thread_id, 0))
        SvcLogMessage("Broadcasting Collector_SVC");
    else
        SvcLogMessage("Broadcasting failed. rc=%i", static_cast<int>(GetLastError()));
}

// Takes `process` (open, with its id) as the Collector to watch, closing the previous one.
void Watch(HANDLE process, DWORD pid) {
    ServiceProcess& p = Process();
    p.collector.reset(process);
    p.collector_pid = pid;
    p.launch_tick = GetTickCount();
    p.at_launch = {};
    if (!ReadProcessTimes(process, &p.at_launch, "1st"))
        p.at_launch = {};
    p.now = p.at_launch;
}

bool lauchCollector() {
    ServiceProcess& p = Process();
    LaunchLock hold;
    // Once the service has stopped no new Collector starts; the first launch still runs
    // when no service control manager started the program (the dispatcher returned at once).
    if (!p.running && p.start_counter > 0)
        return false;
    SvcLogMessage("begin to launch in lauchCollector()");
    const std::string program = CollectorPath();
    std::string cmd = qsvc::CollectorCommandLine(program, p.parameters, p.configured);
    if (GetFileAttributesA(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
        SvcLogMessage("Cannot find %s", program.c_str());
        return false;
    }
    ++p.start_counter;
    SvcLogMessage("Start #%i: %s cmd=%s", p.start_counter, program.c_str(), cmd.c_str());
    SvcLogMessage("Before CreateProcess in lauchCollector()");
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back('\0');
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                        nullptr, p.folder.c_str(), &si, &pi)) {
        SvcLogMessage("Cannot start %s.", program.c_str());
        SvcLogMessage("rc=%i cmd=%s dir=%s", static_cast<int>(GetLastError()), cmd.c_str(),
                      p.folder.c_str());
        return false;
    }
    CloseHandle(pi.hThread);
    SvcLogMessage("After CreateProcess in lauchCollector()");
    Watch(pi.hProcess, pi.dwProcessId);
    SvcLogMessage("After GetProcessTimes in lauchCollector()");
    p.launched = true;
    p.window_by_title = nullptr;
    p.window_by_reply = nullptr;
    return true;
}

// One watch pass; true when the Collector has ended.
bool monitor() {
    ServiceProcess& p = Process();
    int state = p.collectorstate;
    qsvc::PassStep step = qsvc::WatchPass(state);
    if (step.log)
        SvcLogMessage("%s", step.log);
    if (step.forget)
        ForgetCollector();
    if (step.next != state)
        p.collectorstate.compare_exchange_strong(state, step.next); // a notice may have come
    if (!step.check || !p.collector)
        return false;
    qsvc::ProcessClock now;
    if (ReadProcessTimes(p.collector.get(), &now, "nth"))
        p.now = now;
    bool signalled = WaitForSingleObject(p.collector.get(), 0) == WAIT_OBJECT_0;
    if (qsvc::CollectorEnded(p.at_launch, p.now, signalled)) {
        SvcLogMessage("Collector stop detected.");
        ForgetCollector();
        p.collectorstate = qsvc::kUnwatched;
        return true;
    }
    if (!p.broadcast_done) {
        Broadcast();
        p.broadcast_done = true;
    }
    if (!p.window_by_title) {
        if (!WaitUnlessStopped(kPassMs))
            return false;
        HWND h = FindCollectorWindow(p.collector_pid);
        if (h) {
            p.window_by_title = h;
            SvcLogMessage("Collector hwnd saved");
        } else {
            SvcLogMessage("Cannot get Collector hwnd. rc=%i", static_cast<int>(GetLastError()));
        }
    }
    return false;
}

bool SameFile(const std::string& a, const char* b) {
    char fa[MAX_PATH] = {}, fb[MAX_PATH] = {};
    if (!GetFullPathNameA(a.c_str(), sizeof fa, fa, nullptr) ||
        !GetFullPathNameA(b, sizeof fb, fb, nullptr))
        return false;
    return lstrcmpiA(fa, fb) == 0;
}

// A Collector that restarted itself runs on, no longer our child: when a window answers
// the broadcast from a process that runs our Collector program, watch that process
// instead of starting a second Collector, which its single-instance check would refuse.
bool AdoptRestartedCollector() {
    ServiceProcess& p = Process();
    {
        std::lock_guard<std::mutex> hold(p.other_lock);
        p.other_replies.clear();
    }
    ResetEvent(p.reply_event.get());
    Broadcast();
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD spent = GetTickCount() - start;
        if (spent >= kReplyWaitMs ||
            WaitForSingleObject(p.reply_event.get(), kReplyWaitMs - spent) != WAIT_OBJECT_0)
            return false;
        std::vector<HWND> replies;
        {
            std::lock_guard<std::mutex> hold(p.other_lock);
            replies.swap(p.other_replies);
        }
        for (HWND h : replies) {
            DWORD pid = WindowProcess(h);
            if (!pid)
                continue;
            HANDLE process =
                OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
            if (!process)
                continue;
            char image[MAX_PATH] = {};
            if (!GetModuleFileNameExA(process, nullptr, image, sizeof image) ||
                !SameFile(CollectorPath(), image)) {
                SvcLogMessage("Not adopting process %u: it runs %s", static_cast<unsigned>(pid),
                              image);
                CloseHandle(process);
                continue;
            }
            LaunchLock hold;
            if (!p.running) {
                CloseHandle(process);
                return false;
            }
            Watch(process, pid);
            p.launched = true;
            p.broadcast_done = true;
            p.window_by_reply = h;
            p.window_by_title = nullptr;
            p.collectorstate = qsvc::kStarted;
            SvcLogMessage("Adopted the restarted Collector, process %u", static_cast<unsigned>(pid));
            return true;
        }
    }
}

// At the end of the service: WM_CLOSE (51, 51) to the windows of the Collector process
// that the service watches; without notices no window was learnt, so look for it now.
void CloseCollector() {
    ServiceProcess& p = Process();
    LaunchLock hold;
    p.running = false;
    SetEvent(p.stop_event.get());
    bool alive = p.collector && WaitForSingleObject(p.collector.get(), 0) == WAIT_TIMEOUT;
    if (!alive) {
        SvcLogMessage("Cannot post close to Collector. rc1=%i rc2=%i", 0, 0);
        return;
    }
    const DWORD pid = p.collector_pid;
    HWND by_title = p.window_by_title;
    if (WindowProcess(by_title) != pid)
        by_title = FindCollectorWindow(pid);
    HWND by_reply = p.window_by_reply;
    if (WindowProcess(by_reply) != pid)
        by_reply = nullptr;
    DWORD rc1 = 0, rc2 = 0;
    bool first = false, second = false;
    if (by_title) {
        first = PostMessageA(by_title, WM_CLOSE, qsvc::kCloseMark, qsvc::kCloseMark) != FALSE;
        if (!first)
            rc1 = GetLastError();
    }
    if (by_reply) {
        second = PostMessageA(by_reply, WM_CLOSE, qsvc::kCloseMark, qsvc::kCloseMark) != FALSE;
        if (!second)
            rc2 = GetLastError();
    }
    if (first || second)
        SvcLogMessage("Closing the Collector %s %s", first ? "1" : "", second ? "2" : "");
    else
        SvcLogMessage("Cannot post close to Collector. rc1=%i rc2=%i", int(rc1), int(rc2));
}

DWORD message_thread(void* ready) {
    ServiceProcess& p = Process();
    SvcLogMessage("Starting message_thread for %s", qsvc::kServiceName);
    MSG msg;
    PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE); // the queue exists from now
    p.message_thread_id = GetCurrentThreadId();
    SetEvent(static_cast<HANDLE>(ready));
    while (p.running) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == -1 || got == 0) {
            if (got == -1)
                SvcLogMessage("GetMessage error. rc=%i", static_cast<int>(GetLastError()));
            if (got == 0)
                break;
            continue;
        }
        if (p.wm_svc2 && msg.message == p.wm_svc2) {
            HWND h = reinterpret_cast<HWND>(msg.wParam);
            DWORD pid = WindowProcess(h);
            if (pid && pid == p.collector_pid) {
                SvcLogMessage("USER message 2 received.");
                p.window_by_reply = h;
            } else {
                SvcLogMessage("Reply from window %p of process %u, not the Collector's",
                              static_cast<void*>(h), static_cast<unsigned>(pid));
                std::lock_guard<std::mutex> hold(p.other_lock);
                if (p.other_replies.size() < ServiceProcess::kMaxOtherReplies)
                    p.other_replies.push_back(h);
            }
            SetEvent(p.reply_event.get());
        } else if (msg.message == WM_ENDSESSION && msg.wParam) {
            if (msg.lParam & static_cast<LPARAM>(0x80000000u))
                SvcLogMessage("Logoff detected");
            else if (msg.lParam == 0)
                SvcLogMessage("Shutdown (Win200) detected");
        }
    }
    SvcLogMessage("message_thread ended.");
    return 0;
}

DWORD service_thread(void*) {
    ServiceProcess& p = Process();
    // The dispatcher waits, so that the start of the service settles first.
    WaitForSingleObject(p.stop_event.get(), kDispatcherDelayMs);
    SvcLogMessage("Starting service_thread for %s", qsvc::kServiceName);
    CNTService::instance()->StartService();
    CloseCollector();
    // The message thread waits in GetMessage: wake it so that it sees the end.
    PostThreadMessageA(p.message_thread_id, WM_NULL, 0, 0);
    SvcLogMessage("service_thread ended.");
    return 0;
}

void GetServiceConfig(const std::string& module) {
    ServiceProcess& p = Process();
    p.configured.clear();
    qfw::ServiceHandle scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!scm) {
        SvcLogMessage("Cfg: Cannot OpenSCManager rc=%i", static_cast<int>(GetLastError()));
        return;
    }
    qfw::ServiceHandle svc(OpenServiceA(scm.get(), qsvc::kServiceName, SERVICE_QUERY_CONFIG));
    if (!svc) {
        SvcLogMessage("Cfg: Cannot service rc=%i", static_cast<int>(GetLastError()));
        return;
    }
    alignas(8) unsigned char buffer[kConfigBufferSize];
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer);
    DWORD needed = 0;
    if (!QueryServiceConfigA(svc.get(), config, sizeof buffer, &needed)) {
        SvcLogMessage("Cfg: Cannot get status. rc=%i", static_cast<int>(GetLastError()));
        return;
    }
    qsvc::ConfiguredParameters c =
        qsvc::SplitBinaryPath(config->lpBinaryPathName ? config->lpBinaryPathName : "", module);
    if (!c.quotes_matched)
        SvcLogMessage("Non matching qoutes in filename");
    p.configured = c.parameters;
}

} // namespace

int RunAsService(int argc, char** argv) {
    ServiceProcess& p = Process();
    InitializeCriticalSection(&p.launch_lock);
    auto service = std::make_unique<CNTService>(qsvc::kServiceName);
    SvcLogMessage("QorSvc version %i starting", qsvc::kVersion);
    SvcLogMessage("%i argument(s): %s %s", argc, argc > 0 ? argv[0] : "", argc > 1 ? argv[1] : "");

    // The program folder is the running program's, never a word of a command line.
    const std::string module = ProgramPath();
    p.folder = qsvc::FolderOf(module);
    GetServiceConfig(module);
    SvcLogMessage("cmd-parm: %s", p.configured.c_str());
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof current, current);
    SvcLogMessage("Setting default dir from %s to %s", current, p.folder.c_str());
    if (!SetCurrentDirectoryA(p.folder.c_str()))
        SvcLogMessage("SetCurrentDirectory error rc=%i", static_cast<int>(GetLastError()));
    qsvc::Log().Open(p.folder);

    p.wm_svc = RegisterWindowMessageA("WM_ZYT_COLLECTOR_SVC");
    p.wm_svc2 = RegisterWindowMessageA("WM_ZYT_COLLECTOR_SVC2");
    if (!p.wm_svc || !p.wm_svc2)
        SvcLogMessage("Cannot register messages rc=%i", static_cast<int>(GetLastError()));
    char desktop[256] = {};
    DWORD len = 0;
    if (GetUserObjectInformationA(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, desktop,
                                  sizeof desktop - 1, &len))
        SvcLogMessage("Initial desktop is %s", desktop);
    else
        SvcLogMessage("Cannot get obj info rc=%i", static_cast<int>(GetLastError()));

    p.parameters.clear();
    p.start_event.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    p.stop_event.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    p.reply_event.reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    p.running = true;
    qfw::UniqueHandle ready(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    qfw::StartedThread messages = qfw::StartThread(message_thread, ready.get());
    if (messages)
        WaitForSingleObject(ready.get(), kStartWaitMs);
    qfw::StartedThread dispatcher = qfw::StartThread(service_thread, nullptr);

    if (p.start_event) {
        switch (WaitForSingleObject(p.start_event.get(), kStartWaitMs)) {
        case WAIT_OBJECT_0: break;
        case WAIT_ABANDONED: SvcLogMessage("Event abandoned"); break;
        case WAIT_TIMEOUT: SvcLogMessage("Event timeout"); break;
        default: SvcLogMessage("Event error rc=%i", static_cast<int>(GetLastError())); break;
        }
    } else {
        SvcLogMessage("Cannot create Event. rc=%i", static_cast<int>(GetLastError()));
    }

    if (!lauchCollector()) {
        SvcLogMessage("QorSvc ended. Could not launch the Collector");
        return 1;
    }
    SvcLogMessage("Monitoring...");
    qsvc::RelaunchPacer pacer;
    while (p.running) {
        if (monitor() && p.running && !AdoptRestartedCollector()) {
            uint32_t run_ms = GetTickCount() - p.launch_tick;
            if (uint32_t delay = pacer.DelayAfterEnd(run_ms)) {
                SvcLogMessage("The Collector ended %u ms after its start: next start in %u s",
                              static_cast<unsigned>(run_ms), static_cast<unsigned>(delay / 1000));
                if (!WaitUnlessStopped(delay))
                    break;
            }
            SvcLogMessage("enter monitor() before launchColletor()");
            if (!lauchCollector()) {
                SvcLogMessage("lauchColletor failed for monitor()=1");
                break;
            }
        }
        WaitUnlessStopped(kPassMs);
    }
    // After a failed launch the process ends while the service still runs, as the
    // Collector it cannot start would leave nothing to watch.
    if (!p.running) {
        if (dispatcher)
            WaitForSingleObject(dispatcher.handle.get(), INFINITE);
        if (messages)
            WaitForSingleObject(messages.handle.get(), kPassMs);
    }
    SvcLogMessage("QorSvc ended");
    return 0;
}
