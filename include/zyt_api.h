// The timing interface ZytApi.dll: a program reports where its own transactions start,
// update, stop and complete, and the Collector times them.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define ZYTAPI_CALL __cdecl
#else
#define ZYTAPI_CALL
#endif

namespace qor {

// Results of the four calls.
enum ZytApiResult : int32_t {
    ZYTAPI_OK = 0,           // the notification was handed to the Collector
    ZYTAPI_NO_COLLECTOR = 1, // the Collector's shared memory is not there
    ZYTAPI_DROPPED = 2,      // lock or mailbox not had in time, or no event: nothing written
};

inline constexpr uint32_t kZytApiLockTimeoutMs = 50;

} // namespace qor

// All four take the owner's process and thread id, the transaction text and the module
// (executable) text; null texts count as empty.
extern "C" {
int32_t ZYTAPI_CALL ZytApiStart(int32_t pid, int32_t tid, const char* transaction,
                                const char* module);
int32_t ZYTAPI_CALL ZytApiStop(int32_t pid, int32_t tid, const char* transaction,
                               const char* module);
int32_t ZYTAPI_CALL ZytApiUpdate(int32_t pid, int32_t tid, const char* transaction,
                                 const char* module);
int32_t ZYTAPI_CALL ZytApiComplete(int32_t pid, int32_t tid, const char* transaction,
                                   const char* module);
}
