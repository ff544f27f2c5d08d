// Status bar over the common control: pane 0 takes what the fixed-width panes leave.
#pragma once

#include <string>
#include <vector>
#include <windows.h>

namespace qfw {

inline constexpr UINT kStatusBarId = 59393;

class StatusBar {
public:
    // widths[0] is ignored (the stretching pane); the others are pixel widths.
    bool Create(HWND parent, UINT id, const std::vector<int>& widths);
    HWND hwnd() const { return hwnd_; }
    int PaneCount() const { return static_cast<int>(widths_.size()); }
    // Recomputes the right edges after the parent changed size.
    void Layout();
    bool SetPaneText(int pane, const char* text);
    std::string PaneText(int pane) const;
    int Height() const;

private:
    HWND hwnd_ = nullptr;
    std::vector<int> widths_;
};

} // namespace qfw
