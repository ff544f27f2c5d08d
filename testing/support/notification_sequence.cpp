#include "notification_sequence.h"

#include "shared_memory.h"

#include <cstdio>

namespace qtest {

std::string NotificationText(uint32_t code) {
    const char* name = qor::NotificationCodeName(code);
    char text[64];
    if (name)
        std::snprintf(text, sizeof text, "%s (%u)", name, unsigned(code));
    else
        std::snprintf(text, sizeof text, "%u", unsigned(code));
    return text;
}

::testing::AssertionResult SequenceMatches(const std::vector<uint32_t>& expected,
                                           const std::vector<uint32_t>& received) {
    size_t first = 0;
    while (first < expected.size() && first < received.size() && expected[first] == received[first])
        ++first;
    if (first == expected.size() && first == received.size())
        return ::testing::AssertionSuccess();
    auto out = ::testing::AssertionFailure();
    out << "notification sequence differs at index " << first << " (expected " << expected.size()
        << ", received " << received.size() << ")\n";
    const size_t rows = expected.size() > received.size() ? expected.size() : received.size();
    for (size_t i = 0; i < rows; ++i) {
        const std::string want = i < expected.size() ? NotificationText(expected[i]) : "-";
        const std::string got = i < received.size() ? NotificationText(received[i]) : "-";
        char line[160];
        std::snprintf(line, sizeof line, "%s %3zu  %-34s %s\n", i == first ? ">" : " ", i,
                      want.c_str(), got.c_str());
        out << line;
    }
    return out;
}

} // namespace qtest
