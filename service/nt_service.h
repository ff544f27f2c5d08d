// CNTService: the service object, one per process, named "QorSvc". Its installation
// operations serve the console commands; ServiceMain and Handler serve the service control
// manager once the dispatcher runs.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

// The running program's full path, as the system reports it.
std::string ProgramPath();

// The service's access list: the local system account and Administrators may send user
// control codes (the Collector's notices) and stop it; interactive, service and
// authenticated users may only query it.
inline constexpr char kServiceAccessSddl[] =
    "D:(A;;CCLCSWRPWPDTLOCRRC;;;SY)(A;;CCDCLCSWRPWPDTLOCRSDRCWDWO;;;BA)"
    "(A;;CCLCSWLORC;;;IU)(A;;CCLCSWLORC;;;SU)(A;;CCLCSWLORC;;;AU)";
// The event-log source key of the service, under HKEY_LOCAL_MACHINE.
inline constexpr char kEventLogKey[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\";

class CNTService {
public:
    explicit CNTService(const char* name);
    virtual ~CNTService();
    CNTService(const CNTService&) = delete;
    CNTService& operator=(const CNTService&) = delete;

    // Installation (the console commands).
    bool IsInstalled();
    // 0 made; 1 the service (or its access list) could not be made; 2 the event-log source
    // key could not be made (the service stays); 3 the service control manager cannot be
    // opened. The system error stays the last error.
    int Install();
    bool Uninstall();
    DWORD remembered_error() const { return error_; }
    const char* name() const { return name_; }

    // Run time.
    bool StartService(); // runs the dispatcher; returns when the service has stopped
    static void WINAPI ServiceMain(DWORD argc, char** argv);
    static void WINAPI Handler(DWORD opcode);
    void SetStatus(DWORD state);
    bool Initialize();
    void Stop(bool really);

    virtual void Run();
    virtual bool OnInit() { return true; }
    virtual void OnStop() { Stop(true); }
    virtual void OnInterrogate() {}
    virtual void OnPause() {}
    virtual void OnContinue() {}
    virtual void OnShutdown() {}
    virtual bool OnUserControl(DWORD opcode);
    void DebugMsg(const char*, ...) {}

    static CNTService* instance() { return instance_; }

private:
    char name_[64] = {};
    DWORD error_ = 0;
    SERVICE_STATUS_HANDLE status_handle_ = nullptr;
    SERVICE_STATUS status_{};
    std::atomic<int> running_{0};
    HANDLE event_source_ = nullptr;
    HANDLE stop_event_ = nullptr; // wakes Run at the stop request
    static CNTService* instance_;
};
