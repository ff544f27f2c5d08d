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
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard<std::mutex> hold(g_lock);
    g_lines.emplace_back(text);
}

namespace testlog {
void Clear() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_lines.clear();
}
std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_lines;
}
size_t Count(const std::string& line) {
    size_t n = 0;
    for (const std::string& l : Lines())
        n += l == line;
    return n;
}
bool Contains(const std::string& line) {
    return Count(line) > 0;
}
size_t CountPrefix(const std::string& prefix) {
    size_t n = 0;
    for (const std::string& l : Lines())
        n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}
} // namespace testlog
