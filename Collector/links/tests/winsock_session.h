// The socket library for the span of a scope (the test peers' own use of it).
#pragma once

#include <winsock2.h>

namespace links_test {

class WinsockSession {
public:
    WinsockSession() {
        WSADATA d;
        started_ = WSAStartup(MAKEWORD(2, 2), &d) == 0;
    }
    ~WinsockSession() {
        if (started_)
            WSACleanup();
    }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;

private:
    bool started_ = false;
};

} // namespace links_test
