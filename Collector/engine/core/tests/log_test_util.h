// File helpers shared by the log tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace logtest {

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lines of a log file without their line ends (text mode may double the CR).
inline std::vector<std::string> Lines(const std::filesystem::path& p) {
    std::vector<std::string> out;
    std::string all = ReadAll(p), cur;
    for (char c : all) {
        if (c == '\n') {
            while (!cur.empty() && cur.back() == '\r')
                cur.pop_back();
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

// The message part of a line: after "] ", without the trailing " status".
inline std::string MessageOf(const std::string& line) {
    const size_t at = line.find("] ");
    if (at == std::string::npos)
        return {};
    std::string rest = line.substr(at + 2);
    const size_t blank = rest.rfind(' ');
    return blank == std::string::npos ? rest : rest.substr(0, blank);
}

inline std::string StatusOf(const std::string& line) {
    const size_t blank = line.rfind(' ');
    return blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

inline std::vector<std::string> Messages(const std::filesystem::path& p) {
    std::vector<std::string> out;
    for (const auto& l : Lines(p))
        out.push_back(MessageOf(l));
    return out;
}

} // namespace logtest
