// Bounded NUL-terminated texts in fixed buffers: every write is cut to the buffer.
#pragma once

#include "text_copy.h"

#include <cstddef>
#include <cstring>

namespace qor::hook {

using qor::CopyBounded;

// Builds a text of at most maxChars characters from pieces; the target may not be one of
// the pieces.
class TextBuilder {
public:
    TextBuilder(char* buf, size_t maxChars) : buf_(buf), max_(maxChars) { buf_[0] = 0; }
    TextBuilder& Add(const char* s) {
        while (s && *s && len_ < max_)
            buf_[len_++] = *s++;
        buf_[len_] = 0;
        return *this;
    }
    size_t Length() const { return len_; }

private:
    char* buf_;
    size_t max_;
    size_t len_ = 0;
};

// Upper-cases ASCII letters in place.
inline void UpperAscii(char* s) {
    for (; *s; ++s)
        if (*s >= 'a' && *s <= 'z')
            *s = char(*s - 'a' + 'A');
}

inline bool EqualNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z')
            x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = char(y - 'a' + 'A');
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

} // namespace qor::hook
