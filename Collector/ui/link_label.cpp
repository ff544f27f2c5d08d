#include "link_label.h"

#include "credits.h"
#include "ui_calls.h"

#include <vector>

namespace {
constexpr UINT_PTR kFlashTimer = 1;
constexpr UINT kFlashMs = 500;
} // namespace

CLinkLabel::CLinkLabel() : text_colour_(GetSysColor(COLOR_WINDOWTEXT)) {
    background_ = CreateSolidBrush(GetSysColor(COLOR_3DFACE));
    flash_brush_ = CreateSolidBrush(GetSysColor(COLOR_3DFACE));
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof logfont_, &logfont_);
}

CLinkLabel::~CLinkLabel() {
    StopFlash();
    subclass_.Detach();
    if (font_)
        DeleteObject(font_);
    DeleteObject(background_);
    DeleteObject(flash_brush_);
}

bool CLinkLabel::Attach(HWND dialog, int id) {
    hwnd_ = GetDlgItem(dialog, id);
    if (!subclass_.Attach(
            hwnd_, [this](UINT m, WPARAM w, LPARAM l, LRESULT* r) { return Handle(m, w, l, r); }))
        return false;
    RemakeFont();
    return true;
}

std::string CLinkLabel::WindowText() const {
    const int n = GetWindowTextLengthA(hwnd_);
    std::vector<char> buf(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
    GetWindowTextA(hwnd_, buf.data(), static_cast<int>(buf.size()));
    return buf.data();
}

void CLinkLabel::RemakeFont() {
    HFONT old = font_;
    font_ = CreateFontIndirectA(&logfont_);
    if (hwnd_)
        SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    if (old)
        DeleteObject(old);
}

void CLinkLabel::ReplaceStyle(LONG_PTR bits, bool on, int index) {
    LONG_PTR s = GetWindowLongPtrA(hwnd_, index);
    SetWindowLongPtrA(hwnd_, index, on ? (s | bits) : (s & ~bits));
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

CLinkLabel& CLinkLabel::SetText(const char* text) {
    SetWindowTextA(hwnd_, text);
    saved_text_ = text;
    return *this;
}
CLinkLabel& CLinkLabel::SetTextColor(COLORREF c) {
    text_colour_ = c;
    InvalidateRect(hwnd_, nullptr, TRUE);
    return *this;
}
CLinkLabel& CLinkLabel::SetBkColor(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    DeleteObject(background_);
    background_ = b;
    InvalidateRect(hwnd_, nullptr, TRUE);
    return *this;
}
CLinkLabel& CLinkLabel::SetFontName(const char* face) {
    lstrcpynA(logfont_.lfFaceName, face, sizeof logfont_.lfFaceName);
    RemakeFont();
    return *this;
}
CLinkLabel& CLinkLabel::SetFontSize(int height) {
    logfont_.lfHeight = -height;
    RemakeFont();
    return *this;
}
CLinkLabel& CLinkLabel::SetFontBold(bool on) {
    logfont_.lfWeight = on ? FW_BOLD : FW_NORMAL;
    RemakeFont();
    return *this;
}
CLinkLabel& CLinkLabel::SetFontUnderline(bool on) {
    logfont_.lfUnderline = on ? 1 : 0;
    RemakeFont();
    return *this;
}
CLinkLabel& CLinkLabel::SetFontItalic(bool on) {
    logfont_.lfItalic = on ? 1 : 0;
    RemakeFont();
    return *this;
}
CLinkLabel& CLinkLabel::SetSunken(bool on) {
    ReplaceStyle(WS_EX_STATICEDGE, on, GWL_EXSTYLE);
    return *this;
}
CLinkLabel& CLinkLabel::SetBorder(bool on) {
    ReplaceStyle(WS_BORDER, on, GWL_STYLE);
    return *this;
}
CLinkLabel& CLinkLabel::SetLink(bool on) {
    link_ = on;
    // Without the notify style a static lets the clicks through to its dialog.
    ReplaceStyle(SS_NOTIFY, on, GWL_STYLE);
    return *this;
}
CLinkLabel& CLinkLabel::SetLinkCursor(HCURSOR cursor) {
    cursor_ = cursor;
    return *this;
}

void CLinkLabel::StopFlash() {
    if (timer_ && hwnd_ && IsWindow(hwnd_))
        KillTimer(hwnd_, kFlashTimer);
    timer_ = false;
    // A blink never leaves the label without its text.
    if (flash_mode_ == 1 && hwnd_ && IsWindow(hwnd_))
        SetWindowTextA(hwnd_, saved_text_.c_str());
    flash_mode_ = 0;
}

CLinkLabel& CLinkLabel::FlashText(bool on) {
    StopFlash();
    if (on) {
        saved_text_ = WindowText();
        phase_ = 0;
        timer_ = SetTimer(hwnd_, kFlashTimer, kFlashMs, nullptr) != 0;
        flash_mode_ = 1;
    }
    return *this;
}

CLinkLabel& CLinkLabel::FlashBackground(bool on) {
    StopFlash();
    if (on) {
        phase_ = 0;
        timer_ = SetTimer(hwnd_, kFlashTimer, kFlashMs, nullptr) != 0;
        flash_mode_ = 2;
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
    return *this;
}

HBRUSH CLinkLabel::OnCtlColor(HDC dc) {
    SelectObject(dc, font_);
    ::SetTextColor(dc, text_colour_);
    SetBkMode(dc, TRANSPARENT);
    return flash_mode_ == 2 && phase_ == 0 ? flash_brush_ : background_;
}

bool CLinkLabel::Handle(UINT msg, WPARAM wp, LPARAM, LRESULT* result) {
    switch (msg) {
    case WM_TIMER:
        if (wp != kFlashTimer)
            return false;
        if (flash_mode_ == 1)
            SetWindowTextA(hwnd_, phase_ == 1 ? saved_text_.c_str() : "");
        phase_ ^= 1;
        if (flash_mode_ == 2)
            RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        *result = 0;
        return true;
    case WM_LBUTTONDOWN:
        if (link_) {
            const std::string target =
                qor::credits::LinkTarget(flash_mode_ == 1 ? saved_text_ : WindowText());
            qfw::ShellOpen(GetParent(hwnd_), target.c_str(), nullptr);
        }
        return false;
    case WM_SETCURSOR:
        if (!cursor_)
            return false;
        SetCursor(cursor_);
        *result = TRUE;
        return true;
    case WM_SYSCOLORCHANGE:
        if (flash_brush_)
            DeleteObject(flash_brush_);
        flash_brush_ = CreateSolidBrush(GetSysColor(COLOR_3DFACE));
        return false;
    case WM_DESTROY:
        StopFlash();
        return false;
    default:
        return false;
    }
}
