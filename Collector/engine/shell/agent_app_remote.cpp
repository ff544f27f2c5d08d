// CAgentApp and the remote controller: the listener's start and stop and what its
// commands do through the application. Runs on the listener's threads.
#include "agent_app.h"

#include "agent_log.h"
#include "agent_view.h"
#include "main_frame.h"
#include "reg_key.h"
#include "remote_request.h"

#include <commctrl.h>

namespace {
// A row count asked of the UI thread while it shuts down must not hold the zoom.
constexpr UINT kRowCountWaitMs = 500;

HWND FindCollectorWindow() {
    HWND main = FindWindowA(nullptr, kCollectorCaption);
    if (!main)
        main = FindWindowA(nullptr, kCollectorCitrixCaption);
    return main;
}
} // namespace

int32_t AgentRemotePeer::ListenPort() {
    const int32_t override = qor::AgentRunState().listenPortOverride;
    return (override != 0 ? override : app.settings().Word(qor::sw::COLLECTOR_PORT)) & 0xFFFF;
}

qor::Profile& AgentRemotePeer::RemoteProfile() {
    return app.user_profile();
}

std::string AgentRemotePeer::AllowedControllersValue() {
    qfw::RegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, qor::kRemoteControlKey) != ERROR_SUCCESS)
        return "";
    char value[1024] = "";
    if (key.QueryString(qor::kAllowedControllersValue, value, sizeof value) != ERROR_SUCCESS)
        return "";
    return value;
}

std::string AgentRemotePeer::SettingsText() {
    return app.GetSettingsString(2);
}

bool AgentRemotePeer::ApplyAndStoreSettings(const std::string& text) {
    return app.settings().ApplyAndStore(text.c_str(), app.url_options_locked_);
}

std::string AgentRemotePeer::StampLastSettingsDate() {
    return app.StampLastSettingsDate();
}

int AgentRemotePeer::PostCollectorMessage(int32_t code) {
    return app.PostCollectorMessage(code);
}

bool AgentRemotePeer::SendTn3270Command(int command) {
    return app.SendTn3270Command(command);
}

void AgentRemotePeer::ChangeMode(const std::string& request) {
    app.ChangeMode(request);
}

void AgentRemotePeer::SetStoppedByCommand() {
    app.set_stopped_by_command(true);
}

bool AgentRemotePeer::StopCollector(bool recycle) {
    return app.StopCollector(recycle);
}

void AgentRemotePeer::StopQorSvc() {
    app.StopQorSvc();
}

bool AgentRemotePeer::CollectorEnding() {
    return CAgentApp::StopFlag() != 0;
}

int AgentRemotePeer::ListRowCount() {
    CMainFrame* f = app.MainFrame();
    auto* view = f ? dynamic_cast<CAgentView*>(f->GetActiveView()) : nullptr;
    DWORD_PTR count = 0;
    if (!view || !SendMessageTimeoutA(view->ListHwnd(), LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG,
                                      kRowCountWaitMs, &count))
        return 0;
    return static_cast<int>(count);
}

bool CAgentApp::StartQorListenThread() {
    uint32_t tid = 0;
    if (!listener_.Start(&tid))
        return false;
    LogMsg(LOG_ERROR, AREA_ALWAYS, "QorListenThread TID=%04X", static_cast<unsigned>(tid));
    return true;
}

void CAgentApp::StopListenThread() {
    listener_.Stop();
}

void CAgentApp::ChangeMode(const std::string& request) {
    HWND main = FindCollectorWindow();
    if (!main) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "Error: Cannot find Collector's window. Failed to change mode...");
        return;
    }
    // The mode itself is set by the messages' handlers on the UI thread.
    for (const qor::ModeStep& step : qor::PlanChangeMode(request)) {
        if (step.modeText)
            set_new_mode(step.modeText);
        LogMsg(LOG_ERROR, AREA_ALWAYS, "%s", step.log.c_str());
        if (step.message)
            PostMessageA(main, step.message, 0, 0);
    }
}

bool CAgentApp::StopCollector(bool recycle) {
    LogMsg(LOG_ERROR, AREA_ALWAYS, recycle ? "Recycling the Collector..." : "Stopping the Collector...");
    recycle_ = recycle;
    stopped_by_command_ = true;
    HWND main = FindCollectorWindow();
    if (!main)
        return false;
    // Posted: the UI thread's shut-down joins this thread.
    return PostMessageA(main, WM_CLOSE, 0, 0) != 0;
}
