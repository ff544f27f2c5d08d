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
    // The reader takes the mutex to copy and free the mailbox, so a busy mailbox is waited
    // for with the mutex released between looks.
    for (int spins = 0;; ++spins) {
        const uint32_t waited = GetTickCount() - start;
        const uint32_t left = waited >= timeoutMs ? 0 : timeoutMs - waited;
        if (ch.mutex) {
            const DWORD rc = WaitForSingleObject(ch.mutex, left);
            if (rc == WAIT_ABANDONED && abandoned)
                *abandoned = true;
            if (rc != WAIT_OBJECT_0 && rc != WAIT_ABANDONED)
                return spins == 0 ? NotifyBeginResult::MutexBusy
                                  : NotifyBeginResult::MailboxBusy;
        }
        if (MailboxFree(ch))
            return NotifyBeginResult::Owned;
        if (ch.mutex)
            ReleaseMutex(ch.mutex);
        if (GetTickCount() - start >= timeoutMs)
            return NotifyBeginResult::MailboxBusy;
        Sleep(spins < 64 ? 0 : 1);
    }
}

bool NotifyPost(const NotifyChannel& ch, uint32_t code, uint32_t deadline) {
    // Only a writer holding the mutex fills the mailbox, so it is still free after Begin;
    // without a mutex, look again.
    if (!ch.mutex) {
        while (!MailboxFree(ch)) {
            if (int32_t(GetTickCount() - deadline) >= 0)
                return false;
            Sleep(1);
        }
    }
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
