#include "notification_writer.h"
#include "notify_writer.h"

#include "shared_block.h"

namespace qor {

NotificationWriter::~NotificationWriter() {
    if (own_view_ && view_)
        UnmapViewOfFile(view_);
}

bool NotificationWriter::Open(const ChannelNames& names) {
    mapping_.reset(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, names.mapping));
    if (!mapping_)
        return false;
    void* v = MapViewOfFile(mapping_.get(), FILE_MAP_ALL_ACCESS, 0, 0, kSharedMemoryViewSize);
    if (!v)
        return false;
    view_ = static_cast<SharedMemory*>(v);
    own_view_ = true;
    event_.reset(OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, names.event));
    mutex_.reset(CreateChannelMutex(names.mutex));
    return event_ && mutex_;
}

bool NotificationWriter::Attach(SharedMemory* view, HANDLE event, const char* mutex_name) {
    view_ = view;
    own_view_ = false;
    borrowed_event_ = event;
    mutex_.reset(CreateChannelMutex(mutex_name));
    return view_ && event && mutex_;
}

NotificationWriter::Result NotificationWriter::Send(uint32_t code, unsigned bound_ms,
                                                    const Fill& fill) {
    HANDLE event = borrowed_event_ ? borrowed_event_ : event_.get();
    if (!view_ || !event || !mutex_)
        return Result::NoChannel;
    const NotifyChannel ch{view_, mutex_.get(), event};
    NotifyScope scope(ch, bound_ms);
    if (!scope)
        return Result::TimedOut;
    fill(*view_);
    return scope.Post(code) ? Result::Sent : Result::TimedOut;
}

} // namespace qor
