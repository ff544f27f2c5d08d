#include <gtest/gtest.h>

#include <vector>

#include "behaviour_text.h"

TEST(BehaviourText, CNumbers) {
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"0", 0},
        {"123", 123},
        {"  42", 42},
        {"0x1F", 0x1F},
        {"0XfF", 0xFF},
        {"017", 15},
        {"019", 1},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"0x", 0},
        {"0xG", 0},
        {"4294967295", 0xFFFFFFFFu},
        {"4294967296", 0xFFFFFFFFu},
        {"0xFFFFFFFFF", 0xFFFFFFFFu},
        {"-1", 0xFFFFFFFFu},
        {"+7", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qor::ParseCNumber(c.text), c.value) << c.text;
}

TEST(BehaviourText, Flags) {
    struct Case {
        const char* text;
        bool value;
    } cases[] = {{"TRUE", true}, {"true", true}, {"Yes", true},    {"YES", true},
                 {"1", false},   {"", false},    {"TRUE ", false}, {"Y", false}};
    for (const Case& c : cases)
        EXPECT_EQ(qor::ParseFlag(c.text), c.value) << c.text;
}

TEST(BehaviourText, Lines) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n\nc", {"a", "b", "", "c"}},
        {"a\rb\r\n", {"a\rb"}},
        {"\r\n\r\n", {"", ""}},
    };
    for (const Case& c : cases) {
        qor::LineSplitter split(c.text);
        std::vector<std::string> got;
        std::string_view line;
        while (split.Next(line)) {
            got.emplace_back(line);
            EXPECT_EQ(split.LineNumber(), int(got.size()));
        }
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

TEST(BehaviourText, TrimAndCase) {
    EXPECT_EQ(qor::Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(qor::Upper("ab\xE9z"), "AB\xE9Z");
    EXPECT_EQ(qor::Lower("TiTLE:"), "title:");
    char buffer[4];
    qor::CopyBounded(buffer, "abcdef");
    EXPECT_STREQ(buffer, "abc");
}
