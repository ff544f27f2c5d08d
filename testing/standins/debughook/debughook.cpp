// Stand-in for Debughook.dll: a debug hook that passes everything on, and the entry that
// is told the hook's handle. Each SetHHGlobalHook call is appended to the file named by
// QOR_DEBUGHOOK_RECORD; the call numbered QOR_DEBUGHOOK_ANSWER_AT answers nonzero (0 or
// unset: never).
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {
int g_calls = 0;
}

extern "C" LRESULT CALLBACK GlobalProcHook(int code, WPARAM wp, LPARAM lp) {
    return CallNextHookEx(nullptr, code, wp, lp);
}

extern "C" int WINAPI SetHHGlobalHook(HHOOK hook) {
    ++g_calls;
    char path[MAX_PATH] = {};
    if (GetEnvironmentVariableA("QOR_DEBUGHOOK_RECORD", path, sizeof path) && path[0]) {
        if (FILE* f = fopen(path, "a")) {
            fprintf(f, "SetHHGlobalHook %d %s\n", g_calls, hook ? "handle" : "null");
            fclose(f);
        }
    }
    char answer[16] = {};
    int at = GetEnvironmentVariableA("QOR_DEBUGHOOK_ANSWER_AT", answer, sizeof answer)
                 ? atoi(answer)
                 : 0;
    return at > 0 && g_calls >= at ? 1 : 0;
}
