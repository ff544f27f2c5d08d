// The window-free half of the hook log: the gate, the trace settings, the line formats,
// the deferred queue and the roll-over name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor::hook {

enum HookArea : uint32_t {
    HAREA_NAMES = 2,
    HAREA_GET = 4,
    HAREA_SEND = 8,
    HAREA_STEPS = 0x10,
    HAREA_TITLES = 0x40,
    HAREA_ALWAYS = 255,
};

inline bool TraceGate(int level, uint32_t area, int curLevel, uint32_t mask) {
    return level <= curLevel && (area == HAREA_ALWAYS || (area & mask) != 0);
}

struct TraceSettings {
    int level = 1;
    uint32_t mask = 0;
};

// What the block says about tracing (nullptr/0 when not mapped).
struct TraceSource {
    const char* env; // value of ZYTHOOKTRACE, nullptr when unset
    bool mapped;
    uint32_t level, mask, nameCount;
    const char (*names)[32];
};

// The settings for a process with this executable name; *named is set when a traced
// name picked them (the change is then logged by the caller).
TraceSettings ComputeTraceSettings(const TraceSource& src, const char* exe, bool* named);

struct LineStamp {
    uint32_t tickMs;
    const char* date24; // the standard 24-character date text
    const char* user;
    uint32_t pid, tid;
    const char* exe;
};

// One line of QorHook.log; returns its length (cut to cap - 1).
size_t FormatTraceLine(char* out, size_t cap, const LineStamp& s, const char* text,
                       const char* status);
size_t FormatDeferredLine(char* out, size_t cap, const LineStamp& s, const char* text,
                          const char* status, const char* reason);

// Lines that could not reach the file, written in front of the next one that does.
class DeferredQueue {
public:
    static constexpr size_t kSize = 10240;
    ~DeferredQueue();
    // False when the line was dropped (no memory, queue full).
    bool Append(const char* line);
    const char* Text() const { return buf_ ? buf_ : ""; }
    bool Empty() const { return !buf_ || !buf_[0]; }
    void Free();

private:
    char* buf_ = nullptr;
};

// "...\QorHook.log" -> "...\QorHook1.log"; only a ".log" at the very end is replaced.
// False when the name does not end in ".log".
bool RolledLogName(const char* path, char* out, size_t cap);

// Messages that carry a key or a character: their parameters are not written to the trace.
bool IsKeyboardMessage(uint32_t message);

} // namespace qor::hook
