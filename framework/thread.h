// Worker threads are created suspended and resumed only once their handle is kept, so
// that the creator can log the id before the thread runs.
#pragma once

#include "handle.h"

namespace qfw {

struct StartedThread {
    UniqueHandle handle;
    DWORD id = 0;
    explicit operator bool() const { return static_cast<bool>(handle); }
};

using ThreadProc = DWORD (*)(void* param);
StartedThread StartThread(ThreadProc proc, void* param);

} // namespace qfw
