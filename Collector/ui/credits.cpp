#include "credits.h"

namespace qor::credits {

LineStyle StyleOf(const std::string& line, bool still) {
    LineStyle s;
    if (line.empty())
        return s;
    s.text = line.substr(0, line.size() - 1);
    switch (line.back()) {
    case '\r':
        s = {LineKind::Heading, "Arial", 700, 2, 3, s.text};
        break;
    case '\n':
        s = {LineKind::Subheading, "Arial", 700, 1, 2, s.text};
        break;
    case '\t':
        s = {LineKind::Notice, "Arial", 700, 0, 1, s.text};
        break;
    case '^':
        s = {LineKind::Bitmap, "", 0, 0, 0, s.text};
        break;
    default:
        s = {LineKind::Plain, still ? "Arial" : "Times New Roman", 100, 3, 2, line};
        break;
    }
    return s;
}

std::vector<std::string> SplitLines(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        out.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return out;
        start = end + 1;
    }
}

uint8_t GradientChannel(int mode, int band, uint8_t v) {
    const int i = band, c = v;
    switch (mode) {
    case 1:
        return static_cast<uint8_t>(c - i * c / 255);
    case 2:
        return static_cast<uint8_t>(c + i * (255 - c) / 255);
    case 3:
        return static_cast<uint8_t>(i * c / 255);
    case 4:
        return static_cast<uint8_t>(255 - i * (255 - c) / 255);
    default:
        return v;
    }
}

void Roll::SetLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    Restart();
}

void Roll::Restart() {
    next_ = 0;
    counter_ = 1;
    revealed = 0;
}

bool Roll::Tick() {
    const int c = counter_++;
    if (lines_.empty() || lineHeight <= 0 || c % lineHeight != 0)
        return false;
    counter_ = 1;
    if (next_ >= lines_.size()) {
        firstPass_ = false;
        next_ = 0;
    }
    measure_ = firstPass_;
    current_ = lines_[next_++];
    revealed = 0;
    return true;
}

const char kCreditsText[] = "Design and Architecture\r|"
                            "|"
                            "Marta Velquist|"
                            "Oskar Lindqvar|"
                            "|"
                            "|"
                            "Collector and Instrumentation\r|"
                            "|"
                            "Henrik Aldous|"
                            "Petra Norvell|"
                            "Jonas Kerrin|"
                            "|"
                            "|"
                            "Socket Data Service\r|"
                            "|"
                            "Ilse Brandt|"
                            "Tomas Oberg|"
                            "|"
                            "|"
                            "TN3270 Option\r|"
                            "|"
                            "Agnes Morrow|"
                            "|"
                            "|"
                            "Testing and Support\r|"
                            "|"
                            "Lukas Fenn and Rhea Castell|"
                            "|"
                            "Norvak Tarnex Collector V2.0.3\t|"
                            "All rights reserved.\t|"
                            "|"
                            "|"
                            "|"
                            "|"
                            " |"
                            "|"
                            "|"
                            "|"
                            "|"
                            " |"
                            "|"
                            "|"
                            "|"
                            "";

std::string LinkTarget(const std::string& text) {
    return text.find('@') != std::string::npos ? "mailto:" + text : text;
}

std::string CompileLine(const char* date, const char* time) {
    return std::string("Compile: ") + date + " " + time;
}

} // namespace qor::credits
