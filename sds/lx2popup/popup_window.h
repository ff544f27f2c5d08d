// The one window of lx2popup: paints its notice, shows the warning in popup mode, and
// does the work (check, or reinstall) when it receives kWorkMessage.
#pragma once

#include "window.h"

namespace sds {

inline constexpr UINT kWorkMessage = 1124;

struct PopupTexts {
    char title[64];
    char windowClass[64];
    char notice[128];
    char warning[512];
    char caption[64];
};

class PopupWindow : public qfw::Window {
public:
    PopupWindow(bool popupMode, const PopupTexts& texts) : popup_(popupMode), texts_(texts) {}
    bool Create();

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void OnCreate();
    void OnPaint();
    void OnWork();
    bool OnCommand(WORD id);
    // The warning box; OK asks for the work.
    void ShowWarning();
    void CheckWinsock();

    bool popup_;
    PopupTexts texts_;
};

} // namespace sds
