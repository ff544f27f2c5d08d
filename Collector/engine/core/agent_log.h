// The Collector's one diagnostic log call. Levels and area bits filter each line against
// the agent trace level and area mask before anything is formatted.
#pragma once

#include <cstdint>

enum AgentLogLevel : int {
    LOG_ERROR = 1,
    LOG_INFO = 2,
    LOG_PATH = 3,
    LOG_STATE = 4,
};

enum AgentLogArea : uint32_t {
    AREA_DATA_DOC = 1,
    AREA_VIEW = 2,
    AREA_BEHAVIOR = 4,
    AREA_ARM_API = 8,
    AREA_SDS_API = 16,
    AREA_SOCKET = 32,
    AREA_ALWAYS = 255,
};

// printf-style; written when level is not above the trace level and area is 255 or
// shares a bit with the area mask.
void LogMsg(int level, uint32_t area, const char* format, ...)
#if defined(__clang__)
    __attribute__((format(printf, 3, 4)))
#elif defined(__GNUC__)
    __attribute__((format(gnu_printf, 3, 4)))
#endif
    ;
