// Win32 side of the notification writer (declared in include/notify_writer.h).
#include "notify_writer.h"

#include <windows.h>

namespace qor {

namespace {

bool MailboxFree(const NotifyChannel& ch) {
    return *static_cast<volatile uint32_t*>(&ch.view->NotificationCode) == 0;
}

// Polls the mailbox until the deadline; the reader frees it after copying the block.
bool WaitMailbox(const NotifyChannel& ch, uint32_t deadline) {
    for (int spins = 0;; ++spins) {
        if (MailboxFree(ch))
            return true;
        if (int32_t(GetTickCount() - deadline) >= 0)
            return false;
        Sleep(spins < 4 ? 0 : 1);
    }
}

} // namespace

NotifyBeginResult NotifyBegin(const NotifyChannel& ch, uint32_t timeoutMs, uint32_t* deadline,
                              bool* abandoned) {
    const uint32_t start = GetTickCount();
    *deadline = start + timeoutMs;
    if (abandoned)
        *abandoned = false;
    if (ch.mutex) {
        const DWORD rc = WaitForSingleObject(ch.mutex, timeoutMs);
        if (rc == WAIT_ABANDONED && abandoned)
            *abandoned = true;
        if (rc != WAIT_OBJECT_0 && rc != WAIT_ABANDONED)
            return NotifyBeginResult::MutexBusy;
    }
    if (!WaitMailbox(ch, *deadline)) {
        if (ch.mutex)
            ReleaseMutex(ch.mutex);
        return NotifyBeginResult::MailboxBusy;
    }
    return NotifyBeginResult::Owned;
}

bool NotifyPost(const NotifyChannel& ch, uint32_t code, uint32_t deadline) {
    if (!WaitMailbox(ch, deadline))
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
