#include "c_number.h"

namespace qor {
namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

int32_t ReadCNumber(const char* p, size_t len, int base) {
    size_t i = 0;
    while (i < len && (p[i] == ' ' || p[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < len && (p[i] == '+' || p[i] == '-'))
        negative = p[i++] == '-';
    if (base == 0) {
        base = 10;
        if (i + 2 < len && p[i] == '0' && (p[i + 1] == 'x' || p[i + 1] == 'X') &&
            IsHexDigit(p[i + 2])) {
            base = 16;
            i += 2;
        } else if (i < len && p[i] == '0') {
            base = 8;
        }
    }
    const int64_t limit = negative ? int64_t(INT32_MAX) + 1 : INT32_MAX;
    int64_t n = 0;
    for (; i < len; ++i) {
        const char c = p[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        if (digit >= base)
            break;
        n = n * base + digit;
        if (n > limit)
            n = limit;
    }
    return static_cast<int32_t>(negative ? -n : n);
}

} // namespace qor
