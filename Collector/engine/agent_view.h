// The frame's view. The transaction list is built into it later; today it owns the tray
// icon's callback (the tray record names the view as owner).
#pragma once

#include "view.h"

inline constexpr UINT kTrayCallbackMessage = WM_USER + 1; // 1025

class CAgentView : public qfw::View {
protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};
