// A LogMsg for tests: keeps every line with its level and area so that tests can look for
// what was logged. Lines may come from several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LoggedLine {
    int Level;
    uint32_t Area;
    std::string Text;
};

// Copies of what has been logged so far, oldest first.
std::vector<LoggedLine> LoggedRecords();
std::vector<std::string> LoggedLines();
void ClearLog();
// Some line contains part.
bool Logged(const std::string& part);
// Some line has exactly this text (and, when given, this level and area).
bool WasLogged(const std::string& text, int level = -1, uint32_t area = 0);
int CountLoggedContaining(const std::string& part);

namespace testlog {
inline void Clear() {
    ClearLog();
}
inline std::vector<std::string> Lines() {
    return LoggedLines();
}
// Lines equal to line.
size_t Count(const std::string& line);
inline bool Contains(const std::string& line) {
    return Count(line) > 0;
}
// Lines that begin with prefix.
size_t CountPrefix(const std::string& prefix);
} // namespace testlog
