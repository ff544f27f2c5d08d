// In-process timing of one message through each hook procedure of QorHook.dll, against an
// empty hook procedure that only calls CallNextHookEx. Run under Wine: wine hook_bench.exe
// [library...]; several libraries (say an older build copied as QorHookOld.dll) take turns
// with the empty hook in every round, so their figures share the machine's load.
#include "shared_memory.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

using namespace qor;

namespace {

LRESULT CALLBACK EmptyHook(int code, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

using HookFn = LRESULT(CALLBACK*)(int, WPARAM, LPARAM);

double Now() {
    static LARGE_INTEGER f;
    if (!f.QuadPart)
        QueryPerformanceFrequency(&f);
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(f.QuadPart);
}

// Nanoseconds per call of one hook procedure with one message (one round).
double Round(HookFn fn, bool sendHook, HWND w, UINT msg, WPARAM wp, int n) {
    MSG m;
    std::memset(&m, 0, sizeof m);
    m.hwnd = w;
    m.message = msg;
    m.wParam = wp;
    CWPSTRUCT c;
    c.hwnd = w;
    c.message = msg;
    c.wParam = wp;
    c.lParam = 0;
    volatile HookFn call = fn;
    const double t0 = Now();
    for (int i = 0; i < n; ++i) {
        if (sendHook)
            call(HC_ACTION, 0, LPARAM(&c));
        else
            call(HC_ACTION, PM_REMOVE, LPARAM(&m));
    }
    return (Now() - t0) * 1e9 / n;
}

// The best of several rounds: the machine's other load only ever adds time.
double PerMessage(HookFn fn, bool sendHook, HWND w, UINT msg, WPARAM wp, int n) {
    double best = 1e30;
    for (int round = 0; round < 7; ++round) {
        const double t = Round(fn, sendHook, w, msg, wp, n / 7 + 1);
        if (t < best)
            best = t;
    }
    return best;
}

// Best of rounds in which the empty hook and the subjects take turns, so that they share
// the machine's load of the moment.
struct Subject {
    HookFn fn;
    bool send;
    WPARAM wp;
    double best;
};
void Interleaved(Subject* s, int count, HWND w, UINT msg, int n) {
    for (int i = 0; i < count; ++i)
        s[i].best = 1e30;
    for (int round = 0; round < 9; ++round)
        for (int i = 0; i < count; ++i) {
            const double t = Round(s[i].fn, s[i].send, w, msg, s[i].wp, n / 9 + 1);
            if (t < s[i].best)
                s[i].best = t;
        }
}

// Posted messages through PostMessage and PeekMessage with the procedure installed as a
// hook of this thread: the cost as the program's own message loop sees it.
HookFn gPumpHook;
LRESULT CALLBACK PumpFront(int code, WPARAM wParam, LPARAM lParam) {
    return gPumpHook(code, wParam, lParam);
}
double PumpPerMessage(HookFn fn, HWND w, UINT msg, WPARAM wp, int n) {
    gPumpHook = fn;
    HHOOK h = SetWindowsHookExA(WH_GETMESSAGE, PumpFront, nullptr, GetCurrentThreadId());
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const double t0 = Now();
        MSG m;
        for (int i = 0; i < n / 5; ++i) {
            PostMessageA(w, msg, wp, 0);
            while (PeekMessageA(&m, nullptr, msg, msg, PM_REMOVE))
                ;
        }
        const double t = (Now() - t0) * 1e9 / (n / 5);
        if (t < best)
            best = t;
    }
    UnhookWindowsHookEx(h);
    return best;
}

volatile LONG gStop;
volatile LONG gNotified;

DWORD WINAPI Reader(void* p) {
    auto* v = static_cast<SharedMemory*>(p);
    HANDLE e = OpenEventA(SYNCHRONIZE, FALSE, kCollectorEventName);
    while (!gStop) {
        WaitForSingleObject(e, 10);
        if (v->NotificationCode != 0) {
            InterlockedIncrement(&gNotified);
            v->NotificationCode = 0;
        }
    }
    return 0;
}

void Fill(MessageDefinition* t, UINT msg) {
    for (int i = 0; i < kMaxDefinitions; ++i)
        t[i] = {msg, uint32_t(50000 + i), 0, 0, 0, 0};
}

struct Library {
    const char* name;  // as loaded
    const char* label; // its file name
    HMODULE module;
    HookFn get, send;
};

// Points the library's import of `from` at `to`; the number of entries changed.
int RouteImport(HMODULE m, void* from, void* to) {
    auto* base = reinterpret_cast<BYTE*>(m);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress)
        return 0;
    int changed = 0;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name;
         ++d) {
        for (auto* t = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); t->u1.Function;
             ++t) {
            if (reinterpret_cast<void*>(t->u1.Function) != from)
                continue;
            DWORD old;
            VirtualProtect(&t->u1.Function, sizeof t->u1.Function, PAGE_READWRITE, &old);
            t->u1.Function = reinterpret_cast<decltype(t->u1.Function)>(to);
            VirtualProtect(&t->u1.Function, sizeof t->u1.Function, old, &old);
            ++changed;
        }
    }
    return changed;
}

// Stands in for the next hook while the library's own work is timed.
LRESULT WINAPI NoNextHook(HHOOK, int, WPARAM, LPARAM) {
    return 0;
}
void* RealCallNextHookEx() {
    return reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("user32.dll"), "CallNextHookEx"));
}

const int kMaxLibraries = 4;

// The empty hook and every library's two procedures with one message, taking turns; the
// results go to empty[2] (get, send) and per[library][2].
void Compare(const Library* libs, int count, HWND w, UINT msg, int n, double* empty,
             double (*per)[2]) {
    Subject s[2 + 2 * kMaxLibraries] = {{EmptyHook, false, 0, 0}, {EmptyHook, true, 0, 0}};
    for (int i = 0; i < count; ++i) {
        s[2 + 2 * i] = {libs[i].get, false, 0, 0};
        s[3 + 2 * i] = {libs[i].send, true, 0, 0};
    }
    Interleaved(s, 2 + 2 * count, w, msg, n);
    empty[0] = s[0].best;
    empty[1] = s[1].best;
    for (int i = 0; i < count; ++i) {
        per[i][0] = s[2 + 2 * i].best;
        per[i][1] = s[3 + 2 * i].best;
    }
}

void PrintRows(const char* what, const Library* libs, int count, const double* empty,
               const double (*per)[2]) {
    std::printf("%-36s %-16s %10.1f %10.1f\n", what, "empty hook", empty[0], empty[1]);
    for (int i = 0; i < count; ++i)
        std::printf("%-36s %-16s %10.1f %10.1f   ratio %.2f / %.2f\n", "", libs[i].label, per[i][0],
                    per[i][1], per[i][0] / empty[0], per[i][1] / empty[1]);
}

// The libraries' own work: CallNextHookEx, a server round trip under Wine that hides
// everything else, answered by a stub in their import tables; every other call is real.
struct OwnWork {
    const char* what;
    double per[kMaxLibraries][2];
};
void MeasureOwnWork(const Library* libs, int count, HWND w, UINT msg, int n, OwnWork* out) {
    void* real = RealCallNextHookEx();
    for (int i = 0; i < count; ++i)
        if (RouteImport(libs[i].module, real, reinterpret_cast<void*>(NoNextHook)) == 0)
            std::fprintf(stderr, "%s: no CallNextHookEx import found\n", libs[i].label);
    Subject s[2 * kMaxLibraries];
    for (int i = 0; i < count; ++i) {
        s[2 * i] = {libs[i].get, false, 0, 0};
        s[2 * i + 1] = {libs[i].send, true, 0, 0};
    }
    Interleaved(s, 2 * count, w, msg, n);
    for (int i = 0; i < count; ++i) {
        out->per[i][0] = s[2 * i].best;
        out->per[i][1] = s[2 * i + 1].best;
        RouteImport(libs[i].module, reinterpret_cast<void*>(NoNextHook), real);
    }
}

} // namespace

int main(int argc, char** argv) {
    HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    kSharedMemoryMappingSize, kSharedMemoryName);
    auto* v =
        static_cast<SharedMemory*>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, kSharedMemoryViewSize));
    HANDLE ev = CreateEventA(nullptr, FALSE, FALSE, kCollectorEventName);
    if (!v || !ev)
        return 1;
    std::memset(v, 0, kSharedMemoryViewSize);
    GetTempPathA(sizeof v->LogDirectory, v->LogDirectory);
    v->LogDirectory[std::strlen(v->LogDirectory) - 1] = 0;
    // Forty records, none of them this program: every record is searched at start.
    for (int i = 0; i < kMaxApplications; ++i) {
        std::snprintf(v->Applications[i].ModuleName, 30, "QNOTHING%02d", i);
        v->Applications[i].AppId = 90;
    }
    v->ApplicationCount = kMaxApplications;

    Library libs[kMaxLibraries];
    int count = 0;
    for (int i = 1; i < argc && count < kMaxLibraries; ++i)
        libs[count++].name = argv[i];
    if (count == 0)
        libs[count++].name = "QorHook.dll";
    for (int i = 0; i < count; ++i) {
        HMODULE lib = LoadLibraryA(libs[i].name);
        if (!lib) {
            std::fprintf(stderr, "cannot load %s\n", libs[i].name);
            return 2;
        }
        libs[i].module = lib;
        const char* slash = std::strrchr(libs[i].name, '\\');
        libs[i].label = slash ? slash + 1 : libs[i].name;
        libs[i].get = reinterpret_cast<HookFn>(
            reinterpret_cast<void*>(GetProcAddress(lib, "GetMessageHookProc")));
        libs[i].send = reinterpret_cast<HookFn>(
            reinterpret_cast<void*>(GetProcAddress(lib, "SendMessageHookProc")));
        if (!libs[i].get || !libs[i].send)
            return 3;
    }
    WNDCLASSA wc;
    std::memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "QorBench";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(WS_EX_WINDOWEDGE, "QorBench", "Bench",
                             WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                             0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    HANDLE reader = CreateThread(nullptr, 0, Reader, v, 0, nullptr);
    const UINT probe = WM_APP + 1;   // named by every row of the monitored record
    const UINT unnamed = WM_APP + 2; // named by no row, in no filter's set
    const UINT refresh = RegisterWindowMessageA(kRefreshMessageName);
    const int n = 14000;

    double idleEmpty[2], idle[kMaxLibraries][2];
    Compare(libs, count, w, probe, n, idleEmpty, idle);
    const int no = 70000; // the own work is short: more messages per round
    OwnWork own[4] = {{"unmonitored process", {}},
                      {"monitored, 40 rows, no match", {}},
                      {"monitored, 40 rows, message unnamed", {}},
                      {"monitored, WM_PAINT (frequency set)", {}}};
    MeasureOwnWork(libs, count, w, probe, no, &own[0]);
    const int np = 5000;
    const double pumpEmpty = PumpPerMessage(EmptyHook, w, probe, 0, np);
    double pumpIdle[kMaxLibraries];
    for (int i = 0; i < count; ++i)
        pumpIdle[i] = PumpPerMessage(libs[i].get, w, probe, 0, np);

    // Now this program is the last record, with all six tables full; the probe message
    // stands in every row but differs in wParam, so each row is looked at.
    ApplicationEntry& r = v->Applications[kMaxApplications - 1];
    std::snprintf(r.ModuleName, 30, "%s", "HOOK_BENCH");
    Fill(r.Start, probe);
    Fill(r.StartRange, probe);
    for (auto& d : r.StartRange)
        d.WParam = 1, d.Style = 60000, d.ExStyle = 60001;
    Fill(r.End, probe);
    Fill(r.EndUpdateTime, probe);
    Fill(r.Update, probe);
    Fill(r.Ignore, probe);
    for (int i = 0; i < kMaxDefinitions; ++i)
        r.Ignore[i].WParam = uint32_t(70000 + i); // looked at, never hit
    MSG m;
    std::memset(&m, 0, sizeof m);
    m.hwnd = w;
    m.message = refresh;
    for (int i = 0; i < count; ++i) {
        libs[i].get(HC_ACTION, PM_REMOVE, LPARAM(&m)); // re-reads the record on the next message
        PerMessage(libs[i].get, false, w, WM_NULL, 0, 1);
    }

    double monEmpty[2], mon[kMaxLibraries][2];
    Compare(libs, count, w, probe, n, monEmpty, mon);
    double unnamedEmpty[2], unnamedMon[kMaxLibraries][2];
    Compare(libs, count, w, unnamed, n, unnamedEmpty, unnamedMon);
    double paintEmpty[2], paint[kMaxLibraries][2];
    Compare(libs, count, w, WM_PAINT, n, paintEmpty, paint);
    MeasureOwnWork(libs, count, w, probe, no, &own[1]);
    MeasureOwnWork(libs, count, w, unnamed, no, &own[2]);
    MeasureOwnWork(libs, count, w, WM_PAINT, no, &own[3]);
    const LONG notifiedBefore = gNotified;
    double pumpMon[kMaxLibraries], pumpFree[kMaxLibraries];
    for (int i = 0; i < count; ++i) {
        pumpMon[i] = PumpPerMessage(libs[i].get, w, probe, 0, np);
        pumpFree[i] = PumpPerMessage(libs[i].get, w, unnamed, 0, np);
    }
    const int nm = 700;
    double hit[kMaxLibraries][2];
    for (int i = 0; i < count; ++i) {
        hit[i][0] = PerMessage(libs[i].get, false, w, probe, 50000, nm);
        hit[i][1] = PerMessage(libs[i].send, true, w, probe, 50001, nm);
    }

    Sleep(50);
    const LONG notified = gNotified - notifiedBefore;
    gStop = 1;
    WaitForSingleObject(reader, INFINITE);
    std::printf("hook procedure called directly: ns per message, best of 9 rounds in which the "
                "subjects take turns, %d messages\n",
                n);
    std::printf("%-36s %-16s %10s %10s\n", "", "", "get hook", "send hook");
    PrintRows("unmonitored process", libs, count, idleEmpty, idle);
    PrintRows("monitored, 40 rows, no match", libs, count, monEmpty, mon);
    PrintRows("monitored, 40 rows, message unnamed", libs, count, unnamedEmpty, unnamedMon);
    PrintRows("monitored, WM_PAINT (frequency set)", libs, count, paintEmpty, paint);
    for (int i = 0; i < count; ++i)
        std::printf("%-36s %-16s %10.1f %10.1f   ratio %.1f / %.1f  (%d messages)\n",
                    i == 0 ? "monitored, matching (notifies)" : "", libs[i].label, hit[i][0],
                    hit[i][1], hit[i][0] / monEmpty[0], hit[i][1] / monEmpty[1], nm);
    std::printf("notifications received while matching: %ld\n", long(notified));
    std::printf("\nthe libraries' own work, CallNextHookEx stubbed in their imports: ns per "
                "message, best of 9 rounds, %d messages\n",
                no);
    for (const OwnWork& o : own)
        for (int i = 0; i < count; ++i)
            std::printf("%-36s %-16s %10.1f %10.1f\n", i == 0 ? o.what : "", libs[i].label,
                        o.per[i][0], o.per[i][1]);
    std::printf("\nposted message through PostMessage + PeekMessage, hook of this thread (ns)\n");
    std::printf("%-36s %-16s %10.1f\n", "empty hook", "", pumpEmpty);
    for (int i = 0; i < count; ++i) {
        std::printf("%-36s %-16s %10.1f   ratio %.2f\n", "unmonitored process", libs[i].label,
                    pumpIdle[i], pumpIdle[i] / pumpEmpty);
        std::printf("%-36s %-16s %10.1f   ratio %.2f\n", "monitored, 40 rows, no match",
                    libs[i].label, pumpMon[i], pumpMon[i] / pumpEmpty);
        std::printf("%-36s %-16s %10.1f   ratio %.2f\n", "monitored, message unnamed",
                    libs[i].label, pumpFree[i], pumpFree[i] / pumpEmpty);
    }
    DestroyWindow(w);
    return 0;
}
