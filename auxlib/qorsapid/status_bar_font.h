// The glyph tables of the two status-bar layouts that the SAP GUI reader recognises. Each
// table row holds one character and its pattern: 12 characters per glyph column, the
// columns in the order a right-to-left scan meets them, each column bottom row first, "B"
// for a black pixel and a blank for any other colour.
#pragma once

#include <cstdint>

namespace qor::sapid {

inline constexpr int kColumnRows = 12;

struct GlyphRow {
    uint32_t character;
    int32_t length; // columns x 12; the matching does not use it
    const char* pattern;
};

struct StatusBarLayout {
    int number;       // 1 or 2, as the trace names it
    int clientHeight; // the status bar's client height that selects the layout
    int bottomRow;    // the scan reads y = bottomRow up to topRow
    int topRow;
    const GlyphRow* glyphs; // ended by a row with a null pattern
};

// The layout of a status bar of this client height; null for an unknown height.
const StatusBarLayout* LayoutForHeight(int clientHeight);

} // namespace qor::sapid
