// Settings lookups of the query library (window-free).
#include "settings_lookup.h"

#include "scrambled_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace qor::getinfo {

bool ReadSettingsContent(const char* path, std::vector<uint8_t>& content) {
    const ScrambledKind kind = ReadScrambledFile(path, content);
    return kind == ScrambledKind::Scrambled || kind == ScrambledKind::Plain;
}

namespace {

// Whether only blanks stand between the key at start and an "=".
bool IsExactKeyLine(std::string_view text, size_t start, size_t keyLength) {
    size_t i = start + keyLength;
    while (i < text.size() && text[i] == ' ')
        ++i;
    return i < text.size() && text[i] == '=';
}

} // namespace

bool FindSettingsValue(const std::vector<uint8_t>& content, const char* key,
                       char (&out)[kValueSize]) {
    if (!key || !*key)
        return false;
    const char* data = reinterpret_cast<const char*>(content.data());
    // The content is text: it ends at its first NUL.
    const void* nul = content.empty() ? nullptr : std::memchr(data, 0, content.size());
    const std::string_view text(data, nul ? size_t(static_cast<const char*>(nul) - data)
                                          : content.size());
    const std::string_view k(key);
    size_t found = std::string_view::npos;
    for (size_t start = 0; start < text.size();) {
        if (text.compare(start, k.size(), k) == 0) {
            if (IsExactKeyLine(text, start, k.size())) {
                found = start;
                break;
            }
            if (found == std::string_view::npos)
                found = start;
        }
        const size_t next = text.find('\n', start);
        if (next == std::string_view::npos)
            break;
        start = next + 1;
    }
    if (found == std::string_view::npos)
        return false;
    size_t end = text.find('\n', found);
    if (end == std::string_view::npos)
        end = text.size();
    std::string_view line = text.substr(found, end - found);
    if (line.size() >= kValueSize)
        return false;
    line = line.substr(0, line.find('\r'));
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    std::string_view value = line.substr(equals + 1);
    value.remove_prefix(std::min(value.size(), value.find_first_not_of(' ')));
    if (!value.empty())
        std::memcpy(out, value.data(), value.size());
    out[value.size()] = 0;
    return true;
}

int32_t LeadingNumber(const char* text, int32_t def) {
    if (!text || *text < '0' || *text > '9')
        return def;
    int64_t n = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        n = n * 10 + (*text - '0');
        if (n > std::numeric_limits<int32_t>::max())
            return def;
    }
    return static_cast<int32_t>(n);
}

int32_t RecordWordFromVersion(const std::vector<uint8_t>& record, size_t word,
                              const char* minVersion, int32_t def) {
    constexpr size_t kVersionAt = 4, kVersionBytes = 8;
    if (record.size() < kVersionAt + kVersionBytes || record.size() < 4 * (word + 1))
        return def;
    char version[kVersionBytes + 1] = "";
    std::memcpy(version, record.data() + kVersionAt, kVersionBytes);
    if (std::strcmp(version, minVersion) < 0)
        return def;
    int32_t value = 0;
    std::memcpy(&value, record.data() + 4 * word, sizeof value); // little-endian, as stored
    return value;
}

} // namespace qor::getinfo
