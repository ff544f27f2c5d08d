// The pixel scan and decoding of the SAP GUI status-bar reader (window-free).
#include "status_bar_reader.h"

#include <cstdarg>
#include <cstring>

namespace qor::sapid {

int32_t CommandOfRequest(int32_t request) {
    static const int32_t commands[kMaxRequest] = {2200, 2202, 2203, 2204, 2205, 2206, 2207};
    return request >= 1 && request <= kMaxRequest ? commands[request - 1] : 0;
}

TraceFile::TraceFile(const char* path) : file_(std::fopen(path, "r+b")) {
    if (file_)
        std::fseek(file_, 0, SEEK_END);
}

TraceFile::~TraceFile() {
    if (file_)
        std::fclose(file_);
}

void TraceFile::Printf(const char* format, ...) {
    if (!file_)
        return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(file_, format, ap);
    va_end(ap);
}

std::string ScanColumns(const StatusBarLayout& layout, int right, PixelSource pixel, void* context,
                        TraceFile& trace) {
    std::string columns;
    if (right < 1)
        return columns;
    // One column per x: a bar that is black all along is read to its end, never past it.
    columns.reserve(static_cast<size_t>(right) * kColumnRows);
    int nonBlack = 0;
    char column[kColumnRows + 1] = "";
    for (int x = right; x >= 1; --x) {
        int row = 0;
        for (int y = layout.bottomRow; y >= layout.topRow && row < kColumnRows; --y, ++row) {
            const bool black = pixel(context, x, y) == 0;
            column[row] = black ? 'B' : ' ';
            nonBlack = black ? 0 : nonBlack + 1;
            if (nonBlack > kNonBlackStop)
                return columns;
        }
        columns.append(column, kColumnRows);
        trace.Printf("%4d %s\n", x, column);
    }
    return columns;
}

namespace {

char MatchGlyph(const StatusBarLayout& layout, const std::string& glyph) {
    for (const GlyphRow* r = layout.glyphs; r->pattern; ++r)
        if (std::strncmp(r->pattern, glyph.c_str(), glyph.size()) == 0)
            return static_cast<char>(r->character);
    return 0;
}

} // namespace

std::string DecodeColumns(const StatusBarLayout& layout, const std::string& columns) {
    std::string text; // built back to front: the scan runs right to left
    std::string glyph;
    int glyphColumns = 0, blanks = 0;
    const size_t count = columns.size() / kColumnRows;
    for (size_t i = 0; i < count; ++i) {
        const char* column = columns.data() + i * kColumnRows;
        const bool inked = std::memchr(column, 'B', kColumnRows) != nullptr;
        if (inked && glyphColumns < kMaxGlyphColumns) {
            glyph.append(column, kColumnRows);
            ++glyphColumns;
            continue;
        }
        // Any other column ends the glyph and is part of none.
        if (glyphColumns > 0) {
            blanks = 0;
            if (const char c = MatchGlyph(layout, glyph); c && text.size() < kMaxText)
                text.insert(text.begin(), c);
            glyph.clear();
            glyphColumns = 0;
        }
        if (++blanks == kBlankColumnsPerSpace) {
            if (text.size() < kMaxText)
                text.insert(text.begin(), ' ');
            blanks = 0;
        }
    }
    return text;
}

int32_t WordBeforeMarker(const std::string& text, int layoutNumber, char out[kWordSize],
                         TraceFile& trace) {
    size_t marker = text.find(" INS ");
    if (marker == std::string::npos)
        marker = text.find(" OVR ");
    if (marker == std::string::npos) {
        trace.Printf("SAPGUI Ver=%d INS/OVR not found, invalid scan!\n", layoutNumber);
        return kNotDecoded;
    }
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos || start >= marker) {
        trace.Printf("1st value incorrect k=%d i=%d iSet=%d\n",
                     start == std::string::npos ? -1 : static_cast<int>(start),
                     static_cast<int>(marker), layoutNumber);
        return kNotDecoded;
    }
    size_t end = text.find(' ', start);
    if (end == std::string::npos)
        end = text.size();
    const size_t length = end - start;
    if (length < 2) {
        trace.Printf("Error %d: can not decode status bar.\n", 1);
        return kNotDecoded;
    }
    const size_t copied = length < kWordSize - 1 ? length : kWordSize - 1;
    std::memcpy(out, text.data() + start, copied);
    out[copied] = 0;
    trace.Printf("Returned %s OK\n", out);
    return kOk;
}

} // namespace qor::sapid
