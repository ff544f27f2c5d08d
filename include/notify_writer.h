// Writer side of the notification channel, shared by every library that reports to the
// Collector from another process. One notification: Begin (QORMUTEX and a free mailbox,
// both within one bounded wait), the block's fields, Post (the code last, then the event),
// End. A wait that runs out drops the notification.
#pragma once

#include "shared_memory.h"

#include <cstdint>

namespace qor {

struct NotifyChannel {
    SharedMemory* view = nullptr;
    void* mutex = nullptr; // QORMUTEX; without it nothing is written
    void* event = nullptr; // QOREVENT
};

enum class NotifyBeginResult {
    Owned,       // mutex owned and the mailbox is free
    MutexBusy,   // the mutex was not had within the bound
    MailboxBusy, // the mutex was had but the reader did not free the mailbox in time
    NoMutex,     // no QORMUTEX: the notification is dropped, the block left alone
};

// Starts one notification. On Owned the caller writes the fields and calls Post, then End.
// *deadline receives the tick by which the whole notification must be done. A writer that
// gives up on a busy mailbox signals the event on its way out, so that a reader which
// missed the code of a writer that died before signalling looks again.
NotifyBeginResult NotifyBegin(const NotifyChannel& ch, uint32_t timeoutMs, uint32_t* deadline,
                              bool* abandoned = nullptr);

// Writes the code and signals the event (after an Owned Begin the mailbox is free). False
// without the mutex (the code is not written).
bool NotifyPost(const NotifyChannel& ch, uint32_t code, uint32_t deadline);

// Releases the mutex; false with *error when the release failed.
bool NotifyEnd(const NotifyChannel& ch, uint32_t* error = nullptr);

} // namespace qor
