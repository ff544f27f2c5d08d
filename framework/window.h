// Base of every window of ours: one registered class per kind, the object found through
// the window's user data, and a virtual window procedure.
#pragma once

#include <windows.h>

namespace qfw {

class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND hwnd() const { return hwnd_; }
    // Creates the window of our class `class_name` (registered on first use).
    bool CreateEx(DWORD ex_style, const char* class_name, const char* title, DWORD style, int x,
                  int y, int cx, int cy, HWND parent, HMENU menu_or_id, HICON icon = nullptr);
    void Destroy();

protected:
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Default(UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(hwnd_, msg, wp, lp); }
    // Called once the window handle is gone.
    virtual void OnNcDestroy() {}

private:
    static LRESULT CALLBACK Thunk(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    HWND hwnd_ = nullptr;
};

} // namespace qfw
