// The Collector's main window: placement by mode and profile, the seven-pane status bar,
// and the close and end-of-session paths.
#pragma once

#include "frame.h"
#include "status_bar.h"

inline constexpr int kStatusPaneCount = 7;

class CMainFrame : public qfw::FrameWindow {
public:
    bool PreCreateWindow(CREATESTRUCTA& cs) override;
    void SetStatusText(const char* text) { SetPaneText(0, text); }
    void SetPaneText(int pane, const char* text);
    std::string PaneText(int pane) const { return bar_.PaneText(pane); }
    void SetCaption(const char* text) { SetWindowTextA(hwnd(), text); }
    int on_top() const { return on_top_; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnClose() override;
    bool OnQueryEndSession() override;

private:
    qfw::StatusBar bar_;
    int on_top_ = 0;
};
