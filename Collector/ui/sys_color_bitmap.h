// A static picture whose grey shades follow the Windows 3-D colours: the bitmap is loaded
// mapped to them and loaded again when the system colours change.
#pragma once

#include "subclass.h"

#include <windows.h>

class CSysColorBitmap {
public:
    CSysColorBitmap() = default;
    ~CSysColorBitmap();
    CSysColorBitmap(const CSysColorBitmap&) = delete;
    CSysColorBitmap& operator=(const CSysColorBitmap&) = delete;

    bool Attach(HWND dialog, int id);
    // A bitmap resource; -1 loads the current one again.
    void SetBitmap(int resource);
    HBITMAP bitmap() const { return bitmap_; }

private:
    HWND hwnd_ = nullptr;
    int resource_ = -1;
    HBITMAP bitmap_ = nullptr;
    qfw::Subclass subclass_;
};
