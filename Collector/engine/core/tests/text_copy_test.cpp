// The bounded text copy every deliverable uses for the shared records' fixed fields, and
// the little-endian words of the file headers.
#include "little_endian.h"
#include "text_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(TextCopy, CutsToTheCountAndTerminates) {
    struct Case {
        const char* src;
        size_t maxChars;
        const char* want;
    };
    const Case cases[] = {
        {"abcdef", 3, "abc"}, {"ab", 3, "ab"},   {"", 3, ""},
        {nullptr, 3, ""},     {"abcdef", 0, ""}, {"abc", 3, "abc"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char out[8];
        std::memset(out, 'x', sizeof out);
        const size_t n = qor::CopyBounded(out, cases[i].maxChars, cases[i].src);
        EXPECT_STREQ(out, cases[i].want) << "row " << i;
        EXPECT_EQ(n, std::strlen(cases[i].want)) << "row " << i;
        // Nothing past the terminator is touched.
        for (size_t k = n + 1; k < sizeof out; ++k)
            EXPECT_EQ(out[k], 'x') << "row " << i << " byte " << k;
    }
}

TEST(TextCopy, AnArrayIsNeverOverrun) {
    char out[5];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(qor::CopyBounded(out, "abcdefgh"), 4u);
    EXPECT_STREQ(out, "abcd");
    // A larger count than the array holds is cut to the array.
    EXPECT_EQ(qor::CopyBounded(out, "abcdefgh", 259), 4u);
    EXPECT_STREQ(out, "abcd");
    EXPECT_EQ(qor::CopyBounded(out, "abcdefgh", 2), 2u);
    EXPECT_STREQ(out, "ab");
}

TEST(TextCopy, TextsWithoutTerminatorStopAtTheirLength) {
    const std::string text = "module.exe";
    char out[32];
    EXPECT_EQ(qor::CopyBounded(out, std::string_view(text).substr(0, 6)), 6u);
    EXPECT_STREQ(out, "module");
    EXPECT_EQ(qor::CopyBounded(out, text, 3), 3u);
    EXPECT_STREQ(out, "mod");
    char small[4];
    EXPECT_EQ(qor::CopyBounded(small, text), 3u);
    EXPECT_STREQ(small, "mod");
}

TEST(TextCopy, AnOverlappingSourceCopiesWhole) {
    char buf[16] = "xxabcdef";
    qor::CopyBounded(buf, 6, buf + 2);
    EXPECT_STREQ(buf, "abcdef");
}

TEST(LittleEndian, WordsGoLowByteFirst) {
    uint8_t b[4];
    qor::PutLe32(b, 0x11223344u);
    EXPECT_EQ(b[0], 0x44);
    EXPECT_EQ(b[1], 0x33);
    EXPECT_EQ(b[2], 0x22);
    EXPECT_EQ(b[3], 0x11);
    EXPECT_EQ(qor::GetLe32(b), 0x11223344u);
    const uint8_t high[4] = {0xFF, 0x00, 0x00, 0x80};
    EXPECT_EQ(qor::GetLe32(high), 0x800000FFu);
}

} // namespace
