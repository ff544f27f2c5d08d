#include "svc_commands.h"

#include "nt_service.h"
#include "service_handle.h"

#include <windows.h>

#include <cstdio>
#include <memory>

using qsvc::SvcErrorText;

namespace {

constexpr int kFailed = 1;
constexpr DWORD kConfigBufferSize = 816;

// Prints the error text of the last system error as a line of its own; returns kFailed.
int FailWithError() {
    std::printf("%s\n", SvcErrorText(GetLastError()));
    return kFailed;
}

int NotInstalled() {
    std::printf("The service is not installed.\n");
    return kFailed;
}

int Start(CNTService& s, int argc, char** argv) {
    if (!s.IsInstalled())
        return NotInstalled();
    int count = argc - 2;
    if (count > qsvc::kMaxStartArguments) {
        // Only five fit the start argument list; none is dropped unseen.
        std::printf("Too many parameters: at most %i.\n", qsvc::kMaxStartArguments);
        return kFailed;
    }
    qfw::ServiceHandle scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!scm) {
        std::printf("SvcStart: Cannot OpenSCManager rc=%i\n", static_cast<int>(GetLastError()));
        return kFailed;
    }
    qfw::ServiceHandle svc(OpenServiceA(scm.get(), s.name(), SERVICE_START));
    if (!svc) {
        std::printf("SvcStart: Cannot OpenService. %s\n", SvcErrorText(GetLastError()));
        return kFailed;
    }
    const char* args[qsvc::kMaxStartArguments] = {};
    for (int i = 0; i < count; ++i)
        args[i] = argv[2 + i];
    if (!StartServiceA(svc.get(), static_cast<DWORD>(count), count ? args : nullptr)) {
        std::printf("Cannot start the service. %s\n", SvcErrorText(GetLastError()));
        return kFailed;
    }
    std::printf("%s started.\n", s.name());
    return 0;
}

int StopCommand(CNTService& s) {
    if (!s.IsInstalled())
        return NotInstalled();
    qfw::ServiceHandle scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!scm) {
        std::printf("Cannot OpenSCManager rc=%i", static_cast<int>(GetLastError()));
        return kFailed;
    }
    qfw::ServiceHandle svc(OpenServiceA(scm.get(), s.name(), SERVICE_STOP));
    if (!svc) {
        std::printf("SvcStopService: Cannot OpenService rc=%s", SvcErrorText(GetLastError()));
        return kFailed;
    }
    SERVICE_STATUS status{};
    if (!ControlService(svc.get(), SERVICE_CONTROL_STOP, &status)) {
        std::printf("SvcStop: Cannot StopService. %s", SvcErrorText(GetLastError()));
        return kFailed;
    }
    std::printf("%s stopped", s.name());
    return 0;
}

int Install(CNTService& s) {
    if (s.IsInstalled()) {
        std::printf("The service is already installed.\n");
        return kFailed;
    }
    if (s.Install() != 0)
        return FailWithError();
    std::printf("%s installed", s.name());
    return 0;
}

int Uninstall(CNTService& s) {
    if (!s.IsInstalled())
        return NotInstalled();
    if (!s.Uninstall()) {
        DWORD err = GetLastError();
        std::printf("Cannot uninstall the service.\n%s\n", SvcErrorText(err));
        return kFailed;
    }
    std::printf("Uninstalled.\n");
    return 0;
}

int Check(CNTService& s) {
    if (!s.IsInstalled()) {
        if (s.remembered_error()) {
            std::printf("Not installed. %s", SvcErrorText(s.remembered_error()));
            return kFailed;
        }
        std::printf("Not installed.\n");
        return kFailed;
    }
    std::printf("Installed.\n");
    qfw::ServiceHandle scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!scm)
        return FailWithError();
    qfw::ServiceHandle svc(
        OpenServiceA(scm.get(), s.name(), SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS));
    if (!svc)
        return FailWithError();
    alignas(8) unsigned char buffer[kConfigBufferSize];
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer);
    DWORD needed = 0;
    if (!QueryServiceConfigA(svc.get(), config, sizeof buffer, &needed))
        return FailWithError();
    std::printf("Name = %s\n", config->lpDisplayName ? config->lpDisplayName : "");
    std::printf("Path = %s\n", config->lpBinaryPathName ? config->lpBinaryPathName : "");
    if (config->dwServiceType & SERVICE_WIN32_OWN_PROCESS)
        std::printf("Type = SERVICE_WIN32_OWN_PROCESS\n");
    if (config->dwServiceType & SERVICE_INTERACTIVE_PROCESS)
        std::printf("Type = SERVICE_INTERACTIVE_PROCESS\n");
    if (const char* line = qsvc::StartTypeLine(config->dwStartType))
        std::printf("%s\n", line);
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(svc.get(), &status)) {
        std::printf("SvcService: Cannot get status. rc=%i\n", static_cast<int>(GetLastError()));
        return kFailed;
    }
    if (const char* line = qsvc::StateLine(status.dwCurrentState))
        std::printf("%s\n", line);
    return 0;
}

int SetStartType(CNTService& s, DWORD start_type) {
    if (!s.IsInstalled()) {
        std::printf("Not installed.\n");
        return kFailed;
    }
    qfw::ServiceHandle scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!scm)
        return FailWithError();
    qfw::ServiceHandle svc(OpenServiceA(scm.get(), s.name(), SERVICE_CHANGE_CONFIG));
    if (!svc)
        return FailWithError();
    if (!ChangeServiceConfigA(svc.get(), SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS,
                              start_type, SERVICE_NO_CHANGE, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, qsvc::kDisplayName)) {
        std::printf("Svc: Cannot change configuration. %s", SvcErrorText(GetLastError()));
        return kFailed;
    }
    std::printf("%s set to %s start.", s.name(),
                start_type == SERVICE_AUTO_START ? "Auto" : "Demand");
    return 0;
}

} // namespace

int RunCommand(qsvc::Command command, int argc, char** argv) {
    using qsvc::Command;
    if (command == Command::Help) {
        std::fputs(qsvc::UsageText().c_str(), stdout);
        return 0;
    }
    auto s = std::make_unique<CNTService>(qsvc::kServiceName);
    int rc = kFailed;
    switch (command) {
    case Command::Start: rc = Start(*s, argc, argv); break;
    case Command::Install: rc = Install(*s); break;
    case Command::Stop: rc = StopCommand(*s); break;
    case Command::Uninstall: rc = Uninstall(*s); break;
    case Command::Check: rc = Check(*s); break;
    case Command::Demand: rc = SetStartType(*s, SERVICE_DEMAND_START); break;
    case Command::Auto: rc = SetStartType(*s, SERVICE_AUTO_START); break;
    default: break;
    }
    std::fflush(stdout);
    return rc;
}
