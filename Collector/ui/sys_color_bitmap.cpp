#include "sys_color_bitmap.h"

CSysColorBitmap::~CSysColorBitmap() {
    subclass_.Detach();
    if (bitmap_)
        DeleteObject(bitmap_);
}

bool CSysColorBitmap::Attach(HWND dialog, int id) {
    hwnd_ = GetDlgItem(dialog, id);
    return subclass_.Attach(hwnd_, [this](UINT msg, WPARAM, LPARAM, LRESULT*) {
        if (msg == WM_SYSCOLORCHANGE)
            SetBitmap(-1);
        return false;
    });
}

void CSysColorBitmap::SetBitmap(int resource) {
    if (resource != -1)
        resource_ = resource;
    if (resource_ == -1 || !hwnd_)
        return;
    // Mapped only for bitmaps of 256 colours or fewer.
    HBITMAP b =
        static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resource_),
                                        IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
    if (!b)
        return;
    SendMessageA(hwnd_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(b));
    if (bitmap_)
        DeleteObject(bitmap_);
    bitmap_ = b;
}
