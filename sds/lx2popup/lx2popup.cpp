// Catalogue check and repair of the layered provider: quietly, or after the user agreed.
#include "popup_window.h"
#include "registry_catalogue.h"
#include "resource.h"

#include <windows.h>

using namespace sds;

namespace {
template <size_t N> void LoadText(HINSTANCE inst, UINT id, char (&out)[N]) {
    if (LoadStringA(inst, id, out, N) <= 0)
        out[0] = 0;
}
} // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show) {
    const bool popup = ReadPopupMode();
    PopupTexts texts{};
    LoadText(inst, IDS_APP_TITLE, texts.title);
    LoadText(inst, IDS_WINDOW_CLASS, texts.windowClass);
    LoadText(inst, IDS_WINDOW_TEXT, texts.notice);
    LoadText(inst, IDS_WARNING, texts.warning);
    LoadText(inst, IDS_WARNING_CAPTION, texts.caption);
    PopupWindow window(popup, texts);
    if (!window.Create())
        return 1;
    ShowWindow(window.hwnd(), popup ? show : SW_HIDE);
    UpdateWindow(window.hwnd());
    HACCEL keys = LoadAcceleratorsA(inst, MAKEINTRESOURCEA(IDR_LX2POPUP));
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (!TranslateAcceleratorA(window.hwnd(), keys, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}
