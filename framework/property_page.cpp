#include "property_page.h"

#include "property_sheet.h"

namespace qfw {

PROPSHEETPAGEA PropertyPage::Descriptor() {
    PROPSHEETPAGEA p{};
    p.dwSize = sizeof p;
    p.dwFlags = PSP_DEFAULT;
    p.hInstance = GetModuleHandleA(nullptr);
    p.pszTemplate = MAKEINTRESOURCEA(template_id());
    p.pfnDlgProc = &PropertyPage::PageThunk;
    p.lParam = reinterpret_cast<LPARAM>(this);
    return p;
}

bool PropertyPage::UpdateData(bool save) {
    DataExchange x(items(), save);
    DoDataExchange(x);
    return !x.failed();
}

BOOL PropertyPage::OnInitDialog() {
    UpdateData(false);
    return TRUE;
}

bool PropertyPage::OnNotify(NMHDR* n, LRESULT* result) {
    switch (n->code) {
    case PSN_SETACTIVE:
        *result = OnSetActive() ? 0 : -1;
        return true;
    case PSN_KILLACTIVE:
        *result = OnKillActive() ? FALSE : TRUE;
        return true;
    case PSN_APPLY:
        // The control library sends it to the pages it has made; the others keep what was
        // copied into them.
        if (created_)
            OnOK();
        if (sheet_)
            sheet_->NoteApplied();
        *result = PSNRET_NOERROR;
        return true;
    case PSN_RESET:
        OnCancel();
        return true;
    default:
        return false;
    }
}

INT_PTR CALLBACK PropertyPage::PageThunk(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        auto* self = reinterpret_cast<PropertyPage*>(reinterpret_cast<PROPSHEETPAGEA*>(lp)->lParam);
        self->created_ = true;
        return Attach(self, hwnd, msg, wp, lp);
    }
    return Route(hwnd, msg, wp, lp);
}

} // namespace qfw
