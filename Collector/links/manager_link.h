// One record to the manager client on its own TCP connection to the own host name:
// connect, send, and for the status record wait for the answer. Any thread may send; every
// call has its own socket. The Win32 part lives in manager_link_win32.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

// Results of ManagerLink::Send.
enum SendResult : int {
    kSendDelivered = 0,
    kSendNoHost = -1,    // the socket library did not start, or the own host name failed
    kSendNoConnect = -2, // connect failed
    kSendFailed = -3,    // send failed
};

class ManagerLink {
public:
    struct Host {
        virtual ~Host() = default;
        // The manager client's port (the override or the settings word, low 16 bits).
        virtual int32_t Port() = 0;
        // An answer carried settings: the upper-cased answer, to apply, store, stamp and
        // announce.
        virtual void TakeSettings(const std::string& upperAnswer) = 0;
    };

    explicit ManagerLink(Host& host) : host_(host) {}

    // Sends text; with wait, reads one answer (kManagerReplyLimit bytes within
    // kManagerReplyWaitMs). newSettings, when given, tells whether the answer's settings
    // were taken.
    int Send(const std::string& text, bool wait, bool* newSettings = nullptr);

private:
    Host& host_;
};

} // namespace qor
