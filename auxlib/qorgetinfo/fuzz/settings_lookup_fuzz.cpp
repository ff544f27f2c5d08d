// Settings contents and records from arbitrary input: no overrun, and a found value always
// fits the result buffer with its terminator.
#include "settings_lookup.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte picks the length of the key taken from the front.
    const size_t keyLength = std::min<size_t>(data[0] % 16, size - 1);
    std::vector<char> key(data + 1, data + 1 + keyLength);
    key.push_back(0);
    const std::vector<uint8_t> content(data + 1 + keyLength, data + size);
    char out[qor::getinfo::kValueSize];
    if (qor::getinfo::FindSettingsValue(content, key.data(), out) &&
        std::memchr(out, 0, sizeof out) == nullptr)
        __builtin_trap();
    std::vector<char> text(content.begin(), content.end());
    text.push_back(0);
    qor::getinfo::LeadingNumber(text.data(), 0);
    qor::getinfo::RecordWordFromVersion(content, 25, "2.0.0", 5001);
    qor::getinfo::RecordWordFromVersion(content, 39, "1.3.1", 0);
    return 0;
}
