#include "dialog_items_win32.h"

#include "app.h"
#include "check_list_box.h"
#include "ui_calls.h"

#include <vector>

namespace qfw {

uint32_t HwndDialogItems::Number(int id, bool* ok) {
    BOOL translated = FALSE;
    UINT v = GetDlgItemInt(dialog_, id, &translated, FALSE);
    if (ok)
        *ok = translated != FALSE;
    return translated ? v : 0;
}

void HwndDialogItems::SetNumber(int id, uint32_t value) {
    SetDlgItemInt(dialog_, id, value, FALSE);
}

std::string HwndDialogItems::Text(int id) {
    HWND h = GetDlgItem(dialog_, id);
    if (!h)
        return std::string();
    const int n = GetWindowTextLengthA(h);
    std::vector<char> buf(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
    const int got = GetWindowTextA(h, buf.data(), static_cast<int>(buf.size()));
    return std::string(buf.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

bool HwndDialogItems::Checked(int id) {
    return IsDlgButtonChecked(dialog_, id) == BST_CHECKED;
}

void HwndDialogItems::SetChecked(int id, bool on) {
    if (GetDlgItem(dialog_, id))
        CheckDlgButton(dialog_, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void HwndDialogItems::Enable(int id, bool on) {
    if (HWND h = GetDlgItem(dialog_, id))
        EnableWindow(h, on);
}

void HwndDialogItems::Show(int id, bool on) {
    if (HWND h = GetDlgItem(dialog_, id))
        ShowWindow(h, on ? SW_SHOW : SW_HIDE);
}

void HwndDialogItems::Focus(int id) {
    // Moves the dialog's focus as the Tab key would; an edit's text is selected.
    if (HWND h = GetDlgItem(dialog_, id))
        SendMessageA(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(h), TRUE);
}

void HwndDialogItems::AddListEntry(int id, const std::string& text) {
    SendDlgItemMessageA(dialog_, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

int HwndDialogItems::ListSelection(int id) {
    LRESULT sel = SendDlgItemMessageA(dialog_, id, CB_GETCURSEL, 0, 0);
    return sel == CB_ERR ? -1 : static_cast<int>(sel);
}

void HwndDialogItems::SelectListEntry(int id, int index) {
    const LRESULT n = SendDlgItemMessageA(dialog_, id, CB_GETCOUNT, 0, 0);
    const WPARAM sel =
        index >= 0 && index < n ? static_cast<WPARAM>(index) : static_cast<WPARAM>(-1);
    SendDlgItemMessageA(dialog_, id, CB_SETCURSEL, sel, 0);
}

void HwndDialogItems::AddCheckEntry(int id, const std::string& text, bool checked) {
    CheckListBox(GetDlgItem(dialog_, id)).Add(text, checked);
}

int HwndDialogItems::EntryCount(int id) {
    return CheckListBox(GetDlgItem(dialog_, id)).Count();
}

std::string HwndDialogItems::EntryText(int id, int index) {
    return CheckListBox(GetDlgItem(dialog_, id)).Text(index);
}

bool HwndDialogItems::EntryChecked(int id, int index) {
    return CheckListBox(GetDlgItem(dialog_, id)).Checked(index);
}

ItemRect HwndDialogItems::WindowRect() {
    RECT r{};
    GetWindowRect(dialog_, &r);
    return ItemRect{r.left, r.top, r.right, r.bottom};
}

void HwndDialogItems::AddCheckBox(int id, const char* text, const ItemRect& c) {
    HWND h = CreateWindowExA(
        0, "BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, c.left, c.top,
        c.right - c.left, c.bottom - c.top, dialog_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    if (h)
        SendMessageA(h, WM_SETFONT, SendMessageA(dialog_, WM_GETFONT, 0, 0), TRUE);
}

int HwndDialogItems::Message(const char* text, unsigned style) {
    WinApp* app = WinApp::Current();
    HWND owner = GetAncestor(dialog_, GA_ROOT);
    return ShowMessageBox(owner, text, app ? app->app_title() : "", style);
}

} // namespace qfw
