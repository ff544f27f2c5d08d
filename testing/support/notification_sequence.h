// Checks a sequence of notification codes against the expected one. On a difference the
// failure lists both sequences side by side, each code by name with its index, and marks
// where they part, so that one failing row tells what the hook or writer did.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qtest {

// "QOR_CUSTOM_ACTIVATE (8)", or the bare number for a code outside the table.
std::string NotificationText(uint32_t code);

::testing::AssertionResult SequenceMatches(const std::vector<uint32_t>& expected,
                                           const std::vector<uint32_t>& received);

} // namespace qtest

#define EXPECT_SEQUENCE(expected, received)                                                        \
    EXPECT_TRUE(::qtest::SequenceMatches(std::vector<uint32_t>(expected),                          \
                                         std::vector<uint32_t>(received)))
#define ASSERT_SEQUENCE(expected, received)                                                        \
    ASSERT_TRUE(::qtest::SequenceMatches(std::vector<uint32_t>(expected),                          \
                                         std::vector<uint32_t>(received)))
