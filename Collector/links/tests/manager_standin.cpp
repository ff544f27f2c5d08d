#include "manager_standin.h"

#include <cstring>

namespace manager_test {
namespace {

struct Library {
    Library() {
        WSADATA d;
        WSAStartup(MAKEWORD(2, 2), &d);
    }
    ~Library() { WSACleanup(); }
};

} // namespace

bool OwnHostAddress(in_addr* out) {
    Library lib;
    char name[256] = "";
    if (gethostname(name, sizeof name) != 0)
        return false;
    const hostent* h = gethostbyname(name);
    if (!h || h->h_addrtype != AF_INET || !h->h_addr_list[0])
        return false;
    std::memcpy(out, h->h_addr_list[0], sizeof *out);
    return true;
}

int UnusedPort() {
    Library lib;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    OwnHostAddress(&a.sin_addr);
    int len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    closesocket(s);
    return port;
}

ManagerStandIn::ManagerStandIn() {
    WSADATA d;
    WSAStartup(MAKEWORD(2, 2), &d);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    if (!OwnHostAddress(&a.sin_addr))
        return;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    int len = sizeof a;
    if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(s, 16) != 0 || getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (s != INVALID_SOCKET)
            closesocket(s);
        return;
    }
    listen_ = s;
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

ManagerStandIn::~ManagerStandIn() {
    if (listen_ != INVALID_SOCKET) {
        // One connection of its own wakes the accept, which then sees the flag.
        stopping_ = true;
        SOCKET wake = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<u_short>(port_));
        OwnHostAddress(&a.sin_addr);
        connect(wake, reinterpret_cast<sockaddr*>(&a), sizeof a);
        acceptor_.join();
        closesocket(wake);
        closesocket(listen_);
    }
    std::vector<std::thread> servers;
    {
        std::lock_guard<std::mutex> g(lock_);
        servers.swap(servers_);
    }
    for (std::thread& t : servers)
        t.join();
    WSACleanup();
}

void ManagerStandIn::SetDefault(Answer a, const std::string& text) {
    std::lock_guard<std::mutex> g(lock_);
    default_ = {a, text, kLateMs};
}

void ManagerStandIn::Queue(Answer a, const std::string& text, DWORD delayMs) {
    std::lock_guard<std::mutex> g(lock_);
    script_.push_back({a, text, delayMs});
}

void ManagerStandIn::AcceptLoop() {
    for (;;) {
        SOCKET c = accept(listen_, nullptr, nullptr);
        if (c == INVALID_SOCKET)
            return;
        if (stopping_) {
            closesocket(c);
            return;
        }
        {
            std::lock_guard<std::mutex> g(lock_);
            records_.push_back({});
            records_.back().acceptedTick = GetTickCount();
            const size_t index = records_.size() - 1;
            servers_.emplace_back([this, c, index] { Serve(c, index); });
        }
        changed_.notify_all();
    }
}

void ManagerStandIn::Serve(SOCKET s, size_t index) {
    std::string bytes;
    char buffer[4096];
    bool answered = false;
    for (;;) {
        const int n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
        // Only the sign-on's status waits for an answer.
        if (answered || bytes.find('\n') == std::string::npos ||
            bytes.compare(0, 11, "QOR_STATUS^") != 0 || bytes.find("^ON^") == std::string::npos)
            continue;
        answered = true;
        Step a;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (script_.empty()) {
                a = default_;
            } else {
                a = script_.front();
                script_.pop_front();
            }
        }
        if (a.answer == Answer::CloseAtOnce)
            break;
        if (a.answer == Answer::Late)
            Sleep(a.delayMs);
        if (a.answer == Answer::Text || a.answer == Answer::Late)
            send(s, a.text.data(), static_cast<int>(a.text.size()), 0);
    }
    closesocket(s);
    {
        std::lock_guard<std::mutex> g(lock_);
        records_[index].bytes = bytes;
        records_[index].complete = true;
    }
    changed_.notify_all();
}

bool ManagerStandIn::WaitForRecordWith(const std::string& part, DWORD ms) {
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, std::chrono::milliseconds(ms), [&] {
        for (const Record& r : records_)
            if (r.complete && r.bytes.find(part) != std::string::npos)
                return true;
        return false;
    });
}

bool ManagerStandIn::WaitForAccepted(size_t n, DWORD ms) {
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, std::chrono::milliseconds(ms),
                             [&] { return records_.size() >= n; });
}

bool ManagerStandIn::WaitForAllComplete(DWORD ms) {
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, std::chrono::milliseconds(ms), [&] {
        for (const Record& r : records_)
            if (!r.complete)
                return false;
        return true;
    });
}

std::vector<Record> ManagerStandIn::Records() {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<Record> out;
    for (const Record& r : records_)
        if (r.complete)
            out.push_back(r);
    return out;
}

std::vector<std::string> ManagerStandIn::Texts() {
    std::vector<std::string> out;
    for (const Record& r : Records())
        out.push_back(r.bytes);
    return out;
}

bool ManagerStandIn::WaitForRecords(size_t n, DWORD ms) {
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, std::chrono::milliseconds(ms), [&] {
        size_t complete = 0;
        for (const Record& r : records_)
            complete += r.complete ? 1 : 0;
        return complete >= n;
    });
}

} // namespace manager_test
