#include "frame.h"

#include "app.h"
#include "document.h"
#include "view.h"

namespace qfw {

namespace {
constexpr char kFrameClass[] = "QorFrameWindow";
}

FrameWindow::~FrameWindow() {
    Destroy();
    if (menu_ && !IsMenu(menu_))
        menu_ = nullptr;
}

bool FrameWindow::PreCreateWindow(CREATESTRUCTA&) {
    return true;
}

bool FrameWindow::LoadFrame(UINT resource_id, const char* title, Document* doc,
                            std::unique_ptr<View> view) {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    document_ = doc;
    view_ = std::move(view);
    char caption[256] = {};
    if (!LoadStringA(inst, resource_id, caption, sizeof caption))
        lstrcpynA(caption, title ? title : "", sizeof caption);
    // The string may carry the document parts after a newline; the caption is the first.
    for (char* p = caption; *p; ++p)
        if (*p == '\n')
            *p = '\0';
    menu_ = LoadMenuA(inst, MAKEINTRESOURCEA(resource_id));
    accelerators_ = LoadAcceleratorsA(inst, MAKEINTRESOURCEA(resource_id));
    HICON icon = LoadIconA(inst, MAKEINTRESOURCEA(resource_id));

    CREATESTRUCTA cs{};
    cs.style = WS_OVERLAPPEDWINDOW;
    cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    cs.lpszName = caption;
    cs.hMenu = menu_;
    cs.lpszClass = kFrameClass;
    cs.hInstance = inst;
    if (!PreCreateWindow(cs))
        return false;
    if (!CreateEx(cs.dwExStyle, kFrameClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                  nullptr, cs.hMenu, icon))
        return false;
    RecalcLayout();
    return true;
}

int FrameWindow::OnCreate(CREATESTRUCTA*) {
    if (view_) {
        if (!view_->Create(hwnd(), kFirstViewId))
            return -1;
        view_created_ = true;
    }
    return 0;
}

void FrameWindow::RecalcLayout() {
    if (!hwnd())
        return;
    RECT rc{};
    GetClientRect(hwnd(), &rc);
    if (status_bar_ && status_bar_->hwnd()) {
        status_bar_->Layout();
        rc.bottom -= status_bar_->Height();
        if (rc.bottom < rc.top)
            rc.bottom = rc.top;
    }
    if (view_ && view_->hwnd())
        MoveWindow(view_->hwnd(), rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

void FrameWindow::OnClose() {
    if (document_) {
        if (!document_->CanCloseFrame(this))
            return;
        document_->OnCloseDocument();
    }
    Destroy();
}

void FrameWindow::OnNcDestroy() {
    WinApp* app = WinApp::Current();
    if (app && app->main_window() == this && app->quit_on_main_destroy_)
        PostQuitMessage(0);
}

bool FrameWindow::RouteCommand(UINT id) {
    if (view_ && view_->commands().Route(id))
        return true;
    if (document_ && document_->commands().Route(id))
        return true;
    if (commands_.Route(id))
        return true;
    WinApp* app = WinApp::Current();
    return app && app->commands().Route(id);
}

LRESULT FrameWindow::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg >= kFirstPrivateMessage && msg <= kLastPrivateMessage) {
        // Reached here from a modal loop (the application's own loop offered it already).
        WinApp* app = WinApp::Current();
        if (app && !app->TakeLoopPrivateMessage()) {
            MSG m{hwnd(), msg, wp, lp, static_cast<DWORD>(GetMessageTime()), {}};
            app->PreTranslateMessage(&m);
        }
        return 0;
    }
    switch (msg) {
    case WM_CREATE:
        return OnCreate(reinterpret_cast<CREATESTRUCTA*>(lp));
    case WM_SIZE:
        RecalcLayout();
        return 0;
    case WM_COMMAND:
        if (RouteCommand(LOWORD(wp)))
            return 0;
        break;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_QUERYENDSESSION:
        return OnQueryEndSession() ? TRUE : FALSE;
    case WM_ENDSESSION:
        OnEndSession(wp != 0);
        return 0;
    case WM_SETFOCUS:
        if (view_ && view_->hwnd())
            SetFocus(view_->hwnd());
        return 0;
    default:
        break;
    }
    return Default(msg, wp, lp);
}

} // namespace qfw
