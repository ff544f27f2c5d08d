// A modal property sheet over pages owned by the caller; the first page added is shown
// first.
#pragma once

#include "property_page.h"

#include <string>
#include <vector>
#include <windows.h>

namespace qfw {

class PropertySheet {
public:
    explicit PropertySheet(const char* title) : title_(title ? title : "") {}
    PropertySheet(const PropertySheet&) = delete;
    PropertySheet& operator=(const PropertySheet&) = delete;

    void SetTitle(const char* title) { title_ = title ? title : ""; }
    void AddPage(PropertyPage* page) { pages_.push_back(page); }
    // Before DoModal: the sheet shows OK and Cancel only.
    void RemoveApplyButton() { no_apply_ = true; }
    // IDOK when the sheet closed with OK, IDCANCEL otherwise.
    INT_PTR DoModal(HWND owner);
    // The sheet's window while it is shown.
    HWND hwnd() const { return hwnd_; }
    void NoteApplied() { applied_ = true; }
    // The captions of a sheet's tabs, in order.
    static std::vector<std::string> PageCaptions(HWND sheet);

private:
    static int CALLBACK Callback(HWND hwnd, UINT msg, LPARAM lp);
    std::string title_;
    std::vector<PropertyPage*> pages_;
    bool no_apply_ = false;
    bool applied_ = false;
    HWND hwnd_ = nullptr;
};

} // namespace qfw
