// A credits roll over a static control: text lines (styled by their last character, see
// credits.h) and bitmaps rise one pixel a tick over a solid or graded background, drawn into
// an off-screen picture by timer 150.
#pragma once

#include "credits.h"
#include "subclass.h"

#include <string>
#include <windows.h>

inline constexpr UINT_PTR kCreditsTimer = 150;

class CScrollCredits {
public:
    CScrollCredits() = default;
    ~CScrollCredits();
    CScrollCredits(const CScrollCredits&) = delete;
    CScrollCredits& operator=(const CScrollCredits&) = delete;

    bool Attach(HWND dialog, int id);
    HWND hwnd() const { return hwnd_; }

    void SetCredits(const char* text, char separator);
    // Index 0 to 2; interval (ms) replaces that speed's when nonzero. The index is then in use.
    void SetSpeed(int index, int interval = 0);
    void SetColor(int i, COLORREF c);
    void SetTextHeight(int i, int height);
    void SetGradient(int mode) { gradient_ = mode; }
    void SetTransparent(bool on) { transparent_ = on; }
    bool SetBackgroundBitmap(const char* resource);
    bool Start();
    void Stop();

    size_t LineCount() const { return roll_.lines().size(); }
    bool scrolling() const { return timer_ != 0; }
    int interval() const { return speeds_[speed_]; }

private:
    bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
    void Tick();
    void FillBackground(HDC dc, const RECT& r) const;
    void DrawStill(HDC dc, const RECT& client) const;
    void Present(HDC target, const RECT& client) const;
    HFONT MakeFont(const qor::credits::LineStyle& s) const;
    void DropPicture();
    void DropLineBitmap();

    HWND hwnd_ = nullptr;
    COLORREF colours_[5] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 0), RGB(0, 255, 255),
                            RGB(255, 255, 255)};
    int heights_[4] = {12, 19, 21, 20};
    int speeds_[3] = {70, 40, 20};
    int speed_ = 1;
    qor::credits::Roll roll_;
    HBITMAP line_bitmap_ = nullptr;
    int line_bitmap_w_ = 0, line_bitmap_h_ = 0;
    bool bitmap_active_ = false;
    HBITMAP picture_ = nullptr;
    SIZE picture_size_{};
    HBITMAP background_ = nullptr;
    int background_w_ = 0, background_h_ = 0;
    int gradient_ = 0;
    bool transparent_ = false;
    int band_width_ = 0;
    UINT_PTR timer_ = 0;
    qfw::Subclass subclass_;
};
