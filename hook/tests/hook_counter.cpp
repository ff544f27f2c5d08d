// A hook of our own, installed before QorHook, that counts what reaches it: the chain must
// bring it every message exactly once.
#include <windows.h>

namespace {

LONG gGetCount[18];
LONG gSendCount[18];
UINT gRefresh;

// Counts only the test's own messages WM_APP + 0..15, the refresh message (slot 16) and
// the thread message 0x1069 (slot 17);
// the system's own traffic varies.
void Count(LONG* table, UINT message) {
    if (!gRefresh)
        gRefresh = RegisterWindowMessageA("WM_QOR_REFRESH");
    if (message >= WM_APP && message < WM_APP + 16)
        InterlockedIncrement(&table[message - WM_APP]);
    else if (message == gRefresh)
        InterlockedIncrement(&table[16]);
    else if (message == 0x1069)
        InterlockedIncrement(&table[17]);
}

} // namespace

extern "C" LRESULT CALLBACK CounterGetProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE)
        Count(gGetCount, reinterpret_cast<MSG*>(lParam)->message);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" LRESULT CALLBACK CounterSendProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION)
        Count(gSendCount, reinterpret_cast<CWPSTRUCT*>(lParam)->message);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// message 0 asks for the refresh message, 1 for the thread message 0x1069.
extern "C" LONG CounterSeen(int sent, UINT message) {
    LONG* table = sent ? gSendCount : gGetCount;
    if (message == 0)
        return table[16];
    if (message == 1)
        return table[17];
    if (message < WM_APP || message >= WM_APP + 16)
        return -1;
    return table[message - WM_APP];
}
