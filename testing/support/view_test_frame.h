// A frame window with the Collector's status-bar panes, for tests that show the list view.
#pragma once

#include <windows.h>

#include "frame.h"
#include "status_bar.h"

struct ViewTestFrame : qfw::FrameWindow {
    qfw::StatusBar bar;
    bool PreCreateWindow(CREATESTRUCTA& cs) override {
        cs.x = 5;
        cs.y = 5;
        cs.cx = 1000;
        cs.cy = 300;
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
