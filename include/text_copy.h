// Bounded copies of texts into fixed buffers of the shared records and the programs: a
// copy is cut to a count of characters (and to the buffer, where the buffer is an array)
// and always terminated. A null source reads as "". Header-only and exception-free: the
// hook library uses it too.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace qor {

// Copies at most maxChars characters of src and a NUL into dst (maxChars + 1 bytes).
// Source and target may overlap. Returns the characters copied.
inline size_t CopyBounded(char* dst, size_t maxChars, const char* src) {
    size_t n = 0;
    if (src)
        while (n < maxChars && src[n])
            ++n;
    if (n)
        std::memmove(dst, src, n);
    dst[n] = '\0';
    return n;
}

// The same for a text that need not be terminated.
inline size_t CopyBounded(char* dst, size_t maxChars, std::string_view text) {
    const size_t n = text.size() < maxChars ? text.size() : maxChars;
    if (n)
        std::memmove(dst, text.data(), n);
    dst[n] = '\0';
    return n;
}

// Into an array: at most maxChars characters, and never more than the array holds.
template <size_t N>
size_t CopyBounded(char (&dst)[N], const char* src, size_t maxChars = N - 1) {
    static_assert(N > 0);
    return CopyBounded(&dst[0], maxChars < N - 1 ? maxChars : N - 1, src);
}

template <size_t N>
size_t CopyBounded(char (&dst)[N], std::string_view text, size_t maxChars = N - 1) {
    static_assert(N > 0);
    return CopyBounded(&dst[0], maxChars < N - 1 ? maxChars : N - 1, text);
}

} // namespace qor
