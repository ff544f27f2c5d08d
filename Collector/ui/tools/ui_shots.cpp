// Shows what a person looks at in the Collector's dialogs, one after the other, for
// scripts/ui-shots: the Preferences sheet with all ten pages (DEBUG mode, the Citrix library,
// the terminal option's program), then the About and the Authors dialog. For each it prints
// "shot <name>|<window caption>" once it is painted and waits for a line on its input
// before it goes on. Nothing is stored: the sheet ends with Cancel.
#include "about_dialogs.h"
#include "preferences_sheet.h"
#include "property_sheet.h"
#include "ui_calls.h"

#include "test_preferences_host.h"

#include <commctrl.h>
#include <cstdio>
#include <string>

namespace {

constexpr UINT kShowPages = WM_APP + 1;
constexpr UINT_PTR kShotTimer = 5;

// Prints the line and waits for the script's answer; false when the script has gone.
bool Shot(const std::string& name, const char* caption) {
    std::printf("shot %s|%s\n", name.c_str(), caption);
    std::fflush(stdout);
    char line[16];
    return std::fgets(line, sizeof line, stdin) != nullptr;
}

LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kShowPages)
        return DefWindowProcA(h, msg, wp, lp);
    HWND sheet = PreferencesSheetWindow();
    const std::vector<std::string> captions = qfw::PropertySheet::PageCaptions(sheet);
    for (size_t i = 0; i < captions.size(); ++i) {
        SendMessageA(sheet, PSM_SETCURSEL, i, 0);
        RedrawWindow(sheet, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        char name[80];
        std::snprintf(name, sizeof name, "%02u-%s", static_cast<unsigned>(i + 1),
                      captions[i].c_str());
        if (!Shot(name, qor::prefs::kSheetCaption))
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

HINSTANCE NoOpen(HWND, const char* file, const char*) {
    std::printf("open %s\n", file);
    std::fflush(stdout);
    return reinterpret_cast<HINSTANCE>(33);
}

// A dialog shown until its shot is taken; `settleMs` lets its timers draw first.
template <class D> class ShotDialog : public D {
public:
    template <class... A>
    ShotDialog(const char* name, DWORD settleMs, A... a)
        : D(a...), name_(name), settle_(settleMs) {}

protected:
    BOOL OnInitDialog() override {
        const BOOL r = D::OnInitDialog();
        SetTimer(this->hwnd(), kShotTimer, settle_, nullptr);
        return r;
    }
    INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_TIMER && wp == kShotTimer) {
            KillTimer(this->hwnd(), kShotTimer);
            char caption[80] = {};
            GetWindowTextA(this->hwnd(), caption, sizeof caption);
            Shot(name_, caption);
            EndDialog(this->hwnd(), IDOK);
            return TRUE;
        }
        return D::DialogProc(msg, wp, lp);
    }

private:
    const char* name_;
    DWORD settle_;
};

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
    qfw::SetShellOpenFunction(NoOpen);
    WNDCLASSA wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "UiShots";
    RegisterClassA(&wc);
    HWND owner = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    PostMessageA(owner, kShowPages, 0, 0);
    ShowPreferences(host, owner);
    ShotDialog<CAboutDlg> about("11-About", 300, "V2.0.3");
    about.DoModal(nullptr);
    ShotDialog<CAuthorsDlg> authors("12-Authors", 4000);
    authors.DoModal(nullptr);
    DestroyWindow(owner);
    return 0;
}
