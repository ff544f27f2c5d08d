// The rules of the About and Authors dialogs without their windows: the style of a credits
// line (by its last character), the graded background's bands, the roll's line timing, the
// credits text, the target a link label opens, and the compile line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor::credits {

enum class LineKind { Empty, Heading, Subheading, Notice, Bitmap, Plain };

struct LineStyle {
    LineKind kind = LineKind::Empty;
    const char* face = "";
    int weight = 0;
    int heightIndex = 0; // into the roll's heights
    int colourIndex = 0; // into the roll's colours
    std::string text;    // without its style character; for Bitmap the resource name
};

// Carriage return: heading; newline: subheading; tab: notice; "^": a bitmap; anything else
// plain ("Times New Roman" while scrolling, "Arial" when drawn still).
LineStyle StyleOf(const std::string& line, bool still = false);

// Every piece between separators, the last one too.
std::vector<std::string> SplitLines(const std::string& text, char separator);

// Channel value v of the background in band 0 to 255 of gradient mode 1 to 4 (mode 0 or
// another: v itself).
uint8_t GradientChannel(int mode, int band, uint8_t v);

// Which line the roll shows: a new line is taken every `lineHeight` ticks.
class Roll {
public:
    void SetLines(std::vector<std::string> lines);
    const std::vector<std::string>& lines() const { return lines_; }
    void Restart();
    // One tick without a rising bitmap: true when a line was taken (current() changed).
    bool Tick();
    const std::string& current() const { return current_; }
    // Whether the line taken last was taken while the list had not yet wrapped once.
    bool measureCurrent() const { return measure_; }
    bool firstPass() const { return firstPass_; }
    // A rising bitmap has shown whole: no current line, the count starts again.
    void EndBitmapLine() {
        current_.clear();
        counter_ = 1;
    }
    int lineHeight = 20;
    int revealed = 0;

private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
    int counter_ = 1;
    bool firstPass_ = true;
    bool measure_ = false;
    std::string current_;
};

// The credits of the Authors dialog, "|" between lines.
extern const char kCreditsText[];
inline constexpr char kCreditsSeparator = '|';

// "mailto:" and the text when it holds an "@", else the text.
std::string LinkTarget(const std::string& text);
// "Compile: " and the build's date ("Mmm dd yyyy", the day blank-padded) and time.
std::string CompileLine(const char* date, const char* time);

} // namespace qor::credits
