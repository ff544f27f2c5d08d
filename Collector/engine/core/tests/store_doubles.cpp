#include "store_doubles.h"

#include <cstdarg>
#include <cstdio>

namespace {
std::mutex g_logMutex;
std::vector<std::string> g_log;
} // namespace

void LogMsg(int, uint32_t, const char* format, ...) {
    char text[4096];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    std::lock_guard<std::mutex> g(g_logMutex);
    g_log.push_back(text);
}

namespace qor_test {

std::vector<std::string> LogLines() {
    std::lock_guard<std::mutex> g(g_logMutex);
    return g_log;
}

void ClearLog() {
    std::lock_guard<std::mutex> g(g_logMutex);
    g_log.clear();
}

bool LogHas(const std::string& fragment) {
    std::lock_guard<std::mutex> g(g_logMutex);
    for (const std::string& l : g_log)
        if (l.find(fragment) != std::string::npos)
            return true;
    return false;
}

std::vector<std::string> Fields(const std::string& line) {
    std::string s = line;
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0)
        s.resize(s.size() - 2);
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find('^', from);
        out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            break;
        from = at + 1;
    }
    return out;
}

} // namespace qor_test
