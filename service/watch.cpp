#include "watch.h"

namespace qsvc {

PassStep WatchPass(int state) {
    switch (state) {
    case kUnwatched:
        return {false, false, kUnwatched, nullptr};
    case kStopping:
        return {false, true, kGrace, "collectorstate=2 in monitor()"};
    case kGrace:
        return {false, false, kGraceEnd, "collectorstate=3 in monitor()"};
    default:
        return {true, false, state, nullptr};
    }
}

int StateForNotice(uint32_t code) {
    if (code == 129)
        return kStarted;
    if (code == 130)
        return kStopping;
    return -1;
}

bool CollectorEnded(const ProcessClock& at_launch, const ProcessClock& now, bool signalled) {
    return signalled || now.exited > now.created || now.exited != at_launch.exited;
}

uint32_t RelaunchPacer::DelayAfterEnd(uint32_t run_ms) {
    if (run_ms >= kQuickRunMs) {
        ended_quickly_ = false;
        delay_ms_ = 0;
        return 0;
    }
    if (!ended_quickly_) {
        ended_quickly_ = true;
        return 0;
    }
    delay_ms_ = delay_ms_ == 0 ? kFirstDelayMs
                               : (delay_ms_ >= kMaxDelayMs / 2 ? kMaxDelayMs : delay_ms_ * 2);
    return delay_ms_;
}

} // namespace qsvc
