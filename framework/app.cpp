#include "app.h"

#include "frame.h"

namespace qfw {

namespace {
WinApp* g_app = nullptr;
constexpr UINT kAppTitleString = 0xE000;
} // namespace

WinApp::WinApp() {
    g_app = this;
    if (!LoadStringA(GetModuleHandleA(nullptr), kAppTitleString, app_title_, sizeof app_title_)) {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, sizeof path - 1);
        char* base = path;
        for (char* p = path; *p; ++p)
            if (*p == '\\' || *p == '/')
                base = p + 1;
        for (char* p = base; *p; ++p)
            if (*p == '.')
                *p = '\0';
        lstrcpynA(app_title_, base, sizeof app_title_);
    }
}

WinApp::~WinApp() {
    template_.reset();
    if (g_app == this)
        g_app = nullptr;
}

WinApp* WinApp::Current() {
    return g_app;
}

void WinApp::SetAppTitle(const char* t) {
    lstrcpynA(app_title_, t, sizeof app_title_);
}

void WinApp::SetRegistryKey(const char* company) {
    profile_.SetRegistryKey(company, app_title_);
}

FrameWindow* WinApp::main_window() const {
    return template_ ? template_->frame() : nullptr;
}

HWND WinApp::main_hwnd() const {
    FrameWindow* f = main_window();
    return f ? f->hwnd() : nullptr;
}

bool WinApp::PreTranslateMessage(MSG* msg) {
    FrameWindow* f = main_window();
    if (f && f->hwnd() && f->accelerators_ &&
        TranslateAcceleratorA(f->hwnd(), f->accelerators_, msg))
        return true;
    return false;
}

bool WinApp::ProcessShellCommand(CommandLineInfo& info) {
    if (info.shell_command == CommandLineInfo::FileNothing)
        return true;
    if (!template_)
        return false;
    return template_->OpenNewDocument(app_title_);
}

bool WinApp::TakeLoopPrivateMessage() {
    bool was = loop_private_pending_;
    loop_private_pending_ = false;
    return was;
}

int WinApp::Run() {
    MSG m{};
    for (;;) {
        BOOL r = GetMessageA(&m, nullptr, 0, 0);
        if (r == 0 || r == -1)
            break;
        if (PreTranslateMessage(&m))
            continue;
        loop_private_pending_ =
            m.message >= kFirstPrivateMessage && m.message <= kLastPrivateMessage;
        TranslateMessage(&m);
        DispatchMessageA(&m);
        loop_private_pending_ = false;
    }
    exit_code_ = static_cast<int>(m.wParam);
    return exit_code_;
}

int RunApplication(WinApp& app) {
    if (!app.InitApplication())
        return 0;
    if (!app.InitInstance())
        return app.ExitInstance();
    app.Run();
    return app.ExitInstance();
}

} // namespace qfw
