// Shows the Preferences sheet with all ten pages (DEBUG mode, the Citrix library, the
// terminal option's program), one page after the other, for scripts/ui-shots: for each page
// it prints "page <index> <caption>" once the page is painted and waits for a line on its
// input before it goes on. Nothing is stored: the sheet ends with Cancel.
#include "preferences_sheet.h"
#include "property_sheet.h"
#include "ui_calls.h"

#include "test_preferences_host.h"

#include <commctrl.h>
#include <cstdio>
#include <string>

namespace {

constexpr UINT kShowPages = WM_APP + 1;

LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kShowPages)
        return DefWindowProcA(h, msg, wp, lp);
    HWND sheet = PreferencesSheetWindow();
    const std::vector<std::string> captions = qfw::PropertySheet::PageCaptions(sheet);
    for (size_t i = 0; i < captions.size(); ++i) {
        SendMessageA(sheet, PSM_SETCURSEL, i, 0);
        RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        std::printf("page %u %s\n", static_cast<unsigned>(i + 1), captions[i].c_str());
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            break;
    }
    SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    return 0;
}

int Box(HWND, const char* text, const char*, UINT) {
    std::printf("message %s\n", text);
    std::fflush(stdout);
    return IDOK;
}

} // namespace

int main() {
    InitCommonControls();
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    TestPreferencesHost host(std::string(temp) + "."); // no QorAgent.Set there: the defaults
    host.citrixApi = true;
    host.dov3270 = true;
    host.mode = 3;
    host.userCount = 4;
    host.modules = {"NOTEPAD.EXE", "IEXPLORE.EXE", "SAPLOGON.EXE", "CALC.EXE", "WORDPAD.EXE"};
    qfw::SetMessageBoxFunction(Box);
    WNDCLASSA wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PreferencesShots";
    RegisterClassA(&wc);
    HWND owner = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    PostMessageA(owner, kShowPages, 0, 0);
    ShowPreferences(host, owner);
    DestroyWindow(owner);
    return 0;
}
