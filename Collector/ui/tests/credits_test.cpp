// The rules under the About and Authors dialogs: a credits line's style by its last
// character, the graded background's bands, the roll's line timing, the credits text, the
// target of a link and the compile line.
#include "credits.h"

#include <gtest/gtest.h>

namespace {

using namespace qor::credits;

TEST(Credits, LineStyleByLastCharacter) {
    struct Row {
        const char* line;
        LineKind kind;
        const char* face;
        int weight, height, colour;
        const char* text;
    };
    const Row rows[] = {
        {"Design\r", LineKind::Heading, "Arial", 700, 2, 3, "Design"},
        {"Names\n", LineKind::Subheading, "Arial", 700, 1, 2, "Names"},
        {"Notice\t", LineKind::Notice, "Arial", 700, 0, 1, "Notice"},
        {"LOGO^", LineKind::Bitmap, "", 0, 0, 0, "LOGO"},
        {"Marta Velquist", LineKind::Plain, "Times New Roman", 100, 3, 2, "Marta Velquist"},
        {" ", LineKind::Plain, "Times New Roman", 100, 3, 2, " "},
        {"a\rb", LineKind::Plain, "Times New Roman", 100, 3, 2, "a\rb"}, // only the last counts
        {"", LineKind::Empty, "", 0, 0, 0, ""},
    };
    for (const Row& r : rows) {
        const LineStyle s = StyleOf(r.line);
        EXPECT_EQ(s.kind, r.kind) << r.line;
        EXPECT_STREQ(s.face, r.face) << r.line;
        EXPECT_EQ(s.weight, r.weight) << r.line;
        EXPECT_EQ(s.heightIndex, r.height) << r.line;
        EXPECT_EQ(s.colourIndex, r.colour) << r.line;
        EXPECT_EQ(s.text, r.text) << r.line;
    }
    EXPECT_STREQ(StyleOf("plain", true).face, "Arial"); // drawn still
    EXPECT_STREQ(StyleOf("Heading\r", true).face, "Arial");
}

TEST(Credits, GradientBands) {
    struct Row {
        int mode, band;
        uint8_t v, want;
    };
    const Row rows[] = {
        {1, 0, 255, 255},   {1, 255, 255, 0}, {1, 128, 255, 127}, {1, 100, 200, 122},
        {2, 0, 0, 0},       {2, 255, 0, 255}, {2, 128, 100, 177}, {3, 0, 255, 0},
        {3, 255, 255, 255}, {3, 51, 200, 40}, {4, 0, 0, 255},     {4, 255, 0, 0},
        {4, 128, 100, 178}, {0, 77, 33, 33},  {5, 77, 33, 33},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GradientChannel(r.mode, r.band, r.v), r.want)
            << "mode " << r.mode << " band " << r.band << " v " << int(r.v);
}

TEST(Credits, TextHasFortyFourLinesInFiveSections) {
    const std::vector<std::string> lines = SplitLines(kCreditsText, kCreditsSeparator);
    ASSERT_EQ(lines.size(), 44u);
    int headings = 0, notices = 0, names = 0;
    for (const std::string& l : lines) {
        const LineKind k = StyleOf(l).kind;
        headings += k == LineKind::Heading;
        notices += k == LineKind::Notice;
        names += k == LineKind::Plain && l != " ";
    }
    EXPECT_EQ(headings, 5);
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(StyleOf(lines[0]).kind, LineKind::Heading);
    // The last notice is followed by fourteen blank lines, two of them a single space.
    size_t lastNotice = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (StyleOf(lines[i]).kind == LineKind::Notice)
            lastNotice = i;
    EXPECT_EQ(lines.size() - 1 - lastNotice, 14u);
    EXPECT_EQ(std::count(lines.begin() + lastNotice, lines.end(), " "), 2);
    EXPECT_EQ(SplitLines("a||b", '|'), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitLines("", '|'), (std::vector<std::string>{""}));
}

TEST(Credits, RollTakesALineEveryLineHeightTicksAndWraps) {
    Roll r;
    r.SetLines({"A", "B"});
    r.lineHeight = 3;
    std::vector<std::string> taken;
    std::vector<bool> measured;
    for (int tick = 1; tick <= 12; ++tick)
        if (r.Tick()) {
            taken.push_back(r.current());
            measured.push_back(r.measureCurrent());
        }
    // Ticks 3, 6, 9, 12: A, B, then the list wraps (first pass over, nothing measured).
    EXPECT_EQ(taken, (std::vector<std::string>{"A", "B", "A", "B"}));
    EXPECT_EQ(measured, (std::vector<bool>{true, true, false, false}));
    EXPECT_FALSE(r.firstPass());
    r.Restart(); // starting again does not set the first pass
    EXPECT_FALSE(r.firstPass());
    Roll empty;
    EXPECT_FALSE(empty.Tick());
}

TEST(Credits, LinkTargetAndCompileLine) {
    EXPECT_EQ(LinkTarget("support@norvak.example"), "mailto:support@norvak.example");
    EXPECT_EQ(LinkTarget("http://www.norvak.example/tarnex"), "http://www.norvak.example/tarnex");
    EXPECT_EQ(CompileLine("Dec  9 2026", "08:05:03"), "Compile: Dec  9 2026 08:05:03");
}

} // namespace
