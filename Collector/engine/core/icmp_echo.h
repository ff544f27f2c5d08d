// The ICMP echo library's interface as the Collector calls it (32-bit Windows layout).
// Window-free; the Collector binds the entry points by name at run time.
#pragma once

#include <cstdint>

namespace qor {

inline constexpr char kIcmpLibrary[] = "ICMP";
inline constexpr char kIcmpCreateFileName[] = "IcmpCreateFile";
inline constexpr char kIcmpCloseHandleName[] = "IcmpCloseHandle";
inline constexpr char kIcmpSendEchoName[] = "IcmpSendEcho";

// Status of an echo answer that arrived.
inline constexpr uint32_t kIcmpSuccess = 0;
inline constexpr uint32_t kIcmpRequestTimedOut = 11010;

struct IcmpOptions {
    uint8_t ttl;
    uint8_t tos;
    uint8_t flags;
    uint8_t optionsSize;
    uint32_t optionsData; // pointer on 32-bit Windows
};
static_assert(sizeof(IcmpOptions) == 8, "echo options layout");

struct IcmpEchoReply {
    uint32_t address; // network byte order
    uint32_t status;
    uint32_t roundTripTime; // ms
    uint16_t dataSize;
    uint16_t reserved;
    uint32_t data; // pointer on 32-bit Windows
    IcmpOptions options;
};
static_assert(sizeof(IcmpEchoReply) == 28, "echo reply layout");

} // namespace qor

#if defined(_WIN32)
// Entry points: handle from IcmpCreateFile (invalid handle on failure); IcmpSendEcho
// returns the number of replies written into the reply buffer, 0 when none came.
typedef void*(__stdcall* IcmpCreateFileFn)();
typedef int(__stdcall* IcmpCloseHandleFn)(void* handle);
typedef uint32_t(__stdcall* IcmpSendEchoFn)(void* handle, uint32_t destination, const void* request,
                                            uint16_t requestSize, const qor::IcmpOptions* options,
                                            void* reply, uint32_t replySize, uint32_t timeoutMs);
#endif
