// Text helpers shared by the module-file and rule-file readers: trimming, case, numbers in
// C notation and a line splitter that takes CR LF or LF alone as a line end.
#pragma once

#include "text_copy.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

// White space as the readers see it: blank, tab, CR, LF, vertical tab, form feed.
bool IsBlank(char c);
std::string_view TrimLeft(std::string_view text);
std::string_view TrimRight(std::string_view text);
std::string_view Trim(std::string_view text);
// ASCII upper / lower case; bytes from 128 on stay as they are.
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWith(std::string_view text, std::string_view prefix);
bool Contains(std::string_view text, std::string_view part);

// Unsigned 32-bit number in C notation ("0x" hexadecimal, leading "0" octal, else
// decimal) after optional blanks and sign; stops at the first character that does not
// belong to it; no digits give 0; values beyond 32 bits give 0xFFFFFFFF.
uint32_t ParseCNumber(std::string_view text);

// TRUE or YES, in any case.
bool ParseFlag(std::string_view value);

// Splits a text into lines. A line ends with CR LF or with LF alone; the last line needs
// no line end. Line numbers count from 1.
class LineSplitter {
public:
    explicit LineSplitter(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line);
    int LineNumber() const { return number_; }

private:
    std::string_view text_;
    size_t position_ = 0;
    int number_ = 0;
};

} // namespace qor
