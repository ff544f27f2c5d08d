// Integers as the C library reads them, but bounded: at most len characters are looked at
// and the result is held to the 32-bit range instead of overflowing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

// base 10 or 0 (C notation: decimal, "0x" hexadecimal, leading "0" octal). Leading blanks
// and a sign are taken; reading stops at the first character that is not a digit.
int32_t ReadCNumber(const char* p, size_t len, int base);

} // namespace qor
