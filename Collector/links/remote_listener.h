// The remote-control listener: one request per connection on the Collector's listen port,
// from the addresses that may manage it. The listener thread accepts into a bounded set,
// reads each request within a deadline and answers the lock-free words itself; the locked
// commands run one at a time on a command thread, and ZOOM on a thread of its own. The
// Win32 part lives in win32/remote_listener_win32.cpp.
#pragma once

#include "user_profile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qor {

// Pending connections (accepted, request not yet handled) at most; more are closed.
inline constexpr int kMaxPendingControllers = 16;
inline constexpr uint32_t kRequestDeadlineMs = 5000;
// A request without a line end is complete once this long passes without more bytes.
inline constexpr uint32_t kRequestQuietMs = 150;
inline constexpr uint32_t kTransferSilenceMs = 10000;
inline constexpr uint32_t kSendTimeoutMs = 5000;
inline constexpr uint32_t kProbeConnectMs = 2000;
inline constexpr uint32_t kProbeReplyMs = 2000;
// The zoom tone's range: the interval is its frequency in Hz and its pause in ms.
inline constexpr int32_t kZoomMinInterval = 37;
inline constexpr int32_t kZoomMaxInterval = 32767;
// HKLM: who may manage the Collector besides this machine.
inline constexpr char kRemoteControlKey[] = "SOFTWARE\\Norvak\\Peltra\\Velquist\\Remote Control";
inline constexpr char kAllowedControllersValue[] = "AllowedControllers";

class RemoteListener {
public:
    struct Host {
        virtual ~Host() = default;
        virtual int32_t ListenPort() = 0;
        virtual Profile& RemoteProfile() = 0;
        // The allowed-controllers value as stored now (empty: this machine only).
        virtual std::string AllowedControllersValue() = 0;
        // Whether this machine may manage the Collector whatever the value says (tests
        // that play a foreign controller turn it off).
        virtual bool ThisMachineAllowed() { return true; }
        // Form 2.
        virtual std::string SettingsText() = 0;
        // Applies the text to the record and stores it; false when the store failed.
        virtual bool ApplyAndStoreSettings(const std::string& text) = 0;
        virtual std::string StampLastSettingsDate() = 0;
        virtual int PostCollectorMessage(int32_t code) = 0;
        virtual bool SendTn3270Command(int command) = 0;
        virtual void ChangeMode(const std::string& request) = 0;
        virtual void SetStoppedByCommand() = 0;
        virtual bool StopCollector(bool recycle) = 0;
        virtual void StopQorSvc() = 0;
        virtual bool CollectorEnding() = 0;
        virtual int ListRowCount() = 0;
    };

    explicit RemoteListener(Host& host);
    ~RemoteListener();
    RemoteListener(const RemoteListener&) = delete;
    RemoteListener& operator=(const RemoteListener&) = delete;

    // Creates the thread (suspended, then resumed); tid is its id.
    bool Start(uint32_t* tid);
    // Closes the socket and joins every thread of the listener within a bound.
    void Stop();
    bool running() const;

    struct State;

private:
    std::unique_ptr<State> s_;
};

} // namespace qor
