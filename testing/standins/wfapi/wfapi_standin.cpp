// Stand-in for the Citrix MetaFrame library: answers session queries as the test set
// them, counts the queries and checks that every buffer it hands out comes back.
#include "wfapi_session.h"
#include "wfapi_standin.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kClasses = 32;
constexpr uint32_t kMaxAnswer = 512;

struct Answer {
    int32_t ok = 0;
    uint32_t error = 1;
    uint32_t size = 0;
    unsigned char data[kMaxAnswer] = {};
};

struct State {
    Answer answers[kClasses];
    uint32_t queries[kClasses] = {};
    int32_t outstanding = 0;
    WfStandinCall last = {};
};
State g_state;

} // namespace

extern "C" {

int __stdcall WFQuerySessionInformationA(void* server, uint32_t session, int infoClass,
                                         char** buffer, uint32_t* bytes) {
    g_state.last.server = uint32_t(reinterpret_cast<uintptr_t>(server));
    g_state.last.session = session;
    g_state.last.infoClass = infoClass;
    if (!buffer || !bytes || infoClass < 0 || infoClass >= kClasses) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ++g_state.queries[infoClass];
    const Answer& a = g_state.answers[infoClass];
    if (!a.ok) {
        *buffer = nullptr;
        SetLastError(a.error);
        return FALSE;
    }
    char* copy = static_cast<char*>(std::malloc(a.size ? a.size : 1));
    if (!copy) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    std::memcpy(copy, a.data, a.size);
    ++g_state.outstanding;
    *buffer = copy;
    *bytes = a.size;
    return TRUE;
}

void __stdcall WFFreeMemory(void* memory) {
    if (!memory)
        return;
    --g_state.outstanding;
    std::free(memory);
}

int __stdcall WFWaitSystemEvent(void*, uint32_t, uint32_t* flags) {
    if (flags)
        *flags = 0;
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

int __stdcall WFEnumerateProcessesW(void*, uint32_t, uint32_t, void** processes, uint32_t* count) {
    if (processes)
        *processes = nullptr;
    if (count)
        *count = 0;
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

void __stdcall WfStandinReset() {
    for (Answer& a : g_state.answers)
        a = Answer();
    std::memset(g_state.queries, 0, sizeof g_state.queries);
    g_state.last = {};
}

void __stdcall WfStandinAnswer(int32_t infoClass, int32_t ok, const void* data, uint32_t size,
                               uint32_t error) {
    if (infoClass < 0 || infoClass >= kClasses)
        return;
    Answer& a = g_state.answers[infoClass];
    a.ok = ok;
    a.error = error;
    a.size = size > kMaxAnswer ? kMaxAnswer : size;
    if (data && a.size)
        std::memcpy(a.data, data, a.size);
}

uint32_t __stdcall WfStandinQueries(int32_t infoClass) {
    if (infoClass < 0 || infoClass >= kClasses)
        return 0;
    return g_state.queries[infoClass];
}

int32_t __stdcall WfStandinOutstanding() {
    return g_state.outstanding;
}

void __stdcall WfStandinLastCall(WfStandinCall* out) {
    if (out)
        *out = g_state.last;
}

} // extern "C"
