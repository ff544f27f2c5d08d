// The Citrix MetaFrame library's session queries as the Collector calls them. Window-free;
// the Collector binds the entry points by name at run time.
#pragma once

#include <cstdint>

namespace qor {

inline constexpr char kMetaFrameLibrary[] = "WFAPI";
inline constexpr char kWfQuerySessionInformationName[] = "WFQuerySessionInformationA";
inline constexpr char kWfFreeMemoryName[] = "WFFreeMemory";
inline constexpr char kWfWaitSystemEventName[] = "WFWaitSystemEvent";
inline constexpr char kWfEnumerateProcessesName[] = "WFEnumerateProcessesW";

// Server handle and session id that name the caller's own session.
inline constexpr uint32_t kWfCurrentServer = 0;
inline constexpr uint32_t kWfCurrentSession = 0xFFFFFFFFu;

// Information classes the Collector asks for.
enum WfInfoClass : int {
    WF_SESSION_ID = 4,     // answer: uint32
    WF_USER_NAME = 5,      // answer: zero-terminated text
    WF_CLIENT_NAME = 10,   // answer: zero-terminated text
    WF_CLIENT_ADDRESS = 14 // answer: WfClientAddress
};

inline constexpr uint32_t kAddressFamilyInet = 2;

// The IPv4 address of a client sits in bytes 2 to 5 of the address field.
struct WfClientAddress {
    uint32_t addressFamily;
    uint8_t address[20];
};
static_assert(sizeof(WfClientAddress) == 24, "client address layout");

} // namespace qor

#if defined(_WIN32)
typedef int(__stdcall* WfQuerySessionInformationFn)(void* server, uint32_t session, int infoClass,
                                                    char** buffer, uint32_t* bytes);
typedef void(__stdcall* WfFreeMemoryFn)(void* memory);
typedef int(__stdcall* WfWaitSystemEventFn)(void* server, uint32_t eventMask, uint32_t* flags);
typedef int(__stdcall* WfEnumerateProcessesFn)(void* server, uint32_t reserved, uint32_t version,
                                               void** processes, uint32_t* count);
#endif
