// Win32 side of the notification writer (declared in include/notify_writer.h).
#include "notify_writer.h"

#include <windows.h>

namespace qor {

namespace {

bool MailboxFree(const NotifyChannel& ch) {
    return *static_cast<volatile uint32_t*>(&ch.view->NotificationCode) == 0;
}

} // namespace

NotifyBeginResult NotifyBegin(const NotifyChannel& ch, uint32_t timeoutMs, uint32_t* deadline,
                              bool* abandoned) {
    const uint32_t start = GetTickCount();
    *deadline = start + timeoutMs;
    if (abandoned)
        *abandoned = false;
    // Without the lock a write could tear another writer's pending notification.
    if (!ch.mutex)
        return NotifyBeginResult::NoMutex;
    // The reader frees the mailbox without the mutex; a busy mailbox is waited for with the
    // mutex released between looks, so that other writers can give up in time too.
    for (int spins = 0;; ++spins) {
        const uint32_t waited = GetTickCount() - start;
        const uint32_t left = waited >= timeoutMs ? 0 : timeoutMs - waited;
        const DWORD rc = WaitForSingleObject(ch.mutex, left);
        if (rc == WAIT_ABANDONED && abandoned)
            *abandoned = true;
        if (rc != WAIT_OBJECT_0 && rc != WAIT_ABANDONED) {
            if (spins == 0)
                return NotifyBeginResult::MutexBusy;
            break;
        }
        if (MailboxFree(ch))
            return NotifyBeginResult::Owned;
        ReleaseMutex(ch.mutex);
        if (GetTickCount() - start >= timeoutMs)
            break;
        Sleep(spins < 64 ? 0 : 1);
    }
    if (ch.event)
        SetEvent(ch.event);
    return NotifyBeginResult::MailboxBusy;
}

bool NotifyPost(const NotifyChannel& ch, uint32_t code, uint32_t) {
    // Only a writer holding the mutex fills the mailbox, so it is still free after Begin.
    if (!ch.mutex)
        return false;
    MemoryBarrier();
    *static_cast<volatile uint32_t*>(&ch.view->NotificationCode) = code;
    if (ch.event)
        SetEvent(ch.event);
    return true;
}

bool NotifyEnd(const NotifyChannel& ch, uint32_t* error) {
    if (!ch.mutex)
        return true;
    if (ReleaseMutex(ch.mutex))
        return true;
    if (error)
        *error = GetLastError();
    return false;
}

} // namespace qor
