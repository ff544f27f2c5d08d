// The sign-on to the manager client: the status record until one is delivered (every
// 30 s, watched in 1 s steps), then the settings record. The state is the hand-shake with
// the shut-down: 1 running, 2 stop asked, 0 ended. Only one sign-on runs at a time: it is
// begun by 0 -> 1, and an answer with new settings makes the same sign-on sign on again
// (at most kSignOnRounds times) instead of starting a second one. Window-free.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace qor {

enum SignOnState : int32_t { kSignOnEnded = 0, kSignOnRunning = 1, kSignOnStopAsked = 2 };

inline constexpr uint32_t kSignOnRetryMs = 30000;
inline constexpr uint32_t kSignOnStepMs = 1000;
// Sign-on rounds per sign-on: a manager that answers every status with settings cannot
// keep the Collector rewriting its settings for ever.
inline constexpr int kSignOnRounds = 3;

class SignOn {
public:
    // What the sign-on does through the application.
    struct Peer {
        virtual ~Peer() = default;
        // The status record (ON) as it is now.
        virtual std::string StatusRecord() = 0;
        // Sends it and waits for the answer: 0 delivered; newSettings tells whether the
        // answer carried settings that are now applied.
        virtual int SendStatus(const std::string& record, bool* newSettings) = 0;
        // Sends the settings record without waiting.
        virtual void SendSettings() = 0;
        // The Collector's stop flag.
        virtual bool StopFlag() = 0;
        virtual void Pause(uint32_t ms) = 0;
    };

    // 0 -> 1: false when a sign-on runs (or is being stopped).
    bool TryBegin();
    // Undoes TryBegin when the thread could not be started.
    void Abandon() { state_.store(kSignOnEnded); }
    // The thread body, after TryBegin; leaves the state at 0.
    void Run(Peer& peer);
    // 1 -> 2: true when a sign-on was running and is now asked to stop.
    bool AskStop();
    int32_t State() const { return state_.load(); }

private:
    bool StopAsked(Peer& peer) const;
    // Retries the status until delivered; false when a stop came first.
    bool Deliver(Peer& peer, bool* newSettings);

    std::atomic<int32_t> state_{kSignOnEnded};
};

} // namespace qor
