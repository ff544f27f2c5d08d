// Line protocol of the two helper programs of the timing-interface tests: texts travel
// hex-coded ("-" for a null text) so that any byte fits on a line.
#pragma once

#include <cstdio>
#include <string>

namespace qor::apitest {

inline std::string Hex(const std::string& s) {
    static const char d[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out.empty() ? "." : out; // "." is the empty text
}

inline int Nibble(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// False on a malformed field.
inline bool Unhex(const std::string& h, std::string* out) {
    out->clear();
    if (h == ".")
        return true;
    if (h.size() % 2)
        return false;
    for (size_t i = 0; i < h.size(); i += 2) {
        const int a = Nibble(h[i]), b = Nibble(h[i + 1]);
        if (a < 0 || b < 0)
            return false;
        *out += char(a * 16 + b);
    }
    return true;
}

// Reads one line from stdin without the line end; false at the end of input.
inline bool ReadLine(std::string* line) {
    line->clear();
    int c;
    while ((c = std::getchar()) != EOF && c != '\n')
        if (c != '\r')
            *line += char(c);
    return c != EOF || !line->empty();
}

} // namespace qor::apitest
