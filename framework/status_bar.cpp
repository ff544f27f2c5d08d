#include "status_bar.h"

#include <commctrl.h>

namespace qfw {

bool StatusBar::Create(HWND parent, UINT id, const std::vector<int>& widths) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    hwnd_ = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | CCS_BOTTOM, 0, 0, 0, 0,
                            parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                            GetModuleHandleA(nullptr), nullptr);
    if (!hwnd_)
        return false;
    widths_ = widths;
    Layout();
    return true;
}

void StatusBar::Layout() {
    if (!hwnd_)
        return;
    SendMessageA(hwnd_, WM_SIZE, 0, 0);
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    std::vector<int> edges(widths_.size());
    int right = rc.right;
    // Pane i ends where pane i+1 begins; the last pane runs to the edge.
    for (size_t i = widths_.size(); i-- > 1;) {
        edges[i] = (i + 1 == widths_.size()) ? -1 : right;
        right -= widths_[i];
    }
    if (!widths_.empty())
        edges[0] = widths_.size() == 1 ? -1 : (right > 0 ? right : 0);
    SendMessageA(hwnd_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    // Pane 0 has no border.
    if (!widths_.empty()) {
        std::string t0 = PaneText(0);
        SendMessageA(hwnd_, SB_SETTEXTA, 0 | SBT_NOBORDERS, reinterpret_cast<LPARAM>(t0.c_str()));
    }
}

bool StatusBar::SetPaneText(int pane, const char* text) {
    if (!hwnd_ || pane < 0 || pane >= PaneCount())
        return false;
    WPARAM w = static_cast<WPARAM>(pane) | (pane == 0 ? SBT_NOBORDERS : 0);
    SendMessageA(hwnd_, SB_SETTEXTA, w, reinterpret_cast<LPARAM>(text ? text : ""));
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return true;
}

std::string StatusBar::PaneText(int pane) const {
    if (!hwnd_ || pane < 0 || pane >= PaneCount())
        return {};
    LRESULT len = LOWORD(SendMessageA(hwnd_, SB_GETTEXTLENGTHA, pane, 0));
    std::string s(static_cast<size_t>(len) + 1, '\0');
    SendMessageA(hwnd_, SB_GETTEXTA, pane, reinterpret_cast<LPARAM>(&s[0]));
    s.resize(static_cast<size_t>(len));
    return s;
}

int StatusBar::Height() const {
    if (!hwnd_)
        return 0;
    RECT rc{};
    GetWindowRect(hwnd_, &rc);
    return rc.bottom - rc.top;
}

} // namespace qfw
