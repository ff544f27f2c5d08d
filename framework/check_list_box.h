// A list of check boxes over an owner-drawn list box (fixed-height entries with strings):
// each entry's check lies in its item data. The owner forwards WM_DRAWITEM to Draw; a click
// on an entry turns its check over (Attach).
#pragma once

#include "subclass.h"

#include <string>
#include <windows.h>

namespace qfw {

class CheckListBox {
public:
    explicit CheckListBox(HWND list = nullptr) : hwnd_(list) {}
    HWND hwnd() const { return hwnd_; }

    // The entry's index, or LB_ERR.
    int Add(const std::string& text, bool checked);
    int Count() const { return static_cast<int>(SendMessageA(hwnd_, LB_GETCOUNT, 0, 0)); }
    // The whole text, read by its length.
    std::string Text(int i) const;
    bool Checked(int i) const;
    void SetChecked(int i, bool on);
    // The entry at a client point, -1 when none.
    int EntryAt(int x, int y) const;
    // Clicks turn checks over until the list ends.
    bool Attach(Subclass& clicks);

    static void Draw(const DRAWITEMSTRUCT& d);

private:
    HWND hwnd_;
};

} // namespace qfw
