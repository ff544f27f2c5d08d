#include "list_view.h"

#include <commctrl.h>
#include <vector>

namespace qfw {

bool ListView::Create(HWND parent, UINT id, DWORD extra_style) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    hwnd_ = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                            WS_CHILD | WS_VISIBLE | LVS_REPORT | extra_style, 0, 0, 0, 0, parent,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                            GetModuleHandleA(nullptr), nullptr);
    return hwnd_ != nullptr;
}

int ListView::InsertColumn(int index, const char* heading, int width) {
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    c.pszText = const_cast<char*>(heading);
    c.cx = width;
    c.iSubItem = index;
    return static_cast<int>(
        SendMessageA(hwnd_, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&c)));
}

int ListView::InsertItem(int index, const char* text) {
    LVITEMA it{};
    it.mask = LVIF_TEXT;
    it.iItem = index;
    it.pszText = const_cast<char*>(text);
    return static_cast<int>(SendMessageA(hwnd_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)));
}

bool ListView::SetItemText(int row, int column, const char* text) {
    LVITEMA it{};
    it.iSubItem = column;
    it.pszText = const_cast<char*>(text);
    return SendMessageA(hwnd_, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&it)) != 0;
}

std::string ListView::ItemText(int row, int column) const {
    std::vector<char> buf(1024);
    LVITEMA it{};
    it.iSubItem = column;
    it.pszText = buf.data();
    it.cchTextMax = static_cast<int>(buf.size());
    SendMessageA(hwnd_, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&it));
    buf.back() = '\0';
    return buf.data();
}

bool ListView::DeleteItem(int row) {
    return SendMessageA(hwnd_, LVM_DELETEITEM, row, 0) != 0;
}
void ListView::DeleteAllItems() {
    SendMessageA(hwnd_, LVM_DELETEALLITEMS, 0, 0);
}
int ListView::ItemCount() const {
    return static_cast<int>(SendMessageA(hwnd_, LVM_GETITEMCOUNT, 0, 0));
}
int ListView::ColumnCount() const {
    HWND header = reinterpret_cast<HWND>(SendMessageA(hwnd_, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}
void ListView::Move(const RECT& rc) {
    MoveWindow(hwnd_, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

} // namespace qfw
