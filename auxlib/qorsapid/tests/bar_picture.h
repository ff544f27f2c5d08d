// A status-bar picture for the reader's tests: a text drawn in a layout's own font, one
// blank column between glyphs and six after a glyph where the text has a blank.
#pragma once

#include "status_bar_font.h"

#include <string>
#include <vector>

namespace sapid_test {

using qor::sapid::kColumnRows;
using qor::sapid::StatusBarLayout;

// The pattern of one character in a layout (empty when the font has none).
inline std::string PatternOf(const StatusBarLayout& layout, char c) {
    for (const qor::sapid::GlyphRow* r = layout.glyphs; r->pattern; ++r)
        if (r->character == static_cast<unsigned char>(c))
            return r->pattern;
    return {};
}

// Columns from left to right, each bottom row first ("B" black), with one blank column on
// either side (a glyph ends at the column after it).
inline std::vector<std::string> TextColumns(const StatusBarLayout& layout,
                                            const std::string& text) {
    const std::string blank(kColumnRows, ' ');
    std::vector<std::string> columns{blank};
    for (char c : text) {
        if (c == ' ') {
            columns.insert(columns.end(), 5, blank);
            continue;
        }
        const std::string pattern = PatternOf(layout, c);
        // The pattern runs right to left.
        for (size_t i = pattern.size() / kColumnRows; i-- > 0;)
            columns.push_back(pattern.substr(i * kColumnRows, kColumnRows));
        columns.push_back(blank);
    }
    return columns;
}

// The same columns in scan order (right to left), as the scan hands them to the decoder.
inline std::string ScanOrder(const std::vector<std::string>& columns) {
    std::string s;
    for (size_t i = columns.size(); i-- > 0;)
        s += columns[i];
    return s;
}

// A bar of the given width whose text ends rightMargin columns before its right edge.
struct BarPicture {
    const StatusBarLayout& layout;
    std::vector<std::string> columns;
    int width;
    int firstX;

    BarPicture(const StatusBarLayout& l, const std::string& text, int w, int rightMargin)
        : layout(l), columns(TextColumns(l, text)), width(w),
          firstX(w - rightMargin - static_cast<int>(columns.size())) {}

    bool Black(int x, int y) const {
        const int i = x - firstX, row = layout.bottomRow - y;
        if (i < 0 || i >= static_cast<int>(columns.size()) || row < 0 || row >= kColumnRows)
            return false;
        return columns[static_cast<size_t>(i)][static_cast<size_t>(row)] == 'B';
    }
};

} // namespace sapid_test
