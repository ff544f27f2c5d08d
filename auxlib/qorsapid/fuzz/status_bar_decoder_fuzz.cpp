// Scanned columns from arbitrary input: the decoder stays inside them and its text inside
// 999 characters, and the word it gives fits the caller's 256 bytes.
#include "status_bar_reader.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const qor::sapid::StatusBarLayout* layout = qor::sapid::LayoutForHeight(data[0] & 1 ? 17 : 22);
    // Each input bit is one pixel: set is black.
    std::string columns;
    for (size_t i = 1; i < size; ++i)
        for (int b = 0; b < 8; ++b)
            columns += (data[i] >> b) & 1 ? 'B' : ' ';
    columns.resize(columns.size() / qor::sapid::kColumnRows * qor::sapid::kColumnRows);
    const std::string text = qor::sapid::DecodeColumns(*layout, columns);
    if (text.size() > qor::sapid::kMaxText)
        __builtin_trap();
    qor::sapid::TraceFile none("");
    char out[qor::sapid::kWordSize];
    if (qor::sapid::WordBeforeMarker(text, layout->number, out, none) == qor::sapid::kOk &&
        std::strlen(out) >= qor::sapid::kWordSize)
        __builtin_trap();
    return 0;
}
