// The reader's window-free steps: both fonts, the decoder's glyph and blank rules, the word
// before the marker, the scan's stop rule and the trace file.
#include "bar_picture.h"
#include "status_bar_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

namespace {

using namespace qor::sapid;
using namespace sapid_test;

const StatusBarLayout& Layout(int height) {
    const StatusBarLayout* l = LayoutForHeight(height);
    EXPECT_NE(l, nullptr) << height;
    return *l;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string Decode(const StatusBarLayout& l, const std::string& text) {
    return DecodeColumns(l, ScanOrder(TextColumns(l, text)));
}

// Characters and glyph widths of the two status-bar fonts.
struct FontCase {
    int height;
    const char* characters;
    std::map<char, int> widths; // digits other than 1 are 5 wide
} const kFonts[] = {
    {17,
     "AIBCDEFGHJKLMNOPQRSTUVWXYZ_:/()=0123456789",
     {{'A', 7}, {'I', 1}, {'B', 5}, {'C', 6}, {'D', 6},  {'E', 5}, {'F', 5}, {'G', 6}, {'H', 6},
      {'J', 4}, {'K', 6}, {'L', 5}, {'M', 7}, {'N', 6},  {'O', 6}, {'P', 6}, {'Q', 6}, {'R', 6},
      {'S', 5}, {'T', 5}, {'U', 6}, {'V', 7}, {'W', 11}, {'X', 7}, {'Y', 7}, {'Z', 7}, {'_', 6},
      {':', 1}, {'/', 4}, {'(', 2}, {')', 2}, {'=', 5},  {'1', 3}}},
    {22,
     "ABCDEFGIJHK.LMNOPQRSTUV/WXYZ_()1234567890",
     {{'A', 7},  {'B', 6}, {'C', 7}, {'D', 7}, {'E', 6}, {'F', 5}, {'G', 7}, {'I', 1},
      {'J', 5},  {'H', 7}, {'K', 7}, {'.', 1}, {'L', 6}, {'M', 7}, {'N', 7}, {'O', 7},
      {'P', 6},  {'Q', 7}, {'R', 7}, {'S', 6}, {'T', 7}, {'U', 7}, {'V', 7}, {'/', 3},
      {'W', 11}, {'X', 7}, {'Y', 7}, {'Z', 7}, {'_', 7}, {'(', 3}, {')', 3}, {'1', 3}}},
};

TEST(StatusBarFont, TablesHoldTheirCharactersInOrderWithTheirWidths) {
    for (const FontCase& f : kFonts) {
        const StatusBarLayout& l = Layout(f.height);
        std::string order;
        for (const GlyphRow* r = l.glyphs; r->pattern; ++r) {
            const char c = static_cast<char>(r->character);
            order += c;
            const auto w = f.widths.find(c);
            const int width = w == f.widths.end() ? 5 : w->second;
            EXPECT_EQ(std::string(r->pattern).size(), size_t(width * kColumnRows))
                << f.height << " '" << c << "'";
            EXPECT_EQ(r->length, width * kColumnRows) << f.height << " '" << c << "'";
        }
        EXPECT_EQ(order, f.characters) << f.height;
    }
    EXPECT_EQ(LayoutForHeight(20), nullptr);
    EXPECT_EQ(Layout(17).bottomRow, 16);
    EXPECT_EQ(Layout(17).topRow, 5);
    EXPECT_EQ(Layout(22).bottomRow, 19);
    EXPECT_EQ(Layout(22).topRow, 8);
}

TEST(StatusBarFont, TheFirstRowIsTheSampleA) {
    EXPECT_EQ(PatternOf(Layout(17), 'A'), "   BB       "
                                          "     BBB    "
                                          "     B  BB  "
                                          "     B    BB"
                                          "     B  BB  "
                                          "     BBB    "
                                          "   BB       ");
}

TEST(StatusBarDecoder, EveryGlyphDecodesToItself) {
    for (const FontCase& f : kFonts) {
        const StatusBarLayout& l = Layout(f.height);
        for (const char* c = f.characters; *c; ++c) {
            const std::string one(1, *c);
            EXPECT_EQ(Decode(l, one), one) << f.height << " '" << *c << "'";
            // Between neighbours too: one blank column is all that parts glyphs.
            EXPECT_EQ(Decode(l, "L" + one + "L"), "L" + one + "L") << f.height << " '" << *c << "'";
        }
    }
}

TEST(StatusBarDecoder, BlankColumnsGiveOneBlankPerSix) {
    const StatusBarLayout& l = Layout(17);
    const std::string b = PatternOf(l, 'B'), e = PatternOf(l, 'E');
    const std::string blank(kColumnRows, ' ');
    struct Case {
        int blankColumns;
        const char* text;
    } const cases[] = {{1, "EB"}, {5, "EB"}, {6, "E B"}, {11, "E B"}, {12, "E  B"}, {13, "E  B"}};
    for (const Case& c : cases) {
        // Scan order: B (right) first, then the blank columns, then E.
        std::string columns = b;
        for (int i = 0; i < c.blankColumns; ++i)
            columns += blank;
        columns += e + blank;
        EXPECT_EQ(DecodeColumns(l, columns), c.text) << c.blankColumns;
    }
}

TEST(StatusBarDecoder, WideGlyphsAreReadByTheirFirstSixColumns) {
    const StatusBarLayout& l = Layout(17);
    // W: six columns read, the seventh ends it, its last four match no row.
    const std::string w = PatternOf(l, 'W');
    ASSERT_EQ(w.size(), size_t(11 * kColumnRows));
    EXPECT_EQ(DecodeColumns(l, w + std::string(kColumnRows, ' ')), "W");
    // Its last four columns alone are no glyph; its first six alone still read as W.
    EXPECT_EQ(DecodeColumns(l, w.substr(7 * kColumnRows) + std::string(kColumnRows, ' ')), "");
    EXPECT_EQ(DecodeColumns(l, w.substr(0, 6 * kColumnRows) + std::string(kColumnRows, ' ')), "W");
    // A column pattern that begins no row is dropped.
    EXPECT_EQ(DecodeColumns(l, std::string(kColumnRows, 'B') + std::string(kColumnRows, 'B') +
                                   std::string(kColumnRows, ' ')),
              "");
}

TEST(StatusBarDecoder, TextIsCutAt999Characters) {
    const StatusBarLayout& l = Layout(17);
    const std::string glyph = PatternOf(l, 'I') + std::string(kColumnRows, ' ');
    std::string columns;
    for (int i = 0; i < 1200; ++i)
        columns += glyph;
    const std::string text = DecodeColumns(l, columns);
    EXPECT_EQ(text.size(), kMaxText);
    EXPECT_EQ(text.find_first_not_of('I'), std::string::npos);
}

TEST(StatusBarWord, FirstWordBeforeTheMarker) {
    struct Case {
        std::string text;
        int32_t result;
        const char* word;
    } const cases[] = {
        {"DEV (1) 100 INS 12", kOk, "DEV"},     {"   QA2 (1) OVR ", kOk, "QA2"},
        {"DEV (1) 100 OVR INS 12", kOk, "DEV"}, {"X INS 12", kNotDecoded, ""},
        {"DEV (1) 100", kNotDecoded, ""},       {" INS DEV", kNotDecoded, ""},
        {"DEVINS 12", kNotDecoded, ""},         {std::string(300, 'P') + " INS ", kOk, nullptr},
    };
    for (const Case& c : cases) {
        TraceFile none("");
        char out[kWordSize] = "";
        EXPECT_EQ(WordBeforeMarker(c.text, 1, out, none), c.result) << c.text;
        EXPECT_EQ(std::string(out), c.word ? c.word : std::string(255, 'P')) << c.text;
    }
}

TEST(StatusBarWord, DecodedStatusBarTextGivesTheSystem) {
    for (int height : {17, 22}) {
        const StatusBarLayout& l = Layout(height);
        const std::string text = Decode(l, "DEV (1) 100 INS 12");
        EXPECT_EQ(Trim(text), "DEV (1) 100 INS 12") << height;
        TraceFile none("");
        char out[kWordSize] = "";
        EXPECT_EQ(WordBeforeMarker(text, l.number, out, none), kOk) << height;
        EXPECT_STREQ(out, "DEV") << height;
    }
}

// Pixels of a test bar; counts the reads.
struct Pixels {
    std::function<bool(int, int)> black;
    int reads = 0;
    static uint32_t Read(void* p, int x, int y) {
        Pixels* self = static_cast<Pixels*>(p);
        ++self->reads;
        return self->black(x, y) ? 0u : 0xFFFFFFu;
    }
};

TEST(StatusBarScan, ReadsTheBarsTextUntilTheBlankStretchOnItsLeft) {
    for (int height : {17, 22}) {
        const StatusBarLayout& l = Layout(height);
        BarPicture bar(l, "DEV (1) 100 INS 12", 300, 10);
        Pixels p{[&](int x, int y) { return bar.Black(x, y); }};
        TraceFile none("");
        const std::string columns = ScanColumns(l, bar.width, Pixels::Read, &p, none);
        // The text's left end lies far from x = 1: the scan ends 601 pixels past it.
        EXPECT_LT(p.reads, bar.width * kColumnRows) << height;
        EXPECT_GT(p.reads, (bar.width - bar.firstX) * kColumnRows) << height;
        EXPECT_EQ(Trim(DecodeColumns(l, columns)), "DEV (1) 100 INS 12") << height;
    }
}

TEST(StatusBarScan, StopsAfterMoreThan600NonBlackPixels) {
    const StatusBarLayout& l = Layout(17);
    const int right = 200;
    // Read number i is at x = right - i / 12, y = bottom - i % 12.
    auto at = [&](int i) {
        return std::make_pair(right - i / kColumnRows, l.bottomRow - i % kColumnRows);
    };
    for (int gap : {599, 600, 601}) {
        const auto first = at(0), second = at(gap + 1);
        Pixels p{[&](int x, int y) {
            return std::make_pair(x, y) == first || std::make_pair(x, y) == second;
        }};
        TraceFile none("");
        const std::string columns = ScanColumns(l, right, Pixels::Read, &p, none);
        const size_t blacks = size_t(std::count(columns.begin(), columns.end(), 'B'));
        EXPECT_EQ(blacks, gap <= kNonBlackStop ? 2u : 1u) << gap;
    }
    // A bar that is black all along is read to its end.
    Pixels black{[](int, int) { return true; }};
    TraceFile none("");
    EXPECT_EQ(ScanColumns(l, 3000, Pixels::Read, &black, none).size(), size_t(3000 * kColumnRows));
    EXPECT_EQ(black.reads, 3000 * kColumnRows);
    EXPECT_EQ(ScanColumns(l, 0, Pixels::Read, &black, none), "");
}

TEST(StatusBarTrace, WrittenOnlyWhenTheFileExists) {
    const auto dir = std::filesystem::temp_directory_path() / "sapid_trace_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "SAPID.TRC").string();
    {
        TraceFile t(path.c_str());
        EXPECT_FALSE(t.IsOpen());
        t.Printf("x\n");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    std::ofstream(path, std::ios::binary) << "earlier\n";
    {
        TraceFile t(path.c_str());
        EXPECT_TRUE(t.IsOpen());
        char out[kWordSize] = "";
        WordBeforeMarker("PRD INS 1", 2, out, t);
        WordBeforeMarker("PRD", 2, out, t);
    }
    std::stringstream s;
    {
        std::ifstream f(path, std::ios::binary);
        s << f.rdbuf();
    }
    EXPECT_EQ(s.str(), "earlier\nReturned PRD OK\nSAPGUI Ver=2 INS/OVR not found, invalid scan!\n");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(StatusBarRequests, CommandsOfTheSevenRequests) {
    const int32_t expected[] = {0, 2200, 2202, 2203, 2204, 2205, 2206, 2207, 0};
    for (int32_t r = 0; r <= 8; ++r)
        EXPECT_EQ(CommandOfRequest(r), expected[r]) << r;
}

} // namespace
