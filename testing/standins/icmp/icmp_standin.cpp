// Stand-in for the system's ICMP echo library: answers echoes as the test configured and
// records what each echo was sent with. No packet leaves the process.
//
// A test whose echoes come from another program (the Collector) steers it from outside:
// QOR_ICMP_STANDIN_ANSWERS names a file read at every echo, "none" (no answer) or
// "SIZE=MS ..." (the round trip for echoes of SIZE bytes; other sizes get no answer), and
// QOR_ICMP_STANDIN_RECORD names a file that gets "echo A.B.C.D SIZE TIMEOUT" per echo.
#include "icmp_echo.h"
#include "icmp_standin.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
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

bool EnvPath(const char* name, char* path, DWORD size) {
    const DWORD n = GetEnvironmentVariableA(name, path, size);
    return n > 0 && n < size;
}

void RecordOutside(uint32_t destination, uint16_t size, uint32_t timeoutMs) {
    char path[MAX_PATH];
    if (!EnvPath("QOR_ICMP_STANDIN_RECORD", path, sizeof path))
        return;
    if (FILE* f = std::fopen(path, "ab")) {
        std::fprintf(f, "echo %u.%u.%u.%u %u %u\r\n", destination & 0xFF, (destination >> 8) & 0xFF,
                     (destination >> 16) & 0xFF, destination >> 24, unsigned(size),
                     unsigned(timeoutMs));
        std::fclose(f);
    }
}

// false when no outside answers are set; else *answer is the round trip, 0 for none.
bool OutsideAnswer(uint16_t size, uint32_t* answer) {
    char path[MAX_PATH];
    if (!EnvPath("QOR_ICMP_STANDIN_ANSWERS", path, sizeof path))
        return false;
    *answer = 0;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return true;
    char text[512] = "";
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = 0;
    for (const char* p = text; *p;) {
        char* end = nullptr;
        const unsigned long s = std::strtoul(p, &end, 10);
        if (end != p && *end == '=') {
            const unsigned long ms = std::strtoul(end + 1, &end, 10);
            if (s == size)
                *answer = static_cast<uint32_t>(ms);
            p = end;
        } else {
            ++p;
        }
    }
    return true;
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
    RecordOutside(destination, requestSize, timeoutMs);
    uint32_t roundTrip = g_state.roundTrip;
    bool noAnswer = g_state.mode == ICMP_STANDIN_NO_ANSWER;
    uint32_t outside = 0;
    if (OutsideAnswer(requestSize, &outside)) {
        noAnswer = outside == 0;
        roundTrip = outside;
    }
    if (noAnswer) {
        SetLastError(g_state.error);
        return 0;
    }
    qor::IcmpEchoReply answer = {};
    answer.address = destination;
    answer.status = g_state.status;
    answer.roundTripTime = roundTrip;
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
