// The channel writer with its handles: opens or borrows the view, event and mutex, and
// sends one notification through the shared writer protocol (include/notify_writer.h):
// under QORMUTEX, into a free mailbox, the block first and the code last, then the event.
#pragma once

#include "channel_names.h"
#include "handle.h"
#include "shared_memory.h"

#include <functional>

namespace qor {

class NotificationWriter {
public:
    enum class Result { Sent, TimedOut, NoChannel };
    using Fill = std::function<void(SharedMemory&)>;

    NotificationWriter() = default;
    ~NotificationWriter();
    NotificationWriter(const NotificationWriter&) = delete;
    NotificationWriter& operator=(const NotificationWriter&) = delete;

    // Another process: opens the mapping and the event, creates or opens the mutex.
    bool Open(const ChannelNames& names);
    // The Collector itself: its own view and event; the mutex created or opened.
    bool Attach(SharedMemory* view, HANDLE event, const char* mutex_name);

    // `fill` writes the fields; the code is stored after it returns.
    Result Send(uint32_t code, unsigned bound_ms, const Fill& fill);
    SharedMemory* view() const { return view_; }

private:
    SharedMemory* view_ = nullptr;
    bool own_view_ = false;
    qfw::UniqueHandle mapping_;
    qfw::UniqueHandle event_;
    HANDLE borrowed_event_ = nullptr;
    qfw::UniqueHandle mutex_;
};

} // namespace qor
