// The About and Authors dialogs under Wine: the version and compile lines, the labels'
// fonts, the pictures reloaded for new system colours, the links (recorded, nothing is
// opened), a blink that gives the text back, and the credits that scroll and stop with the
// dialog.
#include "about_dialogs.h"
#include "ui_calls.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr UINT_PTR kStepTimer = 77;
constexpr UINT kStepMs = 10;
constexpr DWORD kStepDeadlineMs = 3000;

// Steps that run inside the dialog's loop on a timer of their own (posted messages would
// starve the controls' timers); a step that returns false runs again on the next round
// (for conditions that come with timers), until its deadline ends the dialog.
struct Steps {
    std::vector<std::function<bool()>> steps;
    size_t index = 0;
    DWORD deadline = 0;
    bool timedOut = false;
    qfw::Dialog* dialog = nullptr;

    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    static inline Steps* current = nullptr;

    void Round() {
        if (index >= steps.size())
            return;
        if (steps[index]()) {
            ++index;
            deadline = GetTickCount() + kStepDeadlineMs;
        } else if (static_cast<LONG>(GetTickCount() - deadline) > 0) {
            timedOut = true;
            index = steps.size();
            EndDialog(dialog->hwnd(), IDCANCEL);
        }
    }
    void Run(qfw::Dialog& dlg) {
        dialog = &dlg;
        current = this;
        deadline = GetTickCount() + kStepDeadlineMs;
        const UINT_PTR t = SetTimer(nullptr, kStepTimer, kStepMs, &Steps::OnTimer);
        dlg.DoModal(nullptr);
        KillTimer(nullptr, t);
        current = nullptr;
    }
};

void CALLBACK Steps::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (current)
        current->Round();
}

std::vector<std::string> g_opened;
HINSTANCE RecordOpen(HWND, const char* file, const char*) {
    g_opened.push_back(file);
    return reinterpret_cast<HINSTANCE>(33);
}

LOGFONTA FontOf(HWND control) {
    LOGFONTA lf{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    return lf;
}

std::string TextOf(HWND h) {
    char text[256] = {};
    GetWindowTextA(h, text, sizeof text);
    return text;
}

TEST(AboutDialog, TextsFontsPicturesAndLinks) {
    g_opened.clear();
    qfw::SetShellOpenFunction(RecordOpen);
    CAboutDlg dlg("V2.0.3");
    std::string version, compile;
    LOGFONTA versionFont{}, noticeFont{}, linkFont{};
    HBITMAP before = nullptr, after = nullptr, title = nullptr;
    LRESULT cursorAnswer = 0;
    std::string mailBefore, blinkSeen = "unset";
    Steps s;
    s.steps = {
        [&] {
            HWND d = dlg.hwnd();
            version = TextOf(GetDlgItem(d, IDC_VERSION));
            compile = TextOf(GetDlgItem(d, IDC_COMPILE));
            versionFont = FontOf(GetDlgItem(d, IDC_VERSION));
            noticeFont = FontOf(GetDlgItem(d, IDC_NOTICE_1));
            linkFont = FontOf(GetDlgItem(d, IDC_WEB_LINK));
            before = reinterpret_cast<HBITMAP>(
                SendDlgItemMessageA(d, IDC_PRODUCT_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0));
            title = reinterpret_cast<HBITMAP>(
                SendDlgItemMessageA(d, IDC_TITLE_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0));
            SendMessageA(d, WM_SYSCOLORCHANGE, 0, 0);
            after = reinterpret_cast<HBITMAP>(
                SendDlgItemMessageA(d, IDC_PRODUCT_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0));
            for (int id : {IDC_WEB_LINK, IDC_MAIL_LINK})
                SendDlgItemMessageA(d, id, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            cursorAnswer =
                SendDlgItemMessageA(d, IDC_WEB_LINK, WM_SETCURSOR,
                                    reinterpret_cast<WPARAM>(GetDlgItem(d, IDC_WEB_LINK)),
                                    MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            mailBefore = TextOf(dlg.mail_link.hwnd());
            dlg.mail_link.FlashText(true);
            return true;
        },
        // The blink takes the text away on its first tick...
        [&] { return TextOf(dlg.mail_link.hwnd()).empty(); },
        // ...and stopping gives it back whatever the phase.
        [&] {
            dlg.mail_link.FlashText(false);
            blinkSeen = TextOf(dlg.mail_link.hwnd());
            dlg.version_line.FlashText(true); // still blinking when the dialog ends
            return true;
        },
        [&] { return TextOf(dlg.version_line.hwnd()).empty(); },
        [&] {
            EndDialog(dlg.hwnd(), IDOK);
            return true;
        },
    };
    s.Run(dlg);
    qfw::SetShellOpenFunction(nullptr);
    EXPECT_FALSE(s.timedOut);
    EXPECT_EQ(version, "Version V2.0.3");
    EXPECT_TRUE(std::regex_match(compile, std::regex("Compile: [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} "
                                                     "[0-9]{2}:[0-9]{2}:[0-9]{2}")))
        << compile;
    EXPECT_STREQ(versionFont.lfFaceName, "Comic Sans MS");
    EXPECT_EQ(versionFont.lfWeight, FW_BOLD);
    EXPECT_EQ(versionFont.lfHeight, -14);
    EXPECT_STREQ(noticeFont.lfFaceName, "Arial Narrow");
    EXPECT_EQ(noticeFont.lfHeight, -10);
    EXPECT_EQ(linkFont.lfUnderline, 1);
    EXPECT_NE(before, nullptr);
    EXPECT_NE(title, nullptr);
    EXPECT_NE(after, nullptr);
    EXPECT_NE(after, before) << "the picture follows the new 3-D colours";
    EXPECT_EQ(g_opened, (std::vector<std::string>{"http://www.norvak.example/tarnex",
                                                  "mailto:support@norvak.example"}));
    EXPECT_EQ(cursorAnswer, TRUE);
    EXPECT_EQ(blinkSeen, mailBefore);
    EXPECT_FALSE(dlg.version_line.flashing());
}

// The control's pixels, read inside this process.
std::vector<uint32_t> Capture(HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    HDC dc = GetDC(h);
    HDC mem = CreateCompatibleDC(dc);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = r.right;
    bi.bmiHeader.biHeight = -r.bottom;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, b);
    BitBlt(mem, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<uint32_t> out(static_cast<const uint32_t*>(bits),
                              static_cast<const uint32_t*>(bits) + r.right * r.bottom);
    SelectObject(mem, old);
    DeleteObject(b);
    DeleteDC(mem);
    ReleaseDC(h, dc);
    return out;
}

TEST(AuthorsDialog, CreditsScrollAndStopWithTheDialog) {
    CAuthorsDlg dlg;
    size_t lines = 0;
    bool scrolling = false;
    int interval = 0;
    std::vector<uint32_t> first, second;
    DWORD firstAt = 0;
    Steps s;
    s.steps = {
        [&] {
            lines = dlg.credits.LineCount();
            scrolling = dlg.credits.scrolling();
            interval = dlg.credits.interval();
            return true;
        },
        // Past the first line's ticks, so that text is on the roll.
        [&] {
            if (GetTickCount() - firstAt < 600 && firstAt)
                return false;
            if (!firstAt) {
                firstAt = GetTickCount();
                return false;
            }
            first = Capture(dlg.credits.hwnd());
            firstAt = GetTickCount();
            return true;
        },
        [&] {
            if (GetTickCount() - firstAt < 200)
                return false;
            second = Capture(dlg.credits.hwnd());
            EndDialog(dlg.hwnd(), IDOK);
            return true;
        },
    };
    s.Run(dlg);
    EXPECT_FALSE(s.timedOut);
    EXPECT_EQ(lines, 44u);
    EXPECT_TRUE(scrolling);
    EXPECT_EQ(interval, 20);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.size(), second.size());
    EXPECT_NE(first, second) << "the credits rise";
    // The gradient: blue at the left edge, near black at the right (top row, no text there).
    EXPECT_EQ(first[0] & 0xFFFFFF, 0x0000FFu);
    EXPECT_FALSE(dlg.credits.scrolling());
    EXPECT_EQ(dlg.credits.LineCount(), 0u);
}

} // namespace
