#include "recording_log.h"

#include <cstdarg>
#include <cstdio>

#include "agent_log.h"

std::vector<LoggedLine>& LoggedLines() {
    static std::vector<LoggedLine> lines;
    return lines;
}

void LogMsg(int level, uint32_t area, const char* format, ...) {
    char line[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    LoggedLines().push_back({level, area, line});
}

bool WasLogged(const std::string& text, int level, uint32_t area) {
    for (const LoggedLine& l : LoggedLines())
        if (l.Text == text && (level < 0 || l.Level == level) && (area == 0 || l.Area == area))
            return true;
    return false;
}

int CountLoggedContaining(const std::string& part) {
    int n = 0;
    for (const LoggedLine& l : LoggedLines())
        if (l.Text.find(part) != std::string::npos)
            ++n;
    return n;
}
