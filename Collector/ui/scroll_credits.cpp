#include "scroll_credits.h"

namespace {
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

// A memory DC with one bitmap selected, restored and freed on every path.
class MemoryDc {
public:
    MemoryDc(HDC like, HBITMAP b) : dc_(CreateCompatibleDC(like)), old_(SelectObject(dc_, b)) {}
    ~MemoryDc() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    operator HDC() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A GDI object selected into a DC for one scope, deleted after.
class SelectedFont {
public:
    SelectedFont(HDC dc, HFONT f) : dc_(dc), font_(f), old_(SelectObject(dc, f)) {}
    ~SelectedFont() {
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_;
};
} // namespace

CScrollCredits::~CScrollCredits() {
    Stop();
    subclass_.Detach();
    DropLineBitmap();
    if (background_)
        DeleteObject(background_);
}

bool CScrollCredits::Attach(HWND dialog, int id) {
    hwnd_ = GetDlgItem(dialog, id);
    return subclass_.Attach(
        hwnd_, [this](UINT m, WPARAM w, LPARAM l, LRESULT* r) { return Handle(m, w, l, r); });
}

void CScrollCredits::SetCredits(const char* text, char separator) {
    roll_.SetLines(qor::credits::SplitLines(text, separator));
}

void CScrollCredits::SetSpeed(int index, int interval) {
    if (index < 0 || index > 2)
        return;
    if (interval > 0)
        speeds_[index] = interval;
    speed_ = index;
}

void CScrollCredits::SetColor(int i, COLORREF c) {
    if (i >= 0 && i < 5)
        colours_[i] = c;
}

void CScrollCredits::SetTextHeight(int i, int height) {
    if (i >= 0 && i < 4)
        heights_[i] = height;
}

bool CScrollCredits::SetBackgroundBitmap(const char* resource) {
    HBITMAP b = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), resource, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!b)
        return false;
    if (background_)
        DeleteObject(background_);
    background_ = b;
    BITMAP bm{};
    GetObjectA(b, sizeof bm, &bm);
    background_w_ = bm.bmWidth;
    background_h_ = bm.bmHeight;
    return true;
}

bool CScrollCredits::Start() {
    if (roll_.lines().empty() || !hwnd_)
        return false;
    DropPicture();
    timer_ = SetTimer(hwnd_, kCreditsTimer, static_cast<UINT>(speeds_[speed_]), nullptr);
    roll_.Restart();
    return timer_ != 0;
}

void CScrollCredits::Stop() {
    if (timer_ && hwnd_ && IsWindow(hwnd_))
        KillTimer(hwnd_, kCreditsTimer);
    timer_ = 0;
    DropPicture();
}

void CScrollCredits::DropPicture() {
    if (picture_)
        DeleteObject(picture_);
    picture_ = nullptr;
}

void CScrollCredits::DropLineBitmap() {
    if (line_bitmap_)
        DeleteObject(line_bitmap_);
    line_bitmap_ = nullptr;
    bitmap_active_ = false;
}

HFONT CScrollCredits::MakeFont(const qor::credits::LineStyle& s) const {
    return CreateFontA(heights_[s.heightIndex], 0, 0, 0, s.weight, 0, 0, 0, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, s.face);
}

void CScrollCredits::FillBackground(HDC dc, const RECT& r) const {
    if (transparent_ && background_) {
        HBRUSH b = CreateSolidBrush(kLightGrey);
        FillRect(dc, &r, b);
        DeleteObject(b);
        return;
    }
    const COLORREF c = colours_[0];
    if (gradient_ < 1 || gradient_ > 4) {
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &r, b);
        DeleteObject(b);
        return;
    }
    const int w = r.right - r.left;
    for (int i = 0; i < 256; ++i) {
        RECT band{r.left + i * w / 256, r.top, r.left + (i + 1) * w / 256, r.bottom};
        if (band.right <= band.left)
            continue;
        using qor::credits::GradientChannel;
        HBRUSH b = CreateSolidBrush(RGB(GradientChannel(gradient_, i, GetRValue(c)),
                                        GradientChannel(gradient_, i, GetGValue(c)),
                                        GradientChannel(gradient_, i, GetBValue(c))));
        FillRect(dc, &band, b);
        DeleteObject(b);
    }
}

void CScrollCredits::Tick() {
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (client.right <= 0 || client.bottom <= 0)
        return;
    HDC screen = GetDC(hwnd_);
    if (!bitmap_active_)
        roll_.Tick();
    const bool taken = roll_.revealed == 0;
    if (!picture_ || picture_size_.cx != client.right || picture_size_.cy != client.bottom) {
        DropPicture();
        picture_ = CreateCompatibleBitmap(screen, client.right, client.bottom);
        picture_size_ = {client.right, client.bottom};
        MemoryDc pic(screen, picture_);
        FillBackground(pic, client);
    }
    {
        MemoryDc pic(screen, picture_);
        if (band_width_ <= 0)
            band_width_ = client.right;
        const int left = (client.right - band_width_) / 2;
        const int h = client.bottom;
        // The band rises by one pixel.
        BitBlt(pic, left, 0, band_width_, h - 1, pic, left, 1, SRCCOPY);
        ++roll_.revealed;
        const qor::credits::LineStyle s = qor::credits::StyleOf(roll_.current());
        if (s.kind == qor::credits::LineKind::Bitmap && taken && !bitmap_active_) {
            DropLineBitmap();
            line_bitmap_ = static_cast<HBITMAP>(
                LoadImageA(GetModuleHandleA(nullptr), s.text.c_str(), IMAGE_BITMAP, 0, 0, 0));
            if (line_bitmap_) {
                BITMAP bm{};
                GetObjectA(line_bitmap_, sizeof bm, &bm);
                line_bitmap_w_ = bm.bmWidth;
                line_bitmap_h_ = bm.bmHeight;
                bitmap_active_ = true;
                roll_.revealed = 1;
            }
        }
        RECT strip{left, h - roll_.revealed, left + band_width_, h};
        if (bitmap_active_) {
            FillBackground(pic, strip);
            MemoryDc bits(screen, line_bitmap_);
            const int x = (client.right - line_bitmap_w_) / 2;
            const int shown = roll_.revealed < line_bitmap_h_ ? roll_.revealed : line_bitmap_h_;
            if (transparent_)
                TransparentBlt(pic, x, h - shown, line_bitmap_w_, shown, bits, 0, 0, line_bitmap_w_,
                               shown, kLightGrey);
            else
                BitBlt(pic, x, h - shown, line_bitmap_w_, shown, bits, 0, 0, SRCCOPY);
            if (roll_.revealed >= line_bitmap_h_) {
                DropLineBitmap();
                roll_.EndBitmapLine();
            }
        } else if (s.kind != qor::credits::LineKind::Empty &&
                   s.kind != qor::credits::LineKind::Bitmap) {
            roll_.lineHeight = heights_[s.heightIndex];
            SelectedFont font(pic, MakeFont(s));
            if (taken && roll_.measureCurrent()) {
                SIZE ext{};
                GetTextExtentPoint32A(pic, s.text.c_str(), static_cast<int>(s.text.size()), &ext);
                if (ext.cx > band_width_) {
                    band_width_ = ext.cx < client.right ? ext.cx : client.right;
                    strip.left = (client.right - band_width_) / 2;
                    strip.right = strip.left + band_width_;
                }
            }
            FillBackground(pic, strip);
            SetBkMode(pic, TRANSPARENT);
            SetTextColor(pic, colours_[s.colourIndex]);
            RECT text{strip.left, h - roll_.revealed, strip.right,
                      h - roll_.revealed + roll_.lineHeight};
            DrawTextA(pic, s.text.c_str(), static_cast<int>(s.text.size()), &text,
                      DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_TOP);
        } else {
            FillBackground(pic, strip);
        }
    }
    Present(screen, client);
    ReleaseDC(hwnd_, screen);
}

void CScrollCredits::Present(HDC target, const RECT& client) const {
    MemoryDc pic(target, picture_);
    if (!background_) {
        BitBlt(target, 0, 0, client.right, client.bottom, pic, 0, 0, SRCCOPY);
        return;
    }
    // The tiled background, the picture over it with its background colour as holes.
    MemoryDc tile(target, background_);
    for (int y = 0; y < client.bottom; y += background_h_)
        for (int x = 0; x < client.right; x += background_w_)
            BitBlt(target, x, y, background_w_, background_h_, tile, 0, 0, SRCCOPY);
    TransparentBlt(target, 0, 0, client.right, client.bottom, pic, 0, 0, client.right,
                   client.bottom, transparent_ ? kLightGrey : colours_[0]);
}

void CScrollCredits::DrawStill(HDC dc, const RECT& client) const {
    FillBackground(dc, client);
    SetBkMode(dc, TRANSPARENT);
    int y = 0;
    for (const std::string& line : roll_.lines()) {
        if (y >= client.bottom)
            break;
        const qor::credits::LineStyle s = qor::credits::StyleOf(line, true);
        if (s.kind == qor::credits::LineKind::Empty || s.kind == qor::credits::LineKind::Bitmap) {
            y += heights_[3];
            continue;
        }
        SelectedFont font(dc, MakeFont(s));
        SetTextColor(dc, colours_[s.colourIndex]);
        RECT r{0, y, client.right, y + heights_[s.heightIndex]};
        DrawTextA(dc, s.text.c_str(), static_cast<int>(s.text.size()), &r,
                  DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_TOP);
        y += heights_[s.heightIndex];
    }
}

bool CScrollCredits::Handle(UINT msg, WPARAM wp, LPARAM, LRESULT* result) {
    switch (msg) {
    case WM_TIMER:
        if (wp != kCreditsTimer)
            return false;
        Tick();
        *result = 0;
        return true;
    case WM_ERASEBKGND:
        *result = 1;
        return true;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        if (!timer_) {
            RECT client{};
            GetClientRect(hwnd_, &client);
            if (picture_)
                Present(dc, client);
            else
                DrawStill(dc, client);
        }
        EndPaint(hwnd_, &ps);
        *result = 0;
        return true;
    }
    case WM_DESTROY:
        Stop();
        DropLineBitmap();
        roll_.SetLines({});
        return false;
    default:
        return false;
    }
}
