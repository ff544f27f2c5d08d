// An incomplete hook library: only the get-message procedure, which passes every message on.
#include <windows.h>

extern "C" __declspec(dllexport) LRESULT CALLBACK
    GetMessageHookProc(int code, WPARAM wp, LPARAM lp) {
    return CallNextHookEx(nullptr, code, wp, lp);
}
