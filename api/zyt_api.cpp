// ZytApi.dll: each call writes one notification into the Collector's shared memory under
// QORMUTEX and signals QOREVENT. The handles stay open for the life of the process.
#include "zyt_api.h"

#include "api_fields.h"
#include "notify_writer.h"
#include "shared_memory.h"

#include <windows.h>

namespace {

using namespace qor;

struct Attachment {
    HANDLE mapping;
    SharedMemory* view;
    HANDLE event;
    HANDLE mutex;
    volatile LONG attached;
    volatile LONG busy; // guards the attach step between threads
};

Attachment gApi;

// Opens what is still missing of the Collector's objects; the attached flag is set only
// when all three are there. 0, a system error for the mapping, -1 for the event, -2 for
// the mutex.
int32_t AttachCollector() {
    while (InterlockedCompareExchange(&gApi.busy, 1, 0) != 0)
        Sleep(0);
    int32_t rc = 0;
    if (!gApi.view) {
        if (!gApi.mapping)
            gApi.mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, kSharedMemoryName);
        if (gApi.mapping)
            gApi.view = static_cast<SharedMemory*>(
                MapViewOfFile(gApi.mapping, FILE_MAP_WRITE, 0, 0, kSharedMemoryViewSize));
        if (!gApi.view) {
            rc = int32_t(GetLastError());
            if (gApi.mapping)
                CloseHandle(gApi.mapping);
            gApi.mapping = nullptr;
        }
    }
    if (rc == 0 && !gApi.event) {
        gApi.event = OpenEventA(EVENT_ALL_ACCESS, FALSE, kCollectorEventName);
        if (!gApi.event)
            rc = -1;
    }
    if (rc == 0 && !gApi.mutex) {
        gApi.mutex = CreateMutexA(nullptr, FALSE, kNotifyMutexName);
        if (!gApi.mutex)
            rc = -2;
    }
    if (rc == 0)
        InterlockedExchange(&gApi.attached, 1);
    InterlockedExchange(&gApi.busy, 0);
    return rc;
}

int32_t Notify(uint32_t code, int32_t pid, int32_t tid, const char* transaction,
               const char* module) {
    if (!gApi.attached)
        AttachCollector();
    if (!gApi.view)
        return ZYTAPI_NO_COLLECTOR;
    // Without the event the Collector would never look; without the mutex the block
    // could not be written safely.
    if (!gApi.mutex || !gApi.event)
        return ZYTAPI_DROPPED;
    NotifyChannel ch;
    ch.view = gApi.view;
    ch.mutex = gApi.mutex;
    ch.event = gApi.event;
    NotifyScope scope(ch, kZytApiLockTimeoutMs);
    if (!scope)
        return ZYTAPI_DROPPED;
    api::FillApiNotification(gApi.view->Notification, uint32_t(pid), uint32_t(tid), transaction,
                             module);
    return scope.Post(code) ? ZYTAPI_OK : ZYTAPI_DROPPED;
}

} // namespace

extern "C" {

int32_t ZYTAPI_CALL ZytApiComplete(int32_t pid, int32_t tid, const char* transaction,
                                   const char* module) {
    return Notify(QOR_PELLAM_COMPLETE, pid, tid, transaction, module);
}

int32_t ZYTAPI_CALL ZytApiStart(int32_t pid, int32_t tid, const char* transaction,
                                const char* module) {
    return Notify(QOR_PELLAM_START, pid, tid, transaction, module);
}

int32_t ZYTAPI_CALL ZytApiStop(int32_t pid, int32_t tid, const char* transaction,
                               const char* module) {
    return Notify(QOR_PELLAM_STOP, pid, tid, transaction, module);
}

int32_t ZYTAPI_CALL ZytApiUpdate(int32_t pid, int32_t tid, const char* transaction,
                                 const char* module) {
    return Notify(QOR_PELLAM_UPDATE, pid, tid, transaction, module);
}

// Nothing to set up or release: the attachment is made at the first call and kept.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
}
