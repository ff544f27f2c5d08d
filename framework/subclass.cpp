#include "subclass.h"

namespace qfw {

namespace {
constexpr char kProp[] = "qfw.Subclass";
}

bool Subclass::Attach(HWND control, Handler handler) {
    Detach();
    if (!control || GetPropA(control, kProp))
        return false;
    hwnd_ = control;
    handler_ = std::move(handler);
    SetPropA(control, kProp, this);
    original_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass::Proc)));
    return original_ != nullptr;
}

void Subclass::Detach() {
    if (!hwnd_)
        return;
    if (IsWindow(hwnd_)) {
        SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        RemovePropA(hwnd_, kProp);
    }
    hwnd_ = nullptr;
    original_ = nullptr;
}

LRESULT CALLBACK Subclass::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = static_cast<Subclass*>(GetPropA(h, kProp));
    if (!self)
        return DefWindowProcA(h, msg, wp, lp);
    LRESULT result = 0;
    if (msg != WM_NCDESTROY && self->handler_ && self->handler_(msg, wp, lp, &result))
        return result;
    WNDPROC original = self->original_;
    if (msg == WM_NCDESTROY)
        self->Detach();
    return CallWindowProcA(original, h, msg, wp, lp);
}

} // namespace qfw
