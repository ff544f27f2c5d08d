// A frame window with the Collector's status-bar panes, for tests that show the list view.
#pragma once

#include <windows.h>

#include "frame.h"
#include "status_bar.h"

struct ViewTestFrame : qfw::FrameWindow {
    qfw::StatusBar bar;
    // Where the frame is made (screen pixels).
    int x = 5, y = 5, cx = 1000, cy = 300;
    bool PreCreateWindow(CREATESTRUCTA& cs) override {
        cs.x = x;
        cs.y = y;
        cs.cx = cx;
        cs.cy = cy;
        return true;
    }
    int OnCreate(CREATESTRUCTA* cs) override {
        if (qfw::FrameWindow::OnCreate(cs) == -1)
            return -1;
        if (!bar.Create(hwnd(), qfw::kStatusBarId, {0, 130, 100, 75, 20, 65, 35}))
            return -1;
        SetStatusBar(&bar);
        return 0;
    }
};
