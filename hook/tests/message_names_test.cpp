#include "message_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace qor::hook;

namespace {

bool FakeRegistered(uint32_t m, char* out, size_t cap, uint32_t* error) {
    if (m == 0xC1F0) {
        std::snprintf(out, cap, "WM_QOR_REFRESH");
        return true;
    }
    *error = 1168;
    return false;
}

std::string Name(const char* cls, uint64_t m) {
    char out[300];
    return GetMessageName(cls, m, FakeRegistered, out, sizeof out);
}

} // namespace

TEST(MessageNames, RangeBoundaries) {
    struct Case {
        const char* cls;
        uint64_t m;
        const char* name;
    };
    const Case cases[] = {
        {"Button", 0x0000, "WM_NULL"},
        {"Button", 0x0100, "WM_KEYFIRST"},
        {"Button", 0x010F, "WM_IME_COMPOSITION"},
        {"Button", 0x00E6, "SBM_SETRANGEREDRAW"},
        {"Button", 0x00E3, "SBM_GETRANGE"},
        {"Button", 0x00E4, "SBM_ENABLE_ARROWS"},
        {"Button", 0x037F, "WM_AFXLAST"},
        {"Button", 0x038F, "WM_PENWINLAST"},
        {"Button", 0x0390, "WM_ERROR[0x0390]"},
        {"Button", 0x03FF, "WM_ERROR[0x03FF]"},
        {"Button", 0x0400, "WM_USER+0[0x0400]"},
        {"Button", 0x7FFF, "WM_USER+31743[0x7FFF]"},
        {"Button", 0x8000, "WM_APP+0[0x8000]"},
        {"Button", 0xC000, "WM_APP+16384[0xC000]"},
        {"Button", 0xC0FF, "WM_APP+16639[0xC0FF]"},
        {"Button", 0xC100, "WRM[0xC100]Error:1168"},
        {"Button", 0xC1F0, "WM_QOR_REFRESH"},
        {"Button", 0x10000, "NO_MESSAGE[0x10000]"},
        {"SysListView32", 0x1000, "LVM_GETBKCOLOR"},
        {"SysListView32", 0x108B, "LVM_GETBKIMAGEW"},
        {"SysListView32", 0x1020, "WM_USER+3104[0x1020]"},
        {"SysListView32", 0x0201, "WM_LBUTTONDOWN"},
        {"Static", 0x1000, "WM_USER+3072[0x1000]"},
        {"syslistview32", 0x1000, "WM_USER+3072[0x1000]"},
        {"msctls_statusbar32", 0x401, "SB_SETTEXTA"},
        {"msctls_hotkey32", 0x403, "HKM_SETRULES"},
        {"commctrl_DragListMsg", 0x485, "DL_BEGINDRAG"},
        {"commctrl_DragListMsg", 0x488, "DL_CANCELDRAG"},
        {"SysTreeView32", 0x1141, "TVM_EDITLABELW"},
        {"tooltips_class32", 0x43B, "TTM_GETCURRENTTOOLW"},
        {"msctls_trackbar32", 0x400, "TBM_GETPOS"},
        {"msctls_statusbar32", 0x2006, "SB_GETUNICODEFORMAT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Name(c.cls, c.m), c.name) << c.cls << " " << c.m;
}

TEST(MessageNames, StandardTableOrderAndFirstRowWins) {
    // Every name of the standard table is found again by its number unless an earlier row
    // holds the same number.
    for (size_t i = 0; i < kStandardMessageCount; ++i) {
        const uint32_t m = kStandardMessages[i].message;
        EXPECT_LT(m, 0x390u) << kStandardMessages[i].name;
        size_t first = i;
        for (size_t j = 0; j < i; ++j)
            if (kStandardMessages[j].message == m) {
                first = j;
                break;
            }
        EXPECT_STREQ(LookupMessageName(kStandardMessages, kStandardMessageCount, m),
                     kStandardMessages[first].name);
    }
    EXPECT_EQ(kClassMessageTableCount, 14u);
    for (size_t i = 0; i < kClassMessageTableCount; ++i)
        EXPECT_GT(kClassMessageTables[i].count, 0u) << kClassMessageTables[i].className;
}
