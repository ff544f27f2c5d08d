// Host code pages: one 256-entry table turns each EBCDIC byte from the host into the
// ANSI character that the screen image, the rule texts and the transaction names use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qor::tn {

struct CodePage {
    char name[4] = {'0', '3', '7', '\0'};
    uint8_t table[256] = {};

    uint8_t operator[](uint8_t ebcdic) const { return table[ebcdic]; }
};

// The code page texts the terminal option accepts, in the order the Collector offers them.
extern const char* const kCodePageNames[11];
constexpr int kCodePageCount = 11;

// True when text names one of the supported pages exactly ("037" ... "871").
bool IsSupportedCodePage(const char* text);

// Fills page for text; an unsupported text leaves the 037 table and answers false.
bool BuildCodePage(const char* text, CodePage& page);

// What loading a page reports: the log lines, and the notice shown (and waited for)
// when the text is not supported.
struct CodePageReport {
    std::function<void(const std::string&)> log;
    std::function<void()> invalidNotice;
};

// Builds the table for text (once, at start). An unsupported text is logged, noticed and
// replaced by "037"; either way the loaded page is logged.
void LoadCodePage(const char* text, CodePage& page, const CodePageReport& report);

// Translates n host bytes through page into out (which holds n bytes); a 0x00 becomes a
// blank like any other position, not a terminator.
void TranslateHost(const CodePage& page, const uint8_t* in, size_t n, char* out);

} // namespace qor::tn
