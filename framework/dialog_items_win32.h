// DialogItems over a dialog's window: the controls found by id with GetDlgItem.
#pragma once

#include "dialog_items.h"

#include <windows.h>

namespace qfw {

class HwndDialogItems : public DialogItems {
public:
    explicit HwndDialogItems(HWND dialog = nullptr) : dialog_(dialog) {}
    void set_dialog(HWND h) { dialog_ = h; }

    uint32_t Number(int id, bool* ok) override;
    void SetNumber(int id, uint32_t value) override;
    std::string Text(int id) override;
    bool Checked(int id) override;
    void SetChecked(int id, bool on) override;
    void Enable(int id, bool on) override;
    void Show(int id, bool on) override;
    void Focus(int id) override;
    void AddListEntry(int id, const std::string& text) override;
    int ListSelection(int id) override;
    void SelectListEntry(int id, int index) override;
    void AddCheckEntry(int id, const std::string& text, bool checked) override;
    int EntryCount(int id) override;
    std::string EntryText(int id, int index) override;
    bool EntryChecked(int id, int index) override;
    ItemRect WindowRect() override;
    void AddCheckBox(int id, const char* text, const ItemRect& client) override;
    // Owned by the dialog's top-level window, captioned with the program's title.
    int Message(const char* text, unsigned style) override;

private:
    HWND dialog_;
};

} // namespace qfw
