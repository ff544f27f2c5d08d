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

TEST(MessageNames, ClassTablesHaveTheirRowsAndBounds) {
    struct Row {
        const char* cls;
        const char* handler;
        size_t rows;
        const char* first;
        const char* last;
    };
    const Row rows[] = {
        {"msctls_statusbar32", "SB_MsgHandler", 25, "SB_SETTEXTA", "SB_GETUNICODEFORMAT"},
        {"msctls_trackbar32", "TK_MsgHandler", 35, "TBM_GETPOS", "TBM_GETUNICODEFORMAT"},
        {"ToolbarWindow32", "TB_MsgHandler", 90, "TB_ENABLEBUTTON", "TB_GETUNICODEFORMAT"},
        {"ReBarWindow32", "RB_MsgHandler", 41, "RB_INSERTBANDA", "RB_GETUNICODEFORMAT"},
        {"ComboBoxEx32", "CBxMsgHandler", 23, "CBEM_INSERTITEMA", "CCM_GETUNICODEFORMAT"},
        {"SysHeader32", "HDMMsgHandler", 24, "HDM_GETITEMCOUNT", "HDM_GETUNICODEFORMAT"},
        {"SysListView32", "LVMMsgHandler", 89, "LVM_GETBKCOLOR", "LVM_GETBKIMAGEW"},
        {"SysTreeView32", "TVMMsgHandler", 41, "TVM_INSERTITEMA", "TVM_EDITLABELW"},
        {"tooltips_class32", "TT_MsgHandler", 38, "TTM_ACTIVATE", "TTM_GETCURRENTTOOLW"},
        {"msctls_progress32", "PB_MsgHandler", 15, "PBM_SETRANGE", "CCM_GETUNICODEFORMAT"},
        {"msctls_hotkey32", "HK_MsgHandler", 3, "HKM_SETHOTKEY", "HKM_SETRULES"},
        {"commctrl_DragListMsg", "DL_MsgHandler", 4, "DL_BEGINDRAG", "DL_CANCELDRAG"},
        {"msctls_updown32", "UC_MsgHandler", 18, "UDM_SETRANGE", "UDM_GETUNICODEFORMAT"},
        {"SysTabControl32", "TCMMsgHandler", 36, "TCM_GETIMAGELIST", "TCM_GETUNICODEFORMAT"},
    };
    ASSERT_EQ(kClassMessageTableCount, sizeof rows / sizeof rows[0]);
    for (size_t i = 0; i < kClassMessageTableCount; ++i) {
        const ClassMessageTable& t = kClassMessageTables[i];
        const Row& want = rows[i];
        SCOPED_TRACE(want.cls);
        EXPECT_STREQ(t.className, want.cls);
        EXPECT_STREQ(t.handler, want.handler);
        ASSERT_EQ(t.count, want.rows);
        EXPECT_STREQ(t.rows[0].name, want.first);
        EXPECT_STREQ(t.rows[t.count - 1].name, want.last);
        for (size_t r = 0; r < t.count; ++r) {
            if (r > 0) {
                EXPECT_LE(t.rows[r - 1].message, t.rows[r].message) << t.rows[r].name;
            }
            // Every row's number, sent to a window of the class, is named by the first row
            // that holds it.
            size_t first = r;
            while (first > 0 && t.rows[first - 1].message == t.rows[r].message)
                --first;
            EXPECT_GE(t.rows[r].message, 0x400u) << t.rows[r].name;
            EXPECT_LT(t.rows[r].message, 0x8000u) << t.rows[r].name;
            EXPECT_EQ(Name(want.cls, t.rows[r].message), t.rows[first].name);
        }
    }
}

TEST(MessageNames, ClassTableEdges) {
    struct Case {
        const char* cls;
        uint32_t m;
        const char* name;
    };
    const Case cases[] = {
        // First rows, last rows and the numbers just outside them.
        {"msctls_statusbar32", 0x400, "WM_USER+0[0x0400]"},
        {"msctls_statusbar32", 0x405, "WM_USER+5[0x0405]"},
        {"msctls_statusbar32", 0x2004, "CCM_GETDROPTARGET"},
        {"msctls_statusbar32", 0x2007, "WM_USER+7175[0x2007]"},
        {"ToolbarWindow32", 0x2002, "TB_SETCOLORSCHEME"},
        {"ToolbarWindow32", 0x2001, "WM_USER+7169[0x2001]"},
        {"ReBarWindow32", 0x42B, "RB_PUSHCHEVRON"},
        {"ReBarWindow32", 0x2004, "RB_GETDROPTARGET"},
        {"ReBarWindow32", 0x420, "WM_USER+32[0x0420]"},
        // The generic names come after their ANSI rows, which win.
        {"ComboBoxEx32", 0x401, "CBEM_INSERTITEMA"},
        {"ComboBoxEx32", 0x405, "CBEM_SETITEMA"},
        {"ComboBoxEx32", 0x2001, "CCM_SETBKCOLOR"},
        {"ComboBoxEx32", 0x2006, "CCM_GETUNICODEFORMAT"},
        {"ComboBoxEx32", 0x40F, "WM_USER+15[0x040F]"},
        {"SysHeader32", 0x1215, "HDM_GETBITMAPMARGIN"},
        {"SysHeader32", 0x1217, "HDM_EDITFILTER"},
        {"SysHeader32", 0x1216, "WM_USER+3606[0x1216]"},
        {"tooltips_class32", 0x41D, "TTM_UPDATE"},
        {"tooltips_class32", 0x41E, "WM_USER+30[0x041E]"},
        {"tooltips_class32", 0x432, "TTM_ADDTOOLW"},
        {"msctls_progress32", 0x2001, "PBM_SETBKCOLOR"},
        {"msctls_progress32", 0x2003, "CCM_GETCOLORSCHEME"},
        {"msctls_progress32", 0x40A, "WM_USER+10[0x040A]"},
        {"msctls_updown32", 0x464, "WM_USER+100[0x0464]"},
        {"msctls_updown32", 0x465, "UDM_SETRANGE"},
        {"msctls_updown32", 0x2002, "CCM_SETCOLORSCHEME"},
        {"msctls_updown32", 0x2003, "WM_USER+7171[0x2003]"},
        {"SysTabControl32", 0x1301, "WM_USER+3841[0x1301]"},
        {"SysTabControl32", 0x2004, "CCM_GETDROPTARGET"},
        {"SysTabControl32", 0x2006, "TCM_GETUNICODEFORMAT"},
        {"msctls_trackbar32", 0x40D, "WM_USER+13[0x040D]"},
        {"msctls_hotkey32", 0x404, "WM_USER+4[0x0404]"},
        {"commctrl_DragListMsg", 0x484, "WM_USER+132[0x0484]"},
        {"commctrl_DragListMsg", 0x489, "WM_USER+137[0x0489]"},
        {"SysTreeView32", 0x1103, "WM_USER+3331[0x1103]"},
        {"SysListView32", 0x108C, "WM_USER+3212[0x108C]"},
        // A class table is used only in the user range.
        {"msctls_statusbar32", 0x0200, "WM_MOUSEMOVE"},
        {"msctls_statusbar32", 0x8001, "WM_APP+1[0x8001]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Name(c.cls, c.m), c.name) << c.cls << " 0x" << std::hex << c.m;
}

TEST(MessageNames, StandardTableFamiliesAndDuplicates) {
    ASSERT_EQ(kStandardMessageCount, 357u);
    struct Family {
        const char* prefix;
        size_t rows;
    };
    const Family families[] = {{"WM_", 223}, {"EM_", 38}, {"SBM_", 8}, {"BM_", 8},
                               {"CB_", 35},  {"STM_", 5}, {"LB_", 40}};
    size_t total = 0;
    for (const Family& f : families) {
        size_t n = 0;
        for (size_t i = 0; i < kStandardMessageCount; ++i)
            if (std::strncmp(kStandardMessages[i].name, f.prefix, std::strlen(f.prefix)) == 0)
                ++n;
        EXPECT_EQ(n, f.rows) << f.prefix;
        total += n;
    }
    EXPECT_EQ(total, kStandardMessageCount);

    // Ascending but for SBM_SETRANGEREDRAW, which stands before SBM_GETRANGE.
    std::string out_of_order;
    for (size_t i = 1; i < kStandardMessageCount; ++i)
        if (kStandardMessages[i].message < kStandardMessages[i - 1].message)
            out_of_order += kStandardMessages[i].name + std::string(" ");
    EXPECT_EQ(out_of_order, "SBM_GETRANGE ");
    // Exactly two numbers carry two names.
    std::string doubled;
    for (size_t i = 1; i < kStandardMessageCount; ++i)
        if (kStandardMessages[i].message == kStandardMessages[i - 1].message)
            doubled += kStandardMessages[i].name + std::string(" ");
    EXPECT_EQ(doubled, "WM_KEYDOWN WM_IME_KEYLAST ");

    struct Case {
        uint32_t m;
        const char* name;
    };
    const Case cases[] = {
        {0x0200, "WM_MOUSEMOVE"},     {0x0108, "WM_KEYLAST"},         {0x02A0, "WM_NCMOUSEHOVER"},
        {0x02A2, "WM_NCMOUSELEAVE"},  {0x0360, "WM_QUERYAFXWNDPROC"}, {0x0380, "WM_PENWINFIRST"},
        {0x0004, "WM_ERROR[0x0004]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Name("Button", c.m), c.name) << std::hex << c.m;
}
