// The window-free steps of the SAP GUI status-bar reader: the pixel scan (over any source of
// pixels), the glyph decoder, the word before the insert-mode marker and the optional trace.
#pragma once

#include "status_bar_font.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace qor::sapid {

// Results of GetSAPIdInfo; the two system-error forms add (error x 65536).
enum Result : int32_t {
    kOk = 0,
    kNotDecoded = 1,
    kNotStatusBar = 3,
    kBadRequest = 4,
    kBadWait = 5,
    kUnknownHeight = 7,
    kClientRectFailed = 100,
    kDeviceContextFailed = 101,
};

inline constexpr int32_t kStatusBarControlId = 59393;
inline constexpr int32_t kMaxRequest = 7;
inline constexpr int32_t kMaxWaitMs = 5000;
inline constexpr int kMaxGlyphColumns = 6;
inline constexpr int kBlankColumnsPerSpace = 6;
inline constexpr int kNonBlackStop = 600; // more than this many in a row ends the scan
inline constexpr size_t kMaxText = 999;
inline constexpr size_t kWordSize = 256; // the caller's out text, terminator included

// WM_COMMAND identifier posted for requests 1 to 7.
int32_t CommandOfRequest(int32_t request);

// SAPID.TRC: written only when it already exists; closed when the object goes.
class TraceFile {
public:
    explicit TraceFile(const char* path);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;
    bool IsOpen() const { return file_ != nullptr; }
    void Printf(const char* format, ...)
#if defined(__clang__)
        __attribute__((format(printf, 2, 3)))
#elif defined(__GNUC__)
        __attribute__((format(gnu_printf, 2, 3)))
#endif
        ;

private:
    std::FILE* file_ = nullptr;
};

// Colour of the pixel at (x, y); exactly 0 is black.
using PixelSource = uint32_t (*)(void* context, int x, int y);

// Reads columns x = right down to 1, each from the layout's bottom row up to its top row,
// 12 characters per column ("B" black, blank otherwise). Stops after more than 600
// non-black pixels in a row (counted across columns); the cut column is left out.
std::string ScanColumns(const StatusBarLayout& layout, int right, PixelSource pixel, void* context,
                        TraceFile& trace);

// Glyphs and blanks of the scanned columns, in reading order, at most 999 characters.
std::string DecodeColumns(const StatusBarLayout& layout, const std::string& columns);

// The first word of the text when it stands before " INS " (else " OVR "): kOk with the
// word in out (at most 255 characters), otherwise kNotDecoded.
int32_t WordBeforeMarker(const std::string& text, int layoutNumber, char out[kWordSize],
                         TraceFile& trace);

} // namespace qor::sapid
