// Stand-in for the terminal session option: a window of class DOV3270 titled "Tarnex
// TN3270 Option" that writes its command line (and, when it goes, "closed") to a log and
// ends on WM_CLOSE. The log is QOR_DOV3270_LOG, else Dov3270.log beside the program.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

char g_log[MAX_PATH] = "";

void Append(const char* line) {
    FILE* f = std::fopen(g_log, "ab");
    if (!f)
        return;
    std::fprintf(f, "%s\r\n", line);
    std::fclose(f);
}

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
    case WM_CLOSE:
        Append("closed");
        DestroyWindow(w);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(w, m, wp, lp);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    DWORD n = GetEnvironmentVariableA("QOR_DOV3270_LOG", g_log, sizeof g_log);
    if (n == 0 || n >= sizeof g_log) {
        GetModuleFileNameA(nullptr, g_log, sizeof g_log);
        char* slash = std::strrchr(g_log, '\\');
        if (slash)
            slash[1] = 0;
        std::strncat(g_log, "Dov3270.log", sizeof g_log - std::strlen(g_log) - 1);
    }
    Append(GetCommandLineA());
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = "DOV3270";
    RegisterClassA(&wc);
    HWND w = CreateWindowA("DOV3270", "Tarnex TN3270 Option", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                           nullptr, nullptr, instance, nullptr);
    if (!w)
        return 2;
    ShowWindow(w, show);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
