// CNTService's installation operations: the registration, its access list and the
// event-log source key.
#include "nt_service.h"

#include "service_handle.h"
#include "svc_texts.h"

#include <sddl.h>

#include <string>

std::string ProgramPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

namespace {

bool SetAccessList(SC_HANDLE svc) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kServiceAccessSddl, SDDL_REVISION_1,
                                                              &sd, nullptr))
        return false;
    BOOL ok = SetServiceObjectSecurity(svc, DACL_SECURITY_INFORMATION, sd);
    DWORD err = GetLastError();
    LocalFree(sd);
    SetLastError(err);
    return ok != FALSE;
}

} // namespace

bool CNTService::IsInstalled() {
    error_ = 0;
    qfw::ServiceHandle scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!scm) {
        error_ = GetLastError();
        return false;
    }
    qfw::ServiceHandle svc(OpenServiceA(scm.get(), name_, SERVICE_QUERY_CONFIG));
    return static_cast<bool>(svc);
}

int CNTService::Install() {
    const std::string module = ProgramPath();
    qfw::ServiceHandle scm(
        OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
    if (!scm)
        return 3;
    // Quoted: with a blank in the path the system would otherwise try each word in turn.
    const std::string binary = "\"" + module + "\"";
    qfw::ServiceHandle svc(CreateServiceA(
        scm.get(), name_, qsvc::kDisplayName, WRITE_DAC | READ_CONTROL | DELETE,
        SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS, SERVICE_DEMAND_START,
        SERVICE_ERROR_NORMAL, binary.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!svc)
        return 1;
    if (!SetAccessList(svc.get())) {
        // Not left behind with the default list, which lets any interactive user notify it.
        DWORD err = GetLastError();
        DeleteService(svc.get());
        SetLastError(err);
        return 1;
    }
    std::string key = std::string(kEventLogKey) + name_;
    HKEY k = nullptr;
    LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_SET_VALUE, nullptr, &k, nullptr);
    if (rc != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(rc));
        return 2;
    }
    DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
    rc = RegSetValueExA(k, "EventMessageFile", 0, REG_EXPAND_SZ,
                        reinterpret_cast<const BYTE*>(module.c_str()),
                        static_cast<DWORD>(module.size() + 1));
    if (rc == ERROR_SUCCESS)
        rc = RegSetValueExA(k, "TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types),
                            sizeof types);
    RegCloseKey(k);
    if (rc != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(rc));
        return 2;
    }
    return 0;
}

bool CNTService::Uninstall() {
    qfw::ServiceHandle scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!scm)
        return false;
    qfw::ServiceHandle svc(OpenServiceA(scm.get(), name_, DELETE));
    return svc && DeleteService(svc.get());
}
