// One page of a property sheet, made from its dialog template when the sheet first shows
// it. The sheet's notifications become OnSetActive, OnKillActive (false keeps the page:
// the default checks the page's data exchange), OnOK (only for pages that were made) and
// OnCancel.
#pragma once

#include "data_exchange.h"
#include "dialog.h"
#include "dialog_items_win32.h"

#include <commctrl.h>

namespace qfw {

class PropertySheet;

class PropertyPage : public Dialog {
public:
    explicit PropertyPage(UINT template_id) : Dialog(template_id) {}

    // The descriptor PropertySheet takes for this page.
    PROPSHEETPAGEA Descriptor();
    // Whether the sheet has made the page's window.
    bool created() const { return created_; }

protected:
    virtual void DoDataExchange(DataExchange&) {}
    // Runs the exchange; false when a check failed (its message shown, the control focused).
    bool UpdateData(bool save);
    DialogItems& items() {
        items_.set_dialog(hwnd());
        return items_;
    }

    BOOL OnInitDialog() override;
    virtual bool OnSetActive() { return true; }
    virtual bool OnKillActive() { return UpdateData(true); }
    void OnOK() override {}
    void OnCancel() override {}
    bool OnNotify(NMHDR* n, LRESULT* result) override;

private:
    friend class PropertySheet;
    static INT_PTR CALLBACK PageThunk(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    PropertySheet* sheet_ = nullptr;
    bool created_ = false;
    HwndDialogItems items_;
};

} // namespace qfw
