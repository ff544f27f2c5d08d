// The fuzzers' log: formats every line (so that format faults show) and drops it.
#include <cstdarg>
#include <cstdio>

#include "agent_log.h"

void LogMsg(int, uint32_t, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
}
