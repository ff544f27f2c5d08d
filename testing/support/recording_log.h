// A LogMsg for tests: keeps every line so that tests can look for what was logged.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> LoggedLines();
void ClearLog();
// Some line contains part.
bool Logged(const std::string& part);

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
