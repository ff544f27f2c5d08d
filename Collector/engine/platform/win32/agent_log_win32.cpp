// The log writer's system parts on Windows: tick count, the named AgentLogMutex shared by
// every Collector process writing into the same folder.
#include "agent_log_platform.h"
#include "object_security.h"

#include <windows.h>

#include <cstdio>

namespace qor::logsys {
namespace {
HANDLE g_mutex = nullptr;
}

double SecondsSinceStart() {
    return static_cast<double>(GetTickCount()) / 1000.0;
}

uint32_t CurrentThreadId() {
    return GetCurrentThreadId();
}

void ProcessUserName(char* out, size_t size) {
    char name[257];
    DWORD len = sizeof name;
    if (GetUserNameA(name, &len) && name[0] != '\0')
        std::snprintf(out, size, "%s", name);
    else
        std::snprintf(out, size, "%s", "N/A");
}

bool CreateLock() {
    if (g_mutex)
        return true;
    g_mutex = CreateMutexA(SharedObjectAttributes(), FALSE, "AgentLogMutex");
    return g_mutex != nullptr;
}

LockResult TakeLock() {
    switch (WaitForSingleObject(g_mutex, 1000)) {
    case WAIT_OBJECT_0:
        return LockResult::Taken;
    case WAIT_ABANDONED:
        return LockResult::Abandoned;
    case WAIT_TIMEOUT:
        return LockResult::Busy;
    default:
        return LockResult::Failed;
    }
}

void ReleaseLock() {
    ReleaseMutex(g_mutex);
}

void CloseLock() {
    if (g_mutex) {
        ReleaseMutex(g_mutex);
        CloseHandle(g_mutex);
        g_mutex = nullptr;
    }
}

void ReportLockFailure() {
    MessageBoxA(nullptr, "Unable to create log mutex, logging aborted!", "ERROR",
                MB_OK | MB_ICONSTOP);
}

void CreateLogFile(const char* path) {
    CreateSharedFile(path);
}

} // namespace qor::logsys
