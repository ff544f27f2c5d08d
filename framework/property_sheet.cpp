#include "property_sheet.h"

namespace qfw {

namespace {
// The sheet being made on this thread: the callback has no parameter of ours.
thread_local PropertySheet* t_starting = nullptr;
} // namespace

int CALLBACK PropertySheet::Callback(HWND hwnd, UINT msg, LPARAM) {
    if (msg == PSCB_INITIALIZED && t_starting)
        t_starting->hwnd_ = hwnd;
    return 0;
}

std::vector<std::string> PropertySheet::PageCaptions(HWND sheet) {
    HWND tab = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    std::vector<std::string> out;
    const int n = static_cast<int>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[64] = {};
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(tab, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
        out.push_back(text);
    }
    return out;
}

INT_PTR PropertySheet::DoModal(HWND owner) {
    std::vector<PROPSHEETPAGEA> descriptors;
    for (PropertyPage* p : pages_) {
        p->sheet_ = this;
        p->created_ = false;
        descriptors.push_back(p->Descriptor());
    }
    PROPSHEETHEADERA h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | (no_apply_ ? PSH_NOAPPLYNOW : 0);
    h.hwndParent = owner;
    h.hInstance = GetModuleHandleA(nullptr);
    h.pszCaption = title_.c_str();
    h.nPages = static_cast<UINT>(descriptors.size());
    h.nStartPage = 0;
    h.ppsp = descriptors.data();
    h.pfnCallback = &PropertySheet::Callback;
    applied_ = false;
    PropertySheet* outer = t_starting;
    t_starting = this;
    const INT_PTR r = ::PropertySheetA(&h);
    t_starting = outer;
    hwnd_ = nullptr;
    for (PropertyPage* p : pages_)
        p->sheet_ = nullptr;
    return r > 0 || applied_ ? IDOK : IDCANCEL;
}

} // namespace qfw
