// The window-free part of the settings query library: reading a settings text or the
// settings record (plain or scrambled), finding a key's value, and the numbers in them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor::getinfo {

inline constexpr size_t kValueSize = 150; // the result buffer; a line must be shorter

// The content of a settings file: the body of a scrambled file, else the whole file. False
// when the file is missing, unreadable or shorter than a scrambled file's check.
bool ReadSettingsContent(const char* path, std::vector<uint8_t>& content);

// The value of key: the line that begins with it (an exact "key =" line before one where
// key only begins a longer key), cut at its carriage return, after its first "=", leading
// blanks removed. False for a null or empty key, no such line, a line of 150 characters or
// more, or no "=".
bool FindSettingsValue(const std::vector<uint8_t>& content, const char* key,
                       char (&out)[kValueSize]);

// The decimal number of the text's leading digits; def when there are none or it does not
// fit 32 bits.
int32_t LeadingNumber(const char* text, int32_t def);

// Word n of the settings record when its version text (bytes 4 to 11) compares at or above
// minVersion; def otherwise, or when the record is too short for either.
int32_t RecordWordFromVersion(const std::vector<uint8_t>& record, size_t word,
                              const char* minVersion, int32_t def);

} // namespace qor::getinfo
