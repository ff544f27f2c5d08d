// A Collector stand-in for the service's tests: a "Tarnex Collector" window that logs its
// command line and folder to standin.log beside it, sends the service 129 at its start and
// 130 at WM_CLOSE, answers the service's broadcast, and restarts itself on request.
// Arguments: "die" ends it right after 129; "foreign" sends no notices (another program
// with the Collector's title).
#include "command_line.h"
#include "service_handle.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string g_folder;
bool g_foreign = false;
UINT g_svc, g_svc2, g_recycle, g_flush;

void Note(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (FILE* f = std::fopen((g_folder + "standin.log").c_str(), "ab")) {
        std::fprintf(f, "%lu %s\n", GetCurrentProcessId(), text);
        std::fclose(f);
    }
}

void Notify(DWORD code) {
    if (g_foreign)
        return;
    qfw::ServiceHandle scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    qfw::ServiceHandle svc(scm ? OpenServiceA(scm.get(), "QorSvc", SERVICE_USER_DEFINED_CONTROL)
                               : nullptr);
    SERVICE_STATUS status{};
    if (svc && ControlService(svc.get(), code, &status))
        Note("notice %lu sent", code);
    else
        Note("notice %lu failed rc=%lu", code, GetLastError());
}

void StartCopy() {
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string cmd = GetCommandLineA();
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back('\0');
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessA(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, g_folder.c_str(),
                       &si, &pi)) {
        Note("restarted as %lu", pi.dwProcessId);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}

LRESULT CALLBACK WndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == g_svc && g_svc) {
        Note("svc");
        PostThreadMessageA(static_cast<DWORD>(wp), g_svc2, reinterpret_cast<WPARAM>(h), 0);
        return 0;
    }
    if (msg == g_recycle && g_recycle) {
        Note("recycle");
        Notify(130);
        StartCopy();
        DestroyWindow(h);
        return 0;
    }
    if (msg == g_flush && g_flush) {
        Note("flushed");
        return 0;
    }
    switch (msg) {
    case WM_CLOSE:
        Note("close %lu %lu", static_cast<unsigned long>(wp), static_cast<unsigned long>(lp));
        Notify(130);
        DestroyWindow(h);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    g_folder = program;
    g_folder.resize(g_folder.rfind('\\') + 1);
    bool die = false;
    for (const std::string& a : qfw::SplitCommandLine(GetCommandLineA())) {
        die = die || a == "die";
        g_foreign = g_foreign || a == "foreign";
    }
    char dir[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof dir, dir);
    Note("start cmd=[%s] dir=[%s]", GetCommandLineA(), dir);

    g_svc = RegisterWindowMessageA("WM_ZYT_COLLECTOR_SVC");
    g_svc2 = RegisterWindowMessageA("WM_ZYT_COLLECTOR_SVC2");
    g_recycle = RegisterWindowMessageA("QorStandinRecycle");
    g_flush = RegisterWindowMessageA("QorStandinFlush");
    WNDCLASSA wc{};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    wc.lpszClassName = "QorCollectorStandin";
    RegisterClassA(&wc);
    HWND h = CreateWindowA(wc.lpszClassName, "Tarnex Collector", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                           100, nullptr, nullptr, instance, nullptr);
    if (!h)
        return 2;
    Notify(129);
    if (die) {
        Note("dying");
        return 3;
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    Note("exit");
    return 0;
}
