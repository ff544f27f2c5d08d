#include "recording_log.h"

#include "agent_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::mutex g_lock;
std::vector<std::string> g_lines;
} // namespace

void LogMsg(int, uint32_t, const char* format, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    std::lock_guard<std::mutex> g(g_lock);
    g_lines.push_back(buf);
}

std::vector<std::string> LoggedLines() {
    std::lock_guard<std::mutex> g(g_lock);
    return g_lines;
}

void ClearLog() {
    std::lock_guard<std::mutex> g(g_lock);
    g_lines.clear();
}

bool Logged(const std::string& part) {
    std::lock_guard<std::mutex> g(g_lock);
    for (const std::string& l : g_lines)
        if (l.find(part) != std::string::npos)
            return true;
    return false;
}

namespace testlog {
size_t Count(const std::string& line) {
    size_t n = 0;
    for (const std::string& l : LoggedLines())
        n += l == line;
    return n;
}
size_t CountPrefix(const std::string& prefix) {
    size_t n = 0;
    for (const std::string& l : LoggedLines())
        n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}
} // namespace testlog
