#include "ui_calls.h"

#include <shellapi.h>

namespace qfw {

namespace {

int SystemMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    return MessageBoxA(owner, text, caption, type);
}
void SystemBeep(DWORD frequency, DWORD ms) {
    Beep(frequency, ms);
}
HINSTANCE SystemShellOpen(HWND owner, const char* file, const char* folder) {
    return ShellExecuteA(owner, "open", file, nullptr, folder, SW_SHOWNORMAL);
}

MessageBoxFunction g_box = SystemMessageBox;
BeepFunction g_beep = SystemBeep;
ShellOpenFunction g_open = SystemShellOpen;

} // namespace

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    return g_box(owner, text, caption, type);
}
void SoundBeep(DWORD frequency, DWORD ms) {
    g_beep(frequency, ms);
}
HINSTANCE ShellOpen(HWND owner, const char* file, const char* folder) {
    return g_open(owner, file, folder);
}

void SetMessageBoxFunction(MessageBoxFunction f) {
    g_box = f ? f : SystemMessageBox;
}
void SetBeepFunction(BeepFunction f) {
    g_beep = f ? f : SystemBeep;
}
void SetShellOpenFunction(ShellOpenFunction f) {
    g_open = f ? f : SystemShellOpen;
}

} // namespace qfw
