// A label with its own font and colours that can act as a link (a click opens its text
// through the shell, "mailto:" for an address) and can flash its text or background. The
// dialog hands it its WM_CTLCOLORSTATIC (OnCtlColor).
#pragma once

#include "subclass.h"

#include <string>
#include <windows.h>

class CLinkLabel {
public:
    CLinkLabel();
    ~CLinkLabel();
    CLinkLabel(const CLinkLabel&) = delete;
    CLinkLabel& operator=(const CLinkLabel&) = delete;

    bool Attach(HWND dialog, int id);
    HWND hwnd() const { return hwnd_; }

    CLinkLabel& SetText(const char* text);
    CLinkLabel& SetTextColor(COLORREF c);
    CLinkLabel& SetBkColor(COLORREF c);
    CLinkLabel& SetFontName(const char* face);
    CLinkLabel& SetFontSize(int height);
    CLinkLabel& SetFontBold(bool on);
    CLinkLabel& SetFontUnderline(bool on);
    CLinkLabel& SetFontItalic(bool on);
    CLinkLabel& SetSunken(bool on);
    CLinkLabel& SetBorder(bool on);
    CLinkLabel& SetLink(bool on);
    CLinkLabel& SetLinkCursor(HCURSOR cursor);
    CLinkLabel& FlashText(bool on);
    CLinkLabel& FlashBackground(bool on);

    // The brush for the static's background, with the label's font and colour in dc.
    HBRUSH OnCtlColor(HDC dc);
    bool flashing() const { return timer_; }

private:
    bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
    void RemakeFont();
    void StopFlash();
    std::string WindowText() const;
    void ReplaceStyle(LONG_PTR bits, bool on, int index);

    HWND hwnd_ = nullptr;
    COLORREF text_colour_;
    HBRUSH background_ = nullptr;
    HBRUSH flash_brush_ = nullptr;
    LOGFONTA logfont_{};
    HFONT font_ = nullptr;
    std::string saved_text_;
    int phase_ = 0;
    bool timer_ = false;
    bool link_ = true;
    int flash_mode_ = 0; // 0 none, 1 text, 2 background
    HCURSOR cursor_ = nullptr;
    qfw::Subclass subclass_;
};
