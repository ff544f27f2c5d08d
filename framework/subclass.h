// Takes over a control's window procedure for one object; what the handler leaves goes to
// the original procedure. Undone by Detach, the destructor or the window's end.
#pragma once

#include <functional>
#include <windows.h>

namespace qfw {

class Subclass {
public:
    // true when handled; *result is then the message's answer.
    using Handler = std::function<bool(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result)>;

    Subclass() = default;
    ~Subclass() { Detach(); }
    Subclass(const Subclass&) = delete;
    Subclass& operator=(const Subclass&) = delete;

    bool Attach(HWND control, Handler handler);
    void Detach();
    HWND hwnd() const { return hwnd_; }
    LRESULT CallOriginal(UINT msg, WPARAM wp, LPARAM lp) {
        return CallWindowProcA(original_, hwnd_, msg, wp, lp);
    }

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    HWND hwnd_ = nullptr;
    WNDPROC original_ = nullptr;
    Handler handler_;
};

} // namespace qfw
