#include "shared_block.h"

#include "object_security.h"

#include <atomic>
#include <cstring>

namespace qor {

namespace {
std::atomic<SharedMemory*> g_view{nullptr};
HANDLE g_mapping = nullptr;
} // namespace

uint32_t CreateSharedMemory(const char* mapping_name, const RegionHook& lock) {
    if (g_view.load())
        return ERROR_ALREADY_EXISTS;
    HANDLE m = CreateRestricted([mapping_name](SECURITY_ATTRIBUTES* sa) {
        return CreateFileMappingA(INVALID_HANDLE_VALUE, sa, PAGE_READWRITE, 0,
                                  kSharedMemoryMappingSize, mapping_name);
    });
    if (!m)
        return GetLastError();
    void* v = MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, kSharedMemoryViewSize);
    if (!v) {
        DWORD e = GetLastError();
        CloseHandle(m);
        return e;
    }
    std::memset(v, 0, kSharedMemoryViewSize);
    g_mapping = m;
    g_view.store(static_cast<SharedMemory*>(v));
    if (lock)
        lock("SharedMemory", v, kSharedMemoryViewSize);
    return 0;
}

void ReleaseSharedMemory(const RegionHook& unlock) {
    SharedMemory* v = g_view.load();
    if (v && unlock)
        unlock("SharedMemory", v, kSharedMemoryViewSize);
    g_view.store(nullptr);
    if (v)
        UnmapViewOfFile(v);
    if (g_mapping) {
        CloseHandle(g_mapping);
        g_mapping = nullptr;
    }
}

SharedMemory* SharedView() {
    return g_view.load();
}

uint32_t GetNotificationCode() {
    SharedMemory* v = g_view.load();
    return v ? *static_cast<volatile uint32_t*>(&v->NotificationCode) : 0;
}

HANDLE CreateChannelEvent(const char* name) {
    return CreateRestricted(
        [name](SECURITY_ATTRIBUTES* sa) { return CreateEventA(sa, FALSE, FALSE, name); });
}

HANDLE CreateChannelMutex(const char* name) {
    return CreateRestricted(
        [name](SECURITY_ATTRIBUTES* sa) { return CreateMutexA(sa, FALSE, name); });
}

HANDLE OpenWriterMutex(const char* name) {
    return CreateMutexA(qor::SharedObjectAttributes(), FALSE, name);
}

} // namespace qor
