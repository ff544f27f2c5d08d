// Dov3270: the terminal session option. A hidden window (and an optional tray icon) over
// the socket-data thread and the Collector's command pipe.
#include "notices.h"
#include "option_program.h"
#include "res/dov3270_ids.h"

#include <shellapi.h>

#include <cstring>
#include <ctime>

namespace qor::tn {

namespace {

constexpr UINT kTrayId = 7;
constexpr UINT kTrayCallback = 32870;
constexpr char kVersion[] = "1.1.0 Apr  4 2006 15:52:07";
constexpr char kTrayTip[] = "Tarnex TN3270 Monitor";

Option* g_option;
NOTIFYICONDATAA g_tray;
bool g_trayAdded;

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wp, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}

void ShowTrayMenu(HWND window) {
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), "NotifyIcon");
    if (!menu)
        return;
    POINT at{};
    GetCursorPos(&at);
    SetForegroundWindow(window);
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTALIGN | TPM_BOTTOMALIGN, at.x, at.y, 0, window,
                   nullptr);
    DestroyMenu(menu);
}

LRESULT CALLBACK WindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    Option& o = TheOption();
    switch (m) {
    case WM_COMMAND:
        if (LOWORD(wp) == IDM_ABOUT) {
            DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUT), w, AboutProc,
                            0);
            return 0;
        }
        if (LOWORD(wp) == IDM_EXIT) {
            DestroyWindow(w);
            return 0;
        }
        break;
    case kTrayCallback:
        if (lp == WM_RBUTTONDOWN && o.settings.trayMenu)
            ShowTrayMenu(w);
        return 0;
    case WM_DESTROY:
        if (g_trayAdded)
            Shell_NotifyIconA(NIM_DELETE, &g_tray);
        g_trayAdded = false;
        PostQuitMessage(o.exitCode);
        o.log.Close();
        return 0;
    default:
        break;
    }
    return DefWindowProcA(w, m, wp, lp);
}

std::string ProgramFolderPath() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    char* slash = std::strrchr(path, '\\');
    if (slash)
        slash[1] = 0;
    return path;
}

// The log lines of a rule base compile; an error is also shown where someone can see it.
class StartCompileOutput : public CompileOutput {
public:
    explicit StartCompileOutput(Option& o) : o_(o) {}
    void Log(const std::string& t) override { o_.log.Log(t.c_str()); }
    void Listing(const std::string& t) override { o_.log.Listing(t.c_str()); }
    void Error(const std::string& path, const CompileError& e) override {
        o_.log.Listing(FormatErrorLines(path, e).c_str());
        if (VisibleStation())
            ShowRuleErrorBox(path, e);
    }
    void Fatal(const std::string& m) override { o_.log.Logf("%s\n", m.c_str()); }

private:
    Option& o_;
};

bool BindTimingInterface(Option& o) {
    ZytBinding& z = o.zyt;
    z.module = LoadLibraryA("ZytApi.DLL");
    if (!z.module) {
        o.log.Log("Failed to load Tarnex API\n");
        return false;
    }
    auto bind = [&](ZytBinding::Call& slot, const char* name) {
        slot = reinterpret_cast<ZytBinding::Call>(
            reinterpret_cast<void*>(GetProcAddress(z.module, name)));
        return slot != nullptr;
    };
    if (!(bind(z.start, "ZytApiStart") & bind(z.stop, "ZytApiStop") &
          bind(z.update, "ZytApiUpdate") & bind(z.complete, "ZytApiComplete"))) {
        o.log.Log("Failed to locate ZYT API functions.\n");
        return false;
    }
    return true;
}

void AddTrayIcon(Option& o, HINSTANCE instance) {
    g_tray = NOTIFYICONDATAA{};
    g_tray.cbSize = sizeof g_tray;
    g_tray.hWnd = o.window;
    g_tray.uID = kTrayId;
    g_tray.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    g_tray.uCallbackMessage = kTrayCallback;
    g_tray.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN));
    std::strncpy(g_tray.szTip, kTrayTip, sizeof g_tray.szTip - 1);
    g_trayAdded = Shell_NotifyIconA(NIM_ADD, &g_tray) != 0;
}

int Run(HINSTANCE instance, const char* commandLine) {
    char title[64] = "";
    char windowClass[32] = "";
    if (!LoadStringA(instance, IDS_TITLE, title, sizeof title))
        std::strcpy(title, kWindowTitle);
    if (!LoadStringA(instance, IDS_CLASS, windowClass, sizeof windowClass))
        std::strcpy(windowClass, "DOV3270");
    if (FindWindowA(nullptr, title))
        return 0;

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN));
    wc.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_SMALL));
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    wc.lpszMenuName = MAKEINTRESOURCEA(IDR_MAIN);
    wc.lpszClassName = windowClass;
    RegisterClassExA(&wc);

    Option& o = TheOption();
    const std::string folder = ProgramFolderPath();
    o.rulePath = folder + "tn3270.rul";
    o.logPath = folder + "dov3270.log";
    o.tracePath = folder + "dov3270.trc";
    o.log.OpenLog(o.logPath);
    o.log.Logf("Parms: %s\n", commandLine);
    ParseOptionCommandLine(commandLine, o.settings);
    if (o.settings.trace)
        o.log.OpenTrace(o.tracePath);

    char program[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, program, sizeof program);
    char version[MAX_PATH + 80];
    std::snprintf(version, sizeof version, "%s Version %s pid 0x%03x\n", program, kVersion,
                  unsigned(GetCurrentProcessId()));
    const std::time_t now = std::time(nullptr);
    char date[40];
    std::snprintf(date, sizeof date, "%19.19s \n", std::ctime(&now));
    o.log.Log(version);
    o.log.Log(date);
    o.sink.Line(TRACE_IO, "%s", version);
    o.sink.Line(TRACE_IO, "%s", date);

    o.window = CreateWindowA(windowClass, title, WS_OVERLAPPEDWINDOW | WS_MINIMIZE | WS_VSCROLL |
                                                     WS_HSCROLL,
                             CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, nullptr, instance,
                             nullptr);
    if (!o.window) {
        o.log.Logf("Cannot create window rc=%i\n", int(GetLastError()));
        return 1;
    }
    if (o.settings.tray)
        AddTrayIcon(o, instance);

    CodePageReport report;
    report.log = [&](const std::string& t) { o.log.Log(t.c_str()); };
    report.invalidNotice = [] {
        if (VisibleStation())
            ShowInvalidCodePageNotice();
    };
    LoadCodePage(o.settings.codePage, o.page, report);
    if (!BindTimingInterface(o)) {
        DestroyWindow(o.window);
        return 1;
    }
    StartCompileOutput out(o);
    CompileResult compiled = CompileRuleFile(o.rulePath, out);
    if (compiled.status != CompileStatus::Ok) {
        DestroyWindow(o.window);
        return 1;
    }
    *o.rules = std::move(compiled.rules);

    o.lock = CreateMutexA(nullptr, FALSE, nullptr);
    if (!o.lock || !StartWorker(SocketDataThread, nullptr) || !StartWorker(PipeThread, nullptr)) {
        o.log.Logf("Cannot start the option's threads rc=%i\n", int(GetLastError()));
        DestroyWindow(o.window);
        return 1;
    }

    HACCEL keys = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_MAIN));
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (!TranslateAcceleratorA(msg.hwnd, keys, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return o.exitCode;
}

} // namespace

Option& TheOption() {
    return *g_option;
}

void EndProgram(int code) {
    Option& o = TheOption();
    o.exitCode = code;
    if (o.window)
        PostMessageA(o.window, WM_CLOSE, 0, 0);
    else
        ExitProcess(UINT(code));
}

} // namespace qor::tn

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    // The sessions, rules and files live until the process ends; the workers may still be
    // in a call when the message loop returns.
    qor::tn::g_option = new qor::tn::Option;
    const int code = qor::tn::Run(instance, commandLine ? commandLine : "");
    qor::tn::TheOption().log.Close();
    ExitProcess(UINT(code));
}
