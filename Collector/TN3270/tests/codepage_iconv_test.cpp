// Each host code page beside glibc's iconv table of the same IBM page. The positions where
// the terminal option deliberately shows another character are listed; any other
// difference fails.
#include "codepages.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <string>
#include <vector>

using namespace qor::tn;

namespace {

struct Diff {
    uint8_t ebcdic;
    uint8_t iconvChar;
    uint8_t ours;
};

// Shared by every page unless its change list sets the position: a plain blank for the
// no-break space, c-cedilla for the cedilla, the cent sign for the inverted exclamation
// mark, an apostrophe for the acute accent, and dots for 037's closing brace (0xD0) and
// division sign (0xE1); 037's opening brace at 0xC0 shows as a closing brace.
const std::vector<Diff> kBase = {{0x41, 0xA0, 0x20}, {0x9D, 0xB8, 0xE7}, {0xAA, 0xA1, 0xA2},
                                 {0xBE, 0xB4, 0x27}, {0xC0, 0x7B, 0x7D}, {0xD0, 0x7D, 0x2E},
                                 {0xE1, 0xF7, 0x2E}};

// Positions of a page that its change list leaves at the 037 base (or sets otherwise)
// where the IBM page has another character.
const std::map<std::string, std::vector<Diff>> kPageDiffs = {
    {"037", {}},
    {"273",
     {{0xD0, 0xFC, 0x2E},
      {0xDC, 0x7D, 0xFC},
      {0xE0, 0xD6, 0x5C},
      {0xEC, 0x5C, 0xD6},
      {0xFC, 0x5D, 0xDC}}},
    {"274", {{0x6A, 0xF9, 0xA6}, {0x7C, 0xE0, 0x40}}},
    {"277", {{0x5A, 0xA4, 0xD8}, {0x7C, 0xD8, 0x40}}},
    {"278", {{0x51, 0x60, 0x27}, {0xE0, 0x5C, 0xC9}}},
    {"280",
     {{0x54, 0x7D, 0x5D},
      {0xB1, 0x23, 0xA3},
      {0xBB, 0x7C, 0x5D},
      {0xBC, 0xAF, 0x7C},
      {0xDD, 0x60, 0xF9},
      {0xEC, 0xD6, 0x23}}},
    {"284", {{0xBD, 0x7E, 0x5E}}},
    {"285", {{0xB0, 0xA2, 0x5E}}},
    {"297", {{0xDD, 0xA6, 0xF9}}},
    {"500", {{0xBB, 0x7C, 0x5D}, {0xBC, 0xAF, 0x7C}}},
    {"871", {{0x4A, 0xFE, 0xDE}, {0xC0, 0xDE, 0xFE}, {0xE0, 0xB4, 0x27}}},
};

// Positions glibc's table has no ISO 8859-1 character for: its IBM274 holds only the
// 96 characters of the old Belgian page; its IBM285 has the overline at 0xA1.
const std::map<std::string, int> kUnmapped = {{"274", 96}, {"285", 1}};

int IconvChar(iconv_t cd, uint8_t b) {
    char in = char(b);
    char out[4];
    char* ip = &in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || op != out + 1)
        return -1;
    return static_cast<unsigned char>(out[0]);
}

TEST(CodePageIconv, DiffersOnlyWhereListed) {
    for (int i = 0; i < kCodePageCount; ++i) {
        const std::string name = kCodePageNames[i];
        SCOPED_TRACE(name);
        iconv_t cd = iconv_open("ISO-8859-1", ("IBM" + name).c_str());
        ASSERT_NE(cd, iconv_t(-1));
        CodePage p;
        ASSERT_TRUE(BuildCodePage(name.c_str(), p));

        std::map<uint8_t, Diff> base, page;
        for (const Diff& d : kBase)
            base[d.ebcdic] = d;
        for (const Diff& d : kPageDiffs.at(name))
            page[d.ebcdic] = d;
        int unmapped = 0;
        // Controls and 0x00 are the terminal option's own; compare the printable range.
        for (int b = 0x40; b < 0xFF; ++b) {
            const uint8_t e = uint8_t(b);
            int ic = IconvChar(cd, e);
            if (ic < 0) {
                ++unmapped;
                continue;
            }
            const Diff* d = nullptr;
            if (page.count(e))
                d = &page[e];
            else if (base.count(e) && p[e] == base[e].ours) // not set by the change list
                d = &base[e];
            if (!d) {
                EXPECT_EQ(p[e], ic) << "unlisted difference at 0x" << std::hex << b;
            } else {
                EXPECT_EQ(ic, d->iconvChar) << "iconv at 0x" << std::hex << b;
                EXPECT_EQ(p[e], d->ours) << "ours at 0x" << std::hex << b;
            }
        }
        auto u = kUnmapped.find(name);
        EXPECT_EQ(unmapped, u == kUnmapped.end() ? 0 : u->second);
        iconv_close(cd);
    }
}

} // namespace
