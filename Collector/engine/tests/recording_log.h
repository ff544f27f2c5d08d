// A LogMsg of the tests' own: keeps every formatted line so that tests can look for the
// lines the code under test must write.
#pragma once

#include <string>
#include <vector>

namespace testlog {
void Clear();
std::vector<std::string> Lines();
bool Contains(const std::string& line);
size_t Count(const std::string& line);
// Lines that begin with prefix.
size_t CountPrefix(const std::string& prefix);
} // namespace testlog
