// Winsock 2 before windows.h, which the other headers bring.
#include <winsock2.h>

#include "popup_window.h"

#include "registry_catalogue.h"
#include "repair.h"
#include "resource.h"

#include <cstdio>

namespace sds {

namespace {

constexpr char kCheckCaption[] = "Check SDS";

INT_PTR CALLBACK AboutProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}

} // namespace

bool PopupWindow::Create() {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    HICON icon = LoadIconA(inst, MAKEINTRESOURCEA(IDI_LX2POPUP));
    HMENU menu = LoadMenuA(inst, MAKEINTRESOURCEA(IDR_LX2POPUP));
    return CreateEx(0, texts_.windowClass, texts_.title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                    CW_USEDEFAULT, 0, nullptr, menu, icon);
}

LRESULT PopupWindow::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        OnCreate();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_COMMAND:
        if (OnCommand(LOWORD(wp)))
            return 0;
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case kWorkMessage:
        OnWork();
        return 0;
    }
    return Default(msg, wp, lp);
}

void PopupWindow::OnCreate() {
    HICON small = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_SMALL), IMAGE_ICON, 16, 16, 0));
    if (small)
        SendMessageA(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    SetWindowTextA(hwnd(), texts_.caption);
    RECT r;
    GetWindowRect(hwnd(), &r);
    MoveWindow(hwnd(), r.left / 2, r.top / 2, (r.right - r.left) / 3, (r.bottom - r.top) / 3, TRUE);
    ShowWindow(hwnd(), SW_SHOW);
    if (popup_)
        ShowWarning();
    else
        PostMessageA(hwnd(), kWorkMessage, 0, 0);
}

void PopupWindow::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    RECT r;
    GetClientRect(hwnd(), &r);
    DrawTextA(dc, texts_.notice, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EndPaint(hwnd(), &ps);
}

void PopupWindow::ShowWarning() {
    if (MessageBoxA(hwnd(), texts_.warning, texts_.caption, MB_ICONERROR | MB_OKCANCEL) == IDOK)
        PostMessageA(hwnd(), kWorkMessage, 0, 0);
}

void PopupWindow::OnWork() {
    if (popup_) {
        if (ReinstallLocked(RepairMode::kPopup))
            EnableMenuItem(GetMenu(hwnd()), IDM_CHECK_SDS, MF_BYCOMMAND | MF_ENABLED);
        return;
    }
    RepairLog log;
    RegistryCatalogue catalogue;
    if (CheckCatalogue(catalogue, log) == CheckVerdict::kRepair)
        ReinstallLocked(RepairMode::kQuiet);
}

bool PopupWindow::OnCommand(WORD id) {
    switch (id) {
    case IDM_EXIT:
        DestroyWindow(hwnd());
        return true;
    case IDM_ABOUT:
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUTBOX), hwnd(),
                        AboutProc, 0);
        return true;
    case IDM_DISPLAY_MESSAGE:
        if (popup_)
            ShowWarning();
        else
            PostMessageA(hwnd(), kWorkMessage, 0, 0);
        return true;
    case IDM_CHECK_SDS:
        // Only once a reinstall has enabled it, however the command arrives.
        if (!(GetMenuState(GetMenu(hwnd()), IDM_CHECK_SDS, MF_BYCOMMAND) &
              (MF_GRAYED | MF_DISABLED)))
            CheckWinsock();
        return true;
    }
    return false;
}

void PopupWindow::CheckWinsock() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 0), &data) != 0) {
        MessageBoxA(hwnd(), "WSAStartup return error ", kCheckCaption, MB_OK);
        return;
    }
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const int error = s == INVALID_SOCKET ? WSAGetLastError() : 0;
    if (s != INVALID_SOCKET)
        closesocket(s);
    WSACleanup();
    if (error) {
        char text[64];
        std::snprintf(text, sizeof text, "socket() failed rc=%d", error);
        MessageBoxA(hwnd(), text, kCheckCaption, MB_OK);
        return;
    }
    Sleep(500);
    MessageBoxA(hwnd(), "Winsock-2 passed the tests.", kCheckCaption, MB_OK);
}

} // namespace sds
