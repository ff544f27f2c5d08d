// A dialog made from a template of the program's resources. One thunk: `this` comes with
// WM_INITDIALOG and is kept in the window's DWLP_USER; DialogProc fans out to the On...
// members. Non-owning: the window goes with EndDialog or the owner's destruction.
#pragma once

#include <windows.h>

namespace qfw {

class Dialog {
public:
    explicit Dialog(UINT template_id) : template_id_(template_id) {}
    virtual ~Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    HWND hwnd() const { return hwnd_; }
    UINT template_id() const { return template_id_; }
    HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
    // The button that ended the dialog (IDOK, IDCANCEL), -1 when it could not be made.
    INT_PTR DoModal(HWND owner);

protected:
    // Answers the dialog manager (TRUE: handled). Override for messages without an On....
    virtual INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp);
    // TRUE lets the dialog manager set the focus.
    virtual BOOL OnInitDialog() { return TRUE; }
    // A command from a control or menu; true when handled.
    virtual bool OnCommand(int id, int code, HWND control);
    // true when handled, *result then goes to DWLP_MSGRESULT.
    virtual bool OnNotify(NMHDR*, LRESULT*) { return false; }
    virtual void OnOK() { EndDialog(hwnd_, IDOK); }
    virtual void OnCancel() { EndDialog(hwnd_, IDCANCEL); }
    // Once the window is gone.
    virtual void OnDestroyed() {}

    // Stores `self` for hwnd and runs the first DialogProc (used by the kinds of dialog
    // whose WM_INITDIALOG carries the object elsewhere).
    static INT_PTR Attach(Dialog* self, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static INT_PTR CALLBACK Route(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

private:
    static INT_PTR CALLBACK Thunk(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static BOOL CALLBACK TellSysColorChange(HWND child, LPARAM);
    UINT template_id_;
    HWND hwnd_ = nullptr;
};

} // namespace qfw
