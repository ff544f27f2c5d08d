// What a dialog's code asks of its controls, without windows.h: the Win32 dialogs answer it
// over their window (dialog_items_win32.h), tests over a table of fake controls.
#pragma once

#include <cstdint>
#include <string>

namespace qfw {

// The message styles the pages use (the values of MB_OK, MB_ICONSTOP, MB_ICONEXCLAMATION).
enum MessageStyle : unsigned {
    kMessageOk = 0x00,
    kMessageStop = 0x10,
    kMessageExclamation = 0x30,
};

struct ItemRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class DialogItems {
public:
    virtual ~DialogItems() = default;

    // As GetDlgItemInt without sign: *ok false (and 0) for an empty or unreadable field.
    virtual uint32_t Number(int id, bool* ok) = 0;
    virtual void SetNumber(int id, uint32_t value) = 0;
    virtual std::string Text(int id) = 0;
    virtual bool Checked(int id) = 0;
    // A missing control is passed over.
    virtual void SetChecked(int id, bool on) = 0;
    virtual void Enable(int id, bool on) = 0;
    virtual void Show(int id, bool on) = 0;
    // Focus to the control; an edit's text is selected too.
    virtual void Focus(int id) = 0;

    // Drop-down lists: the selected entry's index, -1 when none is selected.
    virtual void AddListEntry(int id, const std::string& text) = 0;
    virtual int ListSelection(int id) = 0;
    // An index outside the list selects nothing.
    virtual void SelectListEntry(int id, int index) = 0;

    // Lists of check boxes.
    virtual void AddCheckEntry(int id, const std::string& text, bool checked) = 0;
    virtual int EntryCount(int id) = 0;
    // The whole text, however long.
    virtual std::string EntryText(int id, int index) = 0;
    virtual bool EntryChecked(int id, int index) = 0;

    // The dialog's window rectangle (pixels, screen).
    virtual ItemRect WindowRect() = 0;
    // A self-checking, tab-stop check box made at run time in the dialog's font.
    virtual void AddCheckBox(int id, const char* text, const ItemRect& client) = 0;

    // A message box owned by the dialog; returns the button pressed.
    virtual int Message(const char* text, unsigned style) = 0;

    // As CheckRadioButton: id checked, the others of first..last cleared.
    void CheckRadio(int first, int last, int id) {
        for (int i = first; i <= last; ++i)
            SetChecked(i, i == id);
    }
    // The id of the checked button of first..last, 0 when none is checked.
    int CheckedRadio(int first, int last) {
        for (int i = first; i <= last; ++i)
            if (Checked(i))
                return i;
        return 0;
    }
};

} // namespace qfw
