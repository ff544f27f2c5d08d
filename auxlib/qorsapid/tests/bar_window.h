// A status bar of our own for the reader's Wine tests: a child window with a control id that
// paints a BarPicture in one ink and records the commands posted to it.
#pragma once

#include <windows.h>

#include "bar_picture.h"

#include <vector>

namespace sapid_test {

struct BarState {
    const BarPicture* picture = nullptr;
    COLORREF ink = RGB(0, 0, 0);
    std::vector<WPARAM> commands;
};

inline LRESULT CALLBACK BarWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_NCCREATE)
        SetWindowLongPtrA(w, GWLP_USERDATA,
                          LONG_PTR(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams));
    auto* state = reinterpret_cast<BarState*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    if (m == WM_COMMAND && state) {
        state->commands.push_back(wp);
        return 0;
    }
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT r;
        GetClientRect(w, &r);
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        if (state && state->picture)
            for (int x = 0; x < r.right; ++x)
                for (int y = 0; y < r.bottom; ++y)
                    if (state->picture->Black(x, y))
                        SetPixelV(dc, x, y, state->ink);
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

// Dispatches what is queued: a command posted to a bar is queued when the post returns.
inline void DrainQueue() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

// A painted bar on the screen, a child of parent with the given control id.
inline HWND CreateBar(HWND parent, int width, int height, int id, BarState& state) {
    WNDCLASSA c{};
    c.lpfnWndProc = BarWindowProc;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "QorTestStatusBar";
    RegisterClassA(&c); // a second registration fails harmlessly
    HWND bar =
        CreateWindowExA(0, c.lpszClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, &state);
    if (bar)
        UpdateWindow(bar);
    DrainQueue();
    state.commands.clear();
    return bar;
}

// The top-level window that carries the bars.
inline HWND CreateBarHost(int width) {
    return CreateWindowExA(0, "STATIC", "bar host", WS_POPUP | WS_VISIBLE, 0, 0, width, 40, nullptr,
                           nullptr, nullptr, nullptr);
}

} // namespace sapid_test
