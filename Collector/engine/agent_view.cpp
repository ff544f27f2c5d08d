#include "agent_view.h"

#include "agent_app.h"

LRESULT CAgentView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kTrayCallbackMessage) {
        // A double click on the icon brings a shown Collector to the front; the icon's
        // menu comes with the transaction list.
        if (lp == WM_LBUTTONDBLCLK && !CAgentApp::IsHiddenMode()) {
            HWND main = CAgentApp::Get() ? CAgentApp::Get()->main_hwnd() : nullptr;
            if (main) {
                ShowWindow(main, SW_SHOWNORMAL);
                SetForegroundWindow(main);
            }
        }
        return 0;
    }
    return qfw::View::WindowProc(msg, wp, lp);
}
