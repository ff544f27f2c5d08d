// The Collector's side of QORAGENT.DAT: the mapping, its one view and the event.
#pragma once

#include "channel_names.h"
#include "shared_memory.h"

#include <cstdint>
#include <functional>
#include <windows.h>

namespace qor {

// Told about the view so that it can be locked in memory (the `lockmemory` switch).
using RegionHook = std::function<void(const char* name, void* address, uint32_t size)>;

// 0, or the system error of the call that failed (nothing is left open then).
uint32_t CreateSharedMemory(const char* mapping_name = kSharedMemoryName,
                            const RegionHook& lock = nullptr);
// Unlocks through `unlock` (when given), unmaps, clears the view pointer, closes.
void ReleaseSharedMemory(const RegionHook& unlock = nullptr);
// The process's view, null when not mapped (the mailbox thread then ends).
SharedMemory* SharedView();
// The mailbox word; 0 when there is no view.
uint32_t GetNotificationCode();

// The Collector's side: creates the auto-reset event and the writers' mutex, giving one that
// existed already the restricted list; null with GetLastError set on failure.
HANDLE CreateChannelEvent(const char* name = kCollectorEventName);
HANDLE CreateChannelMutex(const char* name = kNotifyMutexName);
// A writer's side: creates or opens the writers' mutex and leaves an existing one's list alone.
HANDLE OpenWriterMutex(const char* name = kNotifyMutexName);

} // namespace qor
