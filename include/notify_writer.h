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

// One notification as a scope: Begin in the constructor, End when the scope closes (or at
// End() before). Cheap and exception-free, for the hook library too.
class NotifyScope {
public:
    NotifyScope(const NotifyChannel& ch, uint32_t timeoutMs, bool* abandoned = nullptr)
        : ch_(ch), result_(NotifyBegin(ch, timeoutMs, &deadline_, abandoned)),
          owned_(result_ == NotifyBeginResult::Owned) {}
    ~NotifyScope() { End(); }
    NotifyScope(const NotifyScope&) = delete;
    NotifyScope& operator=(const NotifyScope&) = delete;

    explicit operator bool() const { return owned_; }
    NotifyBeginResult Result() const { return result_; }
    // The tick by which the whole notification must be done.
    uint32_t Deadline() const { return deadline_; }
    bool Post(uint32_t code) { return NotifyPost(ch_, code, deadline_); }
    // Releases the channel now; false with *error when the release failed, true when it
    // succeeded or nothing was owned.
    bool End(uint32_t* error = nullptr) {
        if (!owned_)
            return true;
        owned_ = false;
        return NotifyEnd(ch_, error);
    }

private:
    NotifyChannel ch_;
    uint32_t deadline_ = 0;
    NotifyBeginResult result_;
    bool owned_;
};

} // namespace qor
