// Stand-in for the system's ICMP echo library: answers echoes as the test configured and
// records what each echo was sent with. No packet leaves the process.
#include "icmp_echo.h"
#include "icmp_standin.h"

#include <windows.h>

#include <cstring>

namespace {

struct State {
    int32_t createFails = 0;
    int32_t mode = ICMP_STANDIN_REPLY;
    uint32_t status = 0;
    uint32_t roundTrip = 5;
    uint32_t error = qor::kIcmpRequestTimedOut;
    IcmpStandinEcho last = {};
    int32_t openHandles = 0;
};
State g_state;
// Handles are addresses of this byte, so the stand-in can recognise its own.
char g_handleTag;

bool WellFormed(const void* request, uint16_t size) {
    if (!request || size == 0)
        return false;
    const char* p = static_cast<const char*>(request);
    for (uint16_t i = 0; i + 1 < size; ++i)
        if (p[i] != 'E')
            return false;
    return p[size - 1] == '\0';
}

} // namespace

extern "C" {

void* __stdcall IcmpCreateFile() {
    if (g_state.createFails) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    ++g_state.openHandles;
    return &g_handleTag;
}

int __stdcall IcmpCloseHandle(void* handle) {
    if (handle != &g_handleTag)
        return FALSE;
    --g_state.openHandles;
    return TRUE;
}

uint32_t __stdcall IcmpSendEcho(void* handle, uint32_t destination, const void* request,
                                uint16_t requestSize, const qor::IcmpOptions* options, void* reply,
                                uint32_t replySize, uint32_t timeoutMs) {
    IcmpStandinEcho& r = g_state.last;
    ++r.echoes;
    r.destination = destination;
    r.requestSize = requestSize;
    r.payloadWellFormed = WellFormed(request, requestSize);
    r.optionsGiven = options != nullptr;
    r.replySize = replySize;
    r.timeoutMs = timeoutMs;
    r.handleKnown = handle == &g_handleTag;
    if (!r.handleKnown) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!reply || replySize < sizeof(qor::IcmpEchoReply) + requestSize + 8u) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (g_state.mode == ICMP_STANDIN_NO_ANSWER) {
        SetLastError(g_state.error);
        return 0;
    }
    qor::IcmpEchoReply answer = {};
    answer.address = destination;
    answer.status = g_state.status;
    answer.roundTripTime = g_state.roundTrip;
    answer.dataSize = requestSize;
    char* data = static_cast<char*>(reply) + sizeof answer;
    std::memcpy(data, request, requestSize);
    answer.data = uint32_t(reinterpret_cast<uintptr_t>(data));
    std::memcpy(reply, &answer, sizeof answer);
    return 1;
}

void __stdcall IcmpStandinConfigure(int32_t createFails, int32_t mode, uint32_t status,
                                    uint32_t roundTrip, uint32_t error) {
    g_state.createFails = createFails;
    g_state.mode = mode;
    g_state.status = status;
    g_state.roundTrip = roundTrip;
    g_state.error = error;
    g_state.last = {};
}

void __stdcall IcmpStandinLastEcho(IcmpStandinEcho* out) {
    if (out)
        *out = g_state.last;
}

int32_t __stdcall IcmpStandinOpenHandles() {
    return g_state.openHandles;
}

} // extern "C"
