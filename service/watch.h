// How the service watches the Collector: the watch states that the notices set and the
// passes walk, the test for a Collector that has ended, and the pacing of relaunches of a
// Collector that keeps dying. Window-free.
#pragma once

#include <cstdint>

namespace qsvc {

// collectorstate: 0 not watched, 1 started (129), 2 stopping (130), 3 and 4 grace passes.
enum WatchState : int { kUnwatched = 0, kStarted = 1, kStopping = 2, kGrace = 3, kGraceEnd = 4 };

// What one watch pass does in a state.
struct PassStep {
    bool check;       // look at the Collector process
    bool forget;      // clear launched, broadcast done and both windows
    int next;         // the state after the pass
    const char* log;  // the pass's log line, or null
};
PassStep WatchPass(int state);

// The state a user control code sets; -1 for codes that are not the Collector's.
int StateForNotice(uint32_t code);

// A process's creation and exit times as whole 64-bit file times.
struct ProcessClock {
    uint64_t created = 0;
    uint64_t exited = 0;
};
// The Collector has ended when its exit time is later than its creation time, or has moved
// since the launch; `signalled` (its handle is signalled) covers systems that report no
// exit time.
bool CollectorEnded(const ProcessClock& at_launch, const ProcessClock& now, bool signalled);

// A Collector that ends within kQuickRunMs of its start is relaunched at once the first
// time; each further such end in a row waits longer, from kFirstDelayMs doubling up to
// kMaxDelayMs. A longer run starts the count again.
class RelaunchPacer {
public:
    static constexpr uint32_t kQuickRunMs = 30000;
    static constexpr uint32_t kFirstDelayMs = 5000;
    static constexpr uint32_t kMaxDelayMs = 300000;
    // The delay before the next launch of a Collector that ran `run_ms`; 0: at once.
    uint32_t DelayAfterEnd(uint32_t run_ms);

private:
    uint32_t delay_ms_ = 0;
    bool ended_quickly_ = false;
};

} // namespace qsvc
