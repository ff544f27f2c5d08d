#include "window.h"

namespace qfw {

namespace {
// The window being created on this thread: messages come before WM_NCCREATE
// (WM_GETMINMAXINFO among them) and must reach the object too.
thread_local Window* t_creating = nullptr;
} // namespace

Window::~Window() {
    Destroy();
}

void Window::Destroy() {
    if (hwnd_ && IsWindow(hwnd_))
        DestroyWindow(hwnd_);
}

bool Window::CreateEx(DWORD ex_style, const char* class_name, const char* title, DWORD style, int x,
                      int y, int cx, int cy, HWND parent, HMENU menu_or_id, HICON icon) {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExA(inst, class_name, &wc)) {
        wc = WNDCLASSEXA{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Window::Thunk;
        wc.hInstance = inst;
        wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.hIcon = icon;
        wc.lpszClassName = class_name;
        if (!RegisterClassExA(&wc))
            return false;
    }
    Window* outer = t_creating;
    t_creating = this;
    HWND h = CreateWindowExA(ex_style, class_name, title, style, x, y, cx, cy, parent, menu_or_id,
                             inst, this);
    t_creating = outer;
    return h != nullptr;
}

LRESULT Window::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    return Default(msg, wp, lp);
}

LRESULT CALLBACK Window::Thunk(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    if (!self && t_creating && !t_creating->hwnd_) {
        self = t_creating;
        self->hwnd_ = h;
        SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    if (!self)
        return DefWindowProcA(h, msg, wp, lp);
    LRESULT r = self->WindowProc(msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(h, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        self->OnNcDestroy();
    }
    return r;
}

} // namespace qfw
