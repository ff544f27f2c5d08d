#include "agent_doc.h"

#include "agent_view_host.h"

#include "agent_app.h"
#include "agent_log.h"
#include "shared_block.h"

#include <cstdio>

bool CAgentDoc::OnNewDocument() {
    CAgentApp* app = CAgentApp::Get();
    uint32_t rc = qor::CreateSharedMemory(
        qor::kSharedMemoryName, [app](const char* name, void* address, uint32_t size) {
            if (app)
                app->LockMemory(name, app->shared_memory_locked(), address, size);
        });
    if (rc != 0) {
        char reason[256] = "";
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, rc, 0,
                       reason, sizeof reason, nullptr);
        char text[400];
        snprintf(text, sizeof text, "Error %d allocating shared memory: %s", static_cast<int>(rc),
                 reason);
        LogMsg(LOG_ERROR, AREA_ALWAYS, "%s", text);
        MessageBoxA(nullptr, text, kCollectorCaption, MB_OK);
        return false;
    }
    qor::SharedMemory* m = qor::SharedView();
    m->CitrixFlag = 0;
    m->CitrixUseCount = 0;
    if (!CreateCollectorEvent())
        return false;
    int32_t active = GetStoredState(1) || CAgentApp::GetDebugFlag();
    if (active)
        SetHooks();
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Current state is %s...", active ? "Active" : "Idle");
    incomplete_ = false;
    return true;
}

void CAgentDoc::OnCloseDocument() {
    CAgentApp* app = CAgentApp::Get();
    if (app) {
        if (!CAgentApp::IsHiddenMode())
            app->SaveWindowPlacement();
        CloseCollectorView();
        app->StopQorMsgQueue();
    }
    ReleaseHooks();
    qor::ReleaseSharedMemory([app](const char* name, void* address, uint32_t size) {
        if (app && app->shared_memory_locked())
            app->UnlockMemory(name, address, size);
    });
    if (app)
        app->set_collector_event(nullptr);
}

bool CAgentDoc::CanCloseFrame(qfw::FrameWindow*) {
    return true;
}

bool CAgentDoc::CreateCollectorEvent() {
    CAgentApp* app = CAgentApp::Get();
    if (app && app->collector_event())
        return true;
    HANDLE e = qor::CreateChannelEvent(qor::kCollectorEventName);
    if (!e) {
        DWORD err = GetLastError();
        char text[300];
        snprintf(text, sizeof text,
                 "Critical Error %lu[0x%08lX] creating event name %s... The Tarnex Collector will "
                 "be terminated.",
                 err, err, qor::kCollectorEventName);
        LogMsg(LOG_ERROR, AREA_ALWAYS, "%s", text);
        MessageBoxA(nullptr, text, kCollectorCaption, MB_OK);
        return false;
    }
    if (app)
        app->set_collector_event(e);
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Collector event Name=%s created!", qor::kCollectorEventName);
    return true;
}

int CAgentDoc::GetStoredState(int def) const {
    CAgentApp* app = CAgentApp::Get();
    return app ? app->GetProfileInt("Running Mode", "State", def) : def;
}

bool CAgentDoc::SetHooks() {
    hooks_set_ = true;
    LogMsg(LOG_PATH, AREA_DATA_DOC, "Hooks requested: %s", "set");
    return true;
}

bool CAgentDoc::ReleaseHooks() {
    bool was = hooks_set_;
    hooks_set_ = false;
    if (was)
        LogMsg(LOG_PATH, AREA_DATA_DOC, "Hooks requested: %s", "released");
    return was;
}

void CAgentDoc::Seen(const char* handler, int arg, const qor::NotificationCopy& n) {
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Notification %s(%d) code=%u pid=%u tid=%u entry=%d", handler,
           arg, n.code, n.block.Pid, n.block.Tid, n.entry);
}

void CAgentDoc::OnStatusUpdate(int f, const qor::NotificationCopy& n) {
    Seen("OnStatusUpdate", f, n);
}
void CAgentDoc::OnFtpStart(const qor::NotificationCopy& n) {
    Seen("OnFtpStart", 0, n);
}
void CAgentDoc::OnFtpDone(const qor::NotificationCopy& n) {
    Seen("OnFtpDone", 0, n);
}
void CAgentDoc::OnFtpCancel(const qor::NotificationCopy& n) {
    Seen("OnFtpCancel", 0, n);
}
void CAgentDoc::OnKeyStop(const qor::NotificationCopy& n) {
    Seen("OnKeyStop", 0, n);
}
void CAgentDoc::OnScrolling(const qor::NotificationCopy& n) {
    Seen("OnScrolling", 0, n);
}
void CAgentDoc::OnKeyInterrupt(int f, const qor::NotificationCopy& n) {
    Seen("OnKeyInterrupt", f, n);
}
void CAgentDoc::OnCustomActivate(const qor::NotificationCopy& n) {
    Seen("OnCustomActivate", 0, n);
}
void CAgentDoc::OnCustomUpdate(const qor::NotificationCopy& n) {
    Seen("OnCustomUpdate", 0, n);
}
void CAgentDoc::OnCustomComplete(int f, const char*, const qor::NotificationCopy& n) {
    Seen("OnCustomComplete", f, n);
}
void CAgentDoc::OnCustomCompleteAll(const qor::NotificationCopy& n) {
    Seen("OnCustomCompleteAll", 0, n);
}
void CAgentDoc::OnCustomScrolling(const qor::NotificationCopy& n) {
    Seen("OnCustomScrolling", 0, n);
}
void CAgentDoc::OnPellamActivate(const qor::NotificationCopy& n) {
    Seen("OnPellamActivate", 0, n);
}
void CAgentDoc::OnPellamComplete(int k, const qor::NotificationCopy& n) {
    Seen("OnPellamComplete", k, n);
}
void CAgentDoc::OnConnectNode(const qor::NotificationCopy& n) {
    Seen("OnConnectNode", 0, n);
}
void CAgentDoc::UpdateElapsedTime(const qor::NotificationCopy& n) {
    Seen("UpdateElapsedTime", 0, n);
}
std::string CAgentDoc::OnApplStatusText(const qor::NotificationCopy& n) {
    Seen("OnApplStatusText", 0, n);
    return n.block.StatusText;
}
void CAgentDoc::OnHttpUrl(const qor::NotificationCopy& n) {
    Seen("OnHttpUrl", 0, n);
}
void CAgentDoc::OnWindowUrl(const qor::NotificationCopy& n) {
    Seen("OnWindowUrl", 0, n);
}
void CAgentDoc::UpdateWindowTitle(const qor::NotificationCopy& n) {
    Seen("UpdateWindowTitle", 0, n);
}
