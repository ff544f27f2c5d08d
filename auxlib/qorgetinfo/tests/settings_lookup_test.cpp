// The settings query library's lookups: key lines, line limits, the settings record's
// version rule and words, numbers, and files read plain and scrambled.
#include "settings_lookup.h"

#include "scrambled_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace qor::getinfo;

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(SettingsLookup, KeyLines) {
    const std::string line149 = "K149=" + std::string(144, 'v');
    const std::string line150 = "K150=" + std::string(145, 'v');
    ASSERT_EQ(line149.size(), 149u);
    struct Case {
        std::string content;
        const char* key;
        bool found;
        std::string value;
    } const cases[] = {
        {"ServerPort0=7000\n", "ServerPort0", true, "7000"},    // on the first line
        {"# x\nServerPort0=7000", "ServerPort0", true, "7000"}, // on the last, without LF
        {"# x\nServerPort01=9000\n", "ServerPort0", true, "9000"},
        {"ServerPort01=9000\nServerPort0=7000\n", "ServerPort0", true, "7000"}, // exact first
        {"ServerPort01=9000\nServerPort0 =  7000\n", "ServerPort0", true, "7000"},
        {"# x\nServerPort0 =  7000  \n", "ServerPort0", true, "7000  "},
        {"# x\r\nServerAddress0=orders.example.com\r\nX=1\r\n", "ServerAddress0", true,
         "orders.example.com"},
        {"# x\nKey=a=b\n", "Key", true, "a=b"},
        {"# x\nKey=\n", "Key", true, ""},
        {"# x\nKey=   \n", "Key", true, ""},
        {"# x\nKey 7000\n", "Key", false, ""},
        {"# x\nKey 7000\r=1\n", "Key", false, ""}, // the "=" lies behind the CR
        {"# x\n Key=1\n", "Key", false, ""},       // not at the start of a line
        {"# x\nOther=1\n", "Key", false, ""},
        {"# x\n" + line149 + "\n", "K149", true, std::string(144, 'v')},
        {"# x\n" + line150 + "\n", "K150", false, ""},
        {"# x\n" + line149, "K149", true, std::string(144, 'v')},
        // The CR counts to the line's length.
        {"# x\n" + line149 + "\r\n", "K149", false, ""},
        {"# x\n" + line149.substr(1) + "\r\n", "149", true, std::string(144, 'v')},
        {std::string("# x\0\nKey=1\n", 11), "Key", false, ""}, // the text ends at its NUL
        {"", "Key", false, ""},
        {"Key=1\n", "", false, ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        char out[kValueSize];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(FindSettingsValue(Bytes(c.content), c.key, out), c.found) << i;
        if (c.found)
            EXPECT_EQ(std::string(out), c.value) << i;
        else
            EXPECT_EQ(out[0], '#') << i; // nothing written
    }
    char out[kValueSize] = "";
    EXPECT_FALSE(FindSettingsValue(Bytes("Key=1\n"), nullptr, out));
}

TEST(SettingsLookup, LeadingNumbers) {
    struct Case {
        const char* text;
        int32_t value;
    } const cases[] = {{"7000", 7000},
                       {"9000 ", 9000},
                       {"80x", 80},
                       {"0", 0},
                       {"2147483647", 2147483647},
                       {"2147483648", -1},
                       {"99999999999", -1},
                       {"", -1},
                       {"x80", -1},
                       {"-5", -1},
                       {nullptr, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(LeadingNumber(c.text, -1), c.value) << (c.text ? c.text : "null");
}

std::vector<uint8_t> Record(const char* version, size_t size = 512) {
    std::vector<uint8_t> r(size, 0);
    const int32_t word0 = 2, port = 6001, flag = 1;
    if (size >= 4)
        std::memcpy(r.data(), &word0, 4);
    std::memcpy(r.data() + 4, version, std::min(std::strlen(version), size - 4));
    if (size >= 104)
        std::memcpy(r.data() + 100, &port, 4);
    if (size >= 160)
        std::memcpy(r.data() + 156, &flag, 4);
    return r;
}

TEST(SettingsLookup, RecordWordsFollowTheVersionText) {
    struct Case {
        std::vector<uint8_t> record;
        int32_t port, flag;
    } const cases[] = {
        {Record("2.0.3"), 6001, 1},
        {Record("2.0.0"), 6001, 1},
        {Record("1.9.9"), 5001, 1},
        {Record("1.3.1"), 5001, 1},
        {Record("1.3.0"), 5001, 0},
        {Record("10.0"), 5001, 1},       // compared as text: "10.0" is below "2.0.0"
        {Record("2.0.3", 104), 6001, 0}, // too short for word 39
        {Record("2.0.3", 100), 5001, 0}, // too short for word 25
        {Record("2.0.3", 11), 5001, 0},  // too short for the version text
        // Eight version bytes without a terminator are read no further.
        {Record("2.0.3ABC"
                "XYZ",
                512),
         6001, 1},
        {{}, 5001, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_EQ(RecordWordFromVersion(cases[i].record, 25, "2.0.0", 5001), cases[i].port) << i;
        EXPECT_EQ(RecordWordFromVersion(cases[i].record, 39, "1.3.1", 0), cases[i].flag) << i;
    }
}

TEST(SettingsLookup, FilesArePlainOrScrambled) {
    const auto dir = std::filesystem::temp_directory_path() / "qor_getinfo_lookup_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string text = "# Zelmor\r\nServerPort0=7100\r\n";
    const std::string plain = (dir / "plain.set").string(), scrambled = (dir / "scr.set").string(),
                      tiny = (dir / "tiny.set").string(), missing = (dir / "none.set").string();
    std::ofstream(plain, std::ios::binary) << text;
    ASSERT_TRUE(qor::WriteScrambledFile(scrambled.c_str(), text.data(), text.size()));
    std::ofstream(tiny, std::ios::binary) << "A=1\n";
    for (const std::string& path : {plain, scrambled}) {
        std::vector<uint8_t> content;
        ASSERT_TRUE(ReadSettingsContent(path.c_str(), content)) << path;
        EXPECT_EQ(std::string(content.begin(), content.end()), text) << path;
        char out[kValueSize] = "";
        EXPECT_TRUE(FindSettingsValue(content, "ServerPort0", out)) << path;
        EXPECT_STREQ(out, "7100") << path;
    }
    std::vector<uint8_t> content;
    EXPECT_FALSE(ReadSettingsContent(tiny.c_str(), content)); // shorter than the check
    EXPECT_FALSE(ReadSettingsContent(missing.c_str(), content));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
