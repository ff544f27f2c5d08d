#include "recording_log.h"

#include "agent_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::mutex g_lock;
std::vector<LoggedLine> g_lines;
} // namespace

void LogMsg(int level, uint32_t area, const char* format, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    std::lock_guard<std::mutex> g(g_lock);
    g_lines.push_back({level, area, buf});
}

std::vector<LoggedLine> LoggedRecords() {
    std::lock_guard<std::mutex> g(g_lock);
    return g_lines;
}

std::vector<std::string> LoggedLines() {
    std::lock_guard<std::mutex> g(g_lock);
    std::vector<std::string> texts;
    texts.reserve(g_lines.size());
    for (const LoggedLine& l : g_lines)
        texts.push_back(l.Text);
    return texts;
}

void ClearLog() {
    std::lock_guard<std::mutex> g(g_lock);
    g_lines.clear();
}

bool Logged(const std::string& part) {
    return CountLoggedContaining(part) > 0;
}

bool WasLogged(const std::string& text, int level, uint32_t area) {
    for (const LoggedLine& l : LoggedRecords())
        if (l.Text == text && (level < 0 || l.Level == level) && (area == 0 || l.Area == area))
            return true;
    return false;
}

int CountLoggedContaining(const std::string& part) {
    int n = 0;
    for (const LoggedLine& l : LoggedRecords())
        n += l.Text.find(part) != std::string::npos;
    return n;
}

namespace testlog {
size_t Count(const std::string& line) {
    size_t n = 0;
    for (const LoggedLine& l : LoggedRecords())
        n += l.Text == line;
    return n;
}
size_t CountPrefix(const std::string& prefix) {
    size_t n = 0;
    for (const LoggedLine& l : LoggedRecords())
        n += l.Text.compare(0, prefix.size(), prefix) == 0;
    return n;
}
} // namespace testlog
