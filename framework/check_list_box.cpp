#include "check_list_box.h"

#include <vector>

namespace qfw {

int CheckListBox::Add(const std::string& text, bool checked) {
    LRESULT i = SendMessageA(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (i >= 0)
        SendMessageA(hwnd_, LB_SETITEMDATA, static_cast<WPARAM>(i), checked ? 1 : 0);
    return static_cast<int>(i);
}

std::string CheckListBox::Text(int i) const {
    LRESULT n = SendMessageA(hwnd_, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (n == LB_ERR || n < 0)
        return std::string();
    std::vector<char> buf(static_cast<size_t>(n) + 1, '\0');
    LRESULT got = SendMessageA(hwnd_, LB_GETTEXT, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(buf.data()));
    if (got == LB_ERR || got < 0)
        return std::string();
    return std::string(buf.data(), static_cast<size_t>(got) <= static_cast<size_t>(n)
                                       ? static_cast<size_t>(got)
                                       : static_cast<size_t>(n));
}

bool CheckListBox::Checked(int i) const {
    LRESULT d = SendMessageA(hwnd_, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    return d != LB_ERR && d != 0;
}

void CheckListBox::SetChecked(int i, bool on) {
    if (SendMessageA(hwnd_, LB_SETITEMDATA, static_cast<WPARAM>(i), on ? 1 : 0) == LB_ERR)
        return;
    RECT r{};
    if (SendMessageA(hwnd_, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)) !=
        LB_ERR)
        InvalidateRect(hwnd_, &r, FALSE);
}

int CheckListBox::EntryAt(int x, int y) const {
    LRESULT r = SendMessageA(hwnd_, LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y));
    // The high word is 1 when the point lies outside every entry.
    if (HIWORD(r) != 0)
        return -1;
    const int i = LOWORD(r);
    return i < Count() ? i : -1;
}

bool CheckListBox::Attach(Subclass& clicks) {
    HWND list = hwnd_;
    return clicks.Attach(list, [list](UINT msg, WPARAM, LPARAM lp, LRESULT* result) {
        if (msg != WM_LBUTTONDOWN && msg != WM_LBUTTONDBLCLK)
            return false;
        CheckListBox box(list);
        const int i = box.EntryAt(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
        if (i >= 0)
            box.SetChecked(i, !box.Checked(i));
        SetFocus(list);
        *result = 0;
        return true;
    });
}

void CheckListBox::Draw(const DRAWITEMSTRUCT& d) {
    if (d.itemID == static_cast<UINT>(-1))
        return;
    CheckListBox box(d.hwndItem);
    RECT r = d.rcItem;
    const bool enabled = IsWindowEnabled(d.hwndItem) != 0;
    FillRect(d.hDC, &r, GetSysColorBrush(COLOR_WINDOW));
    const int side = r.bottom - r.top - 2;
    RECT check{r.left + 1, r.top + 1, r.left + 1 + side, r.top + 1 + side};
    UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
    if (box.Checked(static_cast<int>(d.itemID)))
        state |= DFCS_CHECKED;
    if (!enabled)
        state |= DFCS_INACTIVE;
    DrawFrameControl(d.hDC, &check, DFC_BUTTON, state);
    RECT text = r;
    text.left = check.right + 4;
    const std::string t = box.Text(static_cast<int>(d.itemID));
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    DrawTextA(d.hDC, t.c_str(), static_cast<int>(t.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

} // namespace qfw
