// Winsock side of the manager-client link.
#include <winsock2.h>
#include <windows.h>

#include "manager_link.h"

#include "agent_log.h"
#include "manager_records.h"

#include <cstring>

namespace qor {
namespace {

// Closes the socket and releases the library on every way out.
class Connection {
public:
    Connection() = default;
    ~Connection() {
        if (socket_ != INVALID_SOCKET)
            closesocket(socket_);
        WSACleanup();
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    SOCKET& socket() { return socket_; }

private:
    SOCKET socket_ = INVALID_SOCKET;
};

bool SendAll(SOCKET s, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        const int n = send(s, text.data() + sent, static_cast<int>(text.size() - sent), 0);
        if (n == SOCKET_ERROR)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

int ManagerLink::Send(const std::string& text, bool wait, bool* newSettings) {
    if (newSettings)
        *newSettings = false;
    WSADATA data;
    const int started = WSAStartup(MAKEWORD(2, 2), &data);
    if (started != 0) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "App::Send() - WSAStartup() failed with error %d", started);
        return kSendNoHost;
    }
    Connection c;
    const int32_t port = host_.Port();
    LogMsg(LOG_ERROR, AREA_ALWAYS, "CAgentApp::Send Using port %d", static_cast<int>(port));

    char name[256] = "";
    if (gethostname(name, sizeof name) != 0) {
        const int e = WSAGetLastError();
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "App::Send() - gethostname failed; RC=%d,0x%04X WSAStartup RC=%d,0x%04X", e, e,
               started, started);
        return kSendNoHost;
    }
    // Winsock keeps the answer per thread.
    const hostent* h = gethostbyname(name);
    if (!h || h->h_addrtype != AF_INET || !h->h_addr_list[0]) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "App::Send() - Cannot resolve address [%s]: Error %d\n",
               name, WSAGetLastError());
        return kSendNoHost;
    }
    LogMsg(LOG_INFO, AREA_SOCKET, "App::Send() - Connecting to client %s need %s on port %d",
           h->h_name, name, static_cast<int>(port));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    std::memcpy(&to.sin_addr, h->h_addr_list[0], sizeof to.sin_addr);
    to.sin_port = htons(static_cast<u_short>(port));

    c.socket() = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (c.socket() == INVALID_SOCKET ||
        connect(c.socket(), reinterpret_cast<const sockaddr*>(&to), sizeof to) == SOCKET_ERROR) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "App::Send() - Cannot connect to Client: connect() failed: %d", WSAGetLastError());
        return kSendNoConnect;
    }
    if (!SendAll(c.socket(), text)) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "App::Send() - send() failed: error %d\n",
               WSAGetLastError());
        return kSendFailed;
    }
    if (!wait)
        return kSendDelivered;

    DWORD timeout = kManagerReplyWaitMs;
    const int set = setsockopt(c.socket(), SOL_SOCKET, SO_RCVTIMEO,
                               reinterpret_cast<const char*>(&timeout), sizeof timeout);
    LogMsg(LOG_INFO, AREA_SOCKET, "App::Send() - SetSockOpt() rc=%d Lasterror=%d", set,
           WSAGetLastError());
    char answer[kManagerReplyLimit];
    const int got = recv(c.socket(), answer, sizeof answer, 0);
    if (got == SOCKET_ERROR) {
        if (WSAGetLastError() == WSAETIMEDOUT)
            LogMsg(LOG_INFO, AREA_ALWAYS, "App::Send() - recv() timeout, after connect to %s",
                   name);
        else
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "App::Send() - recv() timeout while getting data for acknowledgement");
    } else if (got == 0) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "App::Send() - Client closed connection before any acknowledgement was received.");
    } else {
        const std::string upper = UpperAnswer(answer, static_cast<size_t>(got));
        if (AnswerCarriesSettings(upper)) {
            host_.TakeSettings(upper);
            if (newSettings)
                *newSettings = true;
        }
    }
    return kSendDelivered;
}

} // namespace qor
