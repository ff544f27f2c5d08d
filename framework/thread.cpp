#include "thread.h"

namespace qfw {

namespace {
struct Start {
    ThreadProc proc;
    void* param;
};
DWORD WINAPI Trampoline(void* p) {
    Start s = *static_cast<Start*>(p);
    delete static_cast<Start*>(p);
    return s.proc(s.param);
}
} // namespace

StartedThread StartThread(ThreadProc proc, void* param) {
    StartedThread t;
    auto* start = new Start{proc, param};
    t.handle.reset(CreateThread(nullptr, 0, Trampoline, start, CREATE_SUSPENDED, &t.id));
    if (!t.handle) {
        delete start;
        t.id = 0;
        return t;
    }
    SetThreadPriority(t.handle.get(), THREAD_PRIORITY_NORMAL);
    ResumeThread(t.handle.get());
    return t;
}

} // namespace qfw
