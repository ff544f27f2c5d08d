#include "sign_on.h"

#include "agent_log.h"

namespace qor {

bool SignOn::TryBegin() {
    int32_t ended = kSignOnEnded;
    return state_.compare_exchange_strong(ended, kSignOnRunning);
}

bool SignOn::AskStop() {
    int32_t running = kSignOnRunning;
    return state_.compare_exchange_strong(running, kSignOnStopAsked);
}

bool SignOn::StopAsked(Peer& peer) const {
    return state_.load() == kSignOnStopAsked || peer.StopFlag();
}

bool SignOn::Deliver(Peer& peer, bool* newSettings) {
    while (peer.SendStatus(peer.StatusRecord(), newSettings) != 0) {
        for (uint32_t waited = 0; waited < kSignOnRetryMs; waited += kSignOnStepMs) {
            peer.Pause(kSignOnStepMs);
            if (StopAsked(peer))
                return false;
        }
    }
    return true;
}

void SignOn::Run(Peer& peer) {
    LogMsg(LOG_ERROR, AREA_ALWAYS, "SignOnThread has started...");
    for (int round = 1;; ++round) {
        bool newSettings = false;
        if (!Deliver(peer, &newSettings))
            break;
        if (state_.load() != kSignOnStopAsked)
            peer.SendSettings();
        // New settings: sign on again with the status built from them.
        if (!newSettings || round >= kSignOnRounds || StopAsked(peer))
            break;
    }
    state_.store(kSignOnEnded);
    LogMsg(LOG_ERROR, AREA_ALWAYS, "The SignOnThread has ended...");
}

} // namespace qor
