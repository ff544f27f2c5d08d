#include "remote_controller.h"

#include <vector>

namespace remote_test {
namespace {

struct Library {
    Library() {
        WSADATA d;
        WSAStartup(MAKEWORD(2, 2), &d);
    }
    ~Library() { WSACleanup(); }
};
Library g_library;

bool Readable(SOCKET s, DWORD ms) {
    fd_set r;
    FD_ZERO(&r);
    FD_SET(s, &r);
    timeval tv{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
    return select(0, &r, nullptr, nullptr, &tv) == 1;
}

} // namespace

Controller::Controller(int port, const char* address) {
    s_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr(address);
    to.sin_port = htons(static_cast<u_short>(port));
    if (connect(s_, reinterpret_cast<sockaddr*>(&to), sizeof to) == SOCKET_ERROR)
        Close();
}

Controller::~Controller() {
    Close();
}

void Controller::Close() {
    if (s_ != INVALID_SOCKET)
        closesocket(s_);
    s_ = INVALID_SOCKET;
}

bool Controller::Send(const std::string& bytes) {
    return s_ != INVALID_SOCKET &&
           send(s_, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
}

std::string Controller::ReadAll(DWORD ms, bool* closed) {
    std::string got;
    if (closed)
        *closed = false;
    const DWORD until = GetTickCount() + ms;
    while (s_ != INVALID_SOCKET) {
        const DWORD now = GetTickCount();
        if (static_cast<LONG>(until - now) <= 0 || !Readable(s_, until - now))
            break;
        char b[4096];
        const int n = recv(s_, b, sizeof b, 0);
        if (n <= 0) {
            if (closed)
                *closed = true;
            break;
        }
        got.append(b, static_cast<size_t>(n));
    }
    return got;
}

std::string Controller::ReadSome(DWORD ms) {
    if (s_ == INVALID_SOCKET || !Readable(s_, ms))
        return "";
    char b[4096];
    const int n = recv(s_, b, sizeof b, 0);
    return n > 0 ? std::string(b, static_cast<size_t>(n)) : std::string();
}

std::string Exchange(int port, const std::string& request, DWORD ms, bool* closed) {
    Controller c(port);
    if (!c.Send(request))
        return "<no connection>";
    return c.ReadAll(ms, closed);
}

Responder::Responder(ProbeAnswer answer) : answer_(answer) {
    InitializeCriticalSection(&lock_);
    listen_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(listen_, 5);
    thread_ = CreateThread(nullptr, 0, Proc, this, 0, nullptr);
}

Responder::~Responder() {
    stop_ = true;
    WaitForSingleObject(thread_, 10000);
    CloseHandle(thread_);
    closesocket(listen_);
    DeleteCriticalSection(&lock_);
}

std::string Responder::last() const {
    EnterCriticalSection(&lock_);
    std::string s = last_;
    LeaveCriticalSection(&lock_);
    return s;
}

DWORD WINAPI Responder::Proc(void* self) {
    static_cast<Responder*>(self)->Run();
    return 0;
}

void Responder::Run() {
    std::vector<SOCKET> silent;
    while (!stop_) {
        if (!Readable(listen_, 100))
            continue;
        SOCKET s = accept(listen_, nullptr, nullptr);
        if (s == INVALID_SOCKET)
            continue;
        char b[256] = "";
        const int n = Readable(s, 2000) ? recv(s, b, sizeof b - 1, 0) : 0;
        EnterCriticalSection(&lock_);
        last_.assign(b, n > 0 ? static_cast<size_t>(n) : 0);
        LeaveCriticalSection(&lock_);
        ++probes_;
        switch (answer_.load()) {
        case ProbeAnswer::Ok:
            send(s, "#ok still here\n", 15, 0);
            closesocket(s);
            break;
        case ProbeAnswer::Close:
            closesocket(s);
            break;
        case ProbeAnswer::Silent:
            silent.push_back(s); // held open, never answered
            break;
        }
    }
    for (SOCKET s : silent)
        closesocket(s);
}

} // namespace remote_test
