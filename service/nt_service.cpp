#include "nt_service.h"

#include "collector_launch.h"
#include "svc_log.h"
#include "svc_process.h"
#include "svc_texts.h"

#include <cstring>

using qsvc::SvcLogMessage;

CNTService* CNTService::instance_ = nullptr;

CNTService::CNTService(const char* name) {
    std::strncpy(name_, name, sizeof name_ - 1);
    status_.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status_.dwCurrentState = SERVICE_STOPPED;
    status_.dwControlsAccepted = SERVICE_ACCEPT_STOP;
    stop_event_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    instance_ = this;
}

CNTService::~CNTService() {
    if (event_source_)
        DeregisterEventSource(event_source_);
    if (stop_event_)
        CloseHandle(stop_event_);
    if (instance_ == this)
        instance_ = nullptr;
}

bool CNTService::StartService() {
    SERVICE_TABLE_ENTRYA table[] = {{name_, ServiceMain}, {nullptr, nullptr}};
    SvcLogMessage("before dispatcher");
    BOOL ok = StartServiceCtrlDispatcherA(table);
    SvcLogMessage("after dispatcher");
    return ok != FALSE;
}

void WINAPI CNTService::ServiceMain(DWORD argc, char** argv) {
    CNTService* s = instance_;
    ServiceProcess& p = Process();
    SvcLogMessage("Entering ServiceMain with %i argument%s", static_cast<int>(argc),
                  argc == 1 ? "" : "s");
    for (DWORD i = 0; i < argc; ++i)
        SvcLogMessage("Arg %i: %s", static_cast<int>(i), argv[i] ? argv[i] : "");
    bool cut = false;
    p.parameters = qsvc::ParametersFromStartArguments(static_cast<int>(argc), argv, &cut);
    if (cut)
        SvcLogMessage("Collector parameters cut to %i characters", int(qsvc::kMaxParameters));
    if (!SetEvent(p.start_event.get()))
        SvcLogMessage("ServiceMain: Cannot pulse event. rc=%i", static_cast<int>(GetLastError()));
    s->status_.dwCurrentState = SERVICE_START_PENDING;
    s->status_handle_ = RegisterServiceCtrlHandlerA(s->name_, Handler);
    if (!s->status_handle_) {
        SvcLogMessage("ServiceMain: Cannot register service handler");
        return;
    }
    if (s->Initialize()) {
        s->running_ = 1;
        s->status_.dwWin32ExitCode = 0;
        s->status_.dwCheckPoint = 0;
        s->status_.dwWaitHint = 0;
        s->Run();
    }
    s->SetStatus(SERVICE_STOPPED);
    SvcLogMessage("Leaving CNTService::ServiceMain()");
}

bool CNTService::Initialize() {
    SetStatus(SERVICE_START_PENDING);
    bool ok = OnInit();
    status_.dwWin32ExitCode = GetLastError();
    status_.dwCheckPoint = 0;
    status_.dwWaitHint = 0;
    if (!ok) {
        SetStatus(SERVICE_STOPPED);
        return false;
    }
    SetStatus(SERVICE_RUNNING);
    return true;
}

void CNTService::SetStatus(DWORD state) {
    SvcLogMessage("Service SetStatus: %s", qsvc::StatusName(state));
    status_.dwCurrentState = state;
    SetServiceStatus(status_handle_, &status_);
}

void CNTService::Run() {
    // Wakes at the stop request rather than at the next of the design's 5000 ms steps.
    while (running_)
        WaitForSingleObject(stop_event_, 5000);
}

void CNTService::Stop(bool really) {
    if (!really)
        return;
    SetStatus(SERVICE_STOP_PENDING);
    running_ = 0; // Run wakes once the handler has made its last report (Handler)
}

bool CNTService::OnUserControl(DWORD opcode) {
    int state = qsvc::StateForNotice(opcode);
    if (state < 0) {
        SvcLogMessage("Unknow User cntrl code received: x%x", static_cast<unsigned>(opcode));
        return false;
    }
    Process().collectorstate = state;
    SvcLogMessage(opcode == qsvc::kCollectorStarting
                      ? "Collector 'starting' notification received."
                      : "Collector 'stopping' notification received.");
    return true;
}

void WINAPI CNTService::Handler(DWORD opcode) {
    CNTService* s = instance_;
    switch (opcode) {
    case SERVICE_CONTROL_STOP:
        s->SetStatus(SERVICE_STOP_PENDING);
        s->OnStop();
        break;
    case SERVICE_CONTROL_PAUSE: s->OnPause(); break;
    case SERVICE_CONTROL_CONTINUE: s->OnContinue(); break;
    case SERVICE_CONTROL_INTERROGATE: s->OnInterrogate(); break;
    case SERVICE_CONTROL_SHUTDOWN: s->OnShutdown(); break;
    default:
        if (opcode >= 128) {
            if (s->OnUserControl(opcode))
                SvcLogMessage("pService->OnUserControl(dwOpcode) right.dwOpcode=%d", int(opcode));
            else
                SvcLogMessage("pService->OnUserControl(dwOpcode) error.dwOpcode=%d", int(opcode));
        } else {
            SvcLogMessage("dwOpcode >=SERVICE_CONTROL_USER.dwOpcode=%d", int(opcode));
        }
        break;
    }
    SetServiceStatus(s->status_handle_, &s->status_);
    // Only now may ServiceMain report the service stopped: a report of the handler's
    // arriving after that would leave it stop pending.
    if (opcode == SERVICE_CONTROL_STOP && !s->running_)
        SetEvent(s->stop_event_);
}
