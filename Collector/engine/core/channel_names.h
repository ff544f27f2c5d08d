// Names of the channel's kernel objects; tests give their own so that they run beside
// each other and beside a real Collector.
#pragma once

#include "shared_memory.h"

namespace qor {

struct ChannelNames {
    const char* mapping = kSharedMemoryName;
    const char* event = kCollectorEventName;
    const char* mutex = kNotifyMutexName;
};

// Bounded waits of the writers on QORMUTEX and on a free mailbox.
inline constexpr unsigned kHookWriterBoundMs = 400;
inline constexpr unsigned kApiWriterBoundMs = 50;
inline constexpr unsigned kCollectorWriterBoundMs = 400;

} // namespace qor
