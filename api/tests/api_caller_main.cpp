// A program that uses ZytApi.dll the way an instrumented application does: it loads the
// library beside itself and calls the exports by ordinal.
// Commands on stdin:
//   "call ordinal pid tid transaction module"  (hex texts, "-" for null) -> "R result"
//   "burst threads count"  each thread calls ZytApiStart count times with its own texts
//                           -> one "B thread index result" line per call, then "BURST"
//   "quit"
#include "line_io.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace qor::apitest;

namespace {

using ApiCall = int32_t(__cdecl*)(int32_t, int32_t, const char*, const char*);

HMODULE gLib;
CRITICAL_SECTION gOut;

void Say(const std::string& line) {
    EnterCriticalSection(&gOut);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    LeaveCriticalSection(&gOut);
}

ApiCall ByOrdinal(int ordinal) {
    return reinterpret_cast<ApiCall>(reinterpret_cast<void*>(
        GetProcAddress(gLib, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)))));
}

struct Burst {
    int thread;
    int count;
};

DWORD WINAPI BurstMain(void* p) {
    const Burst* b = static_cast<Burst*>(p);
    ApiCall start = ByOrdinal(2);
    char trans[64], module[16];
    for (int i = 0; i < b->count; ++i) {
        std::snprintf(trans, sizeof trans, "T%d-%d", b->thread, i);
        std::snprintf(module, sizeof module, "M%d.EXE", b->thread);
        const int32_t rc = start(1000 + b->thread, i, trans, module);
        char line[64];
        std::snprintf(line, sizeof line, "B %d %d %d", b->thread, i, int(rc));
        Say(line);
    }
    return 0;
}

} // namespace

int main() {
    InitializeCriticalSection(&gOut);
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    char* slash = std::strrchr(path, '\\');
    if (slash)
        slash[1] = 0;
    gLib = LoadLibraryA((std::string(path) + "ZytApi.dll").c_str());
    if (!gLib) {
        Say("E load");
        return 2;
    }
    Say("READY");
    std::string line;
    while (ReadLine(&line)) {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (verb == "call") {
            int ordinal = 0;
            int32_t pid = 0, tid = 0;
            std::string th, mh, trans, module;
            in >> ordinal >> pid >> tid >> th >> mh;
            ApiCall f = ByOrdinal(ordinal);
            if (!f || (th != "-" && !Unhex(th, &trans)) || (mh != "-" && !Unhex(mh, &module))) {
                Say("E call");
                continue;
            }
            const int32_t rc = f(pid, tid, th == "-" ? nullptr : trans.c_str(),
                                 mh == "-" ? nullptr : module.c_str());
            Say("R " + std::to_string(rc));
        } else if (verb == "burst") {
            int threads = 0, count = 0;
            in >> threads >> count;
            std::vector<Burst> bursts(threads);
            std::vector<HANDLE> hs;
            for (int t = 0; t < threads; ++t) {
                bursts[t] = Burst{t, count};
                hs.push_back(CreateThread(nullptr, 0, BurstMain, &bursts[t], 0, nullptr));
            }
            for (HANDLE h : hs) {
                WaitForSingleObject(h, INFINITE);
                CloseHandle(h);
            }
            Say("BURST");
        } else if (verb == "quit") {
            break;
        }
    }
    return 0;
}
