// Stand-in for the SAP GUI status-bar reader: answers as the test sets and records what it
// was asked.
#include "qorsapid_standin.h"

#include <windows.h>

#include <cstring>

namespace {
int32_t g_first = 0, g_later = 0, g_calls = 0, g_request = -1, g_wait = -1;
char g_word[256] = "P01";
} // namespace

extern "C" {

// The reader's own two entries are plain C, as the reader library exports them.
__declspec(dllexport) const char* __cdecl GetSAPIdDllVersion() {
    return "2.0.0";
}

__declspec(dllexport) int32_t __cdecl GetSAPIdInfo(HWND, int32_t request, int32_t wait, char* out) {
    ++g_calls;
    g_request = request;
    g_wait = wait;
    int32_t r = g_calls == 1 ? g_first : g_later;
    if (r == 0 && out) {
        std::strncpy(out, g_word, 255);
        out[255] = 0;
    }
    return r;
}

__declspec(dllexport) void __stdcall StandinSapAnswer(int32_t first, int32_t later,
                                                      const char* word) {
    g_first = first;
    g_later = later;
    g_calls = 0;
    std::strncpy(g_word, word ? word : "", 255);
}

__declspec(dllexport) int32_t __stdcall StandinSapCalls(int32_t* lastRequest, int32_t* lastWait) {
    if (lastRequest)
        *lastRequest = g_request;
    if (lastWait)
        *lastWait = g_wait;
    return g_calls;
}
}
