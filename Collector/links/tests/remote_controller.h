// A remote controller played by tests: one connection per request over TCP to this
// machine, and a responder that answers the Collector's lock probe.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <string>

namespace remote_test {

// A connection to 127.0.0.1:port (or address).
class Controller {
public:
    explicit Controller(int port, const char* address = "127.0.0.1");
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;
    bool connected() const { return s_ != INVALID_SOCKET; }
    bool Send(const std::string& bytes);
    // Reads until the peer closes or ms pass; closed tells which.
    std::string ReadAll(DWORD ms, bool* closed = nullptr);
    // Reads what arrives first within ms (empty on a close or time-out).
    std::string ReadSome(DWORD ms);
    void Close();

private:
    SOCKET s_ = INVALID_SOCKET;
};

// Sends request and reads the reply until the Collector closes (at most ms).
std::string Exchange(int port, const std::string& request, DWORD ms = 5000, bool* closed = nullptr);

enum class ProbeAnswer { Ok, Silent, Close };

// Listens on a port of its own and answers every probe as told; counts the probes.
class Responder {
public:
    explicit Responder(ProbeAnswer answer);
    ~Responder();
    int port() const { return port_; }
    int probes() const { return probes_.load(); }
    void set_answer(ProbeAnswer a) { answer_.store(a); }
    // The last probe's text.
    std::string last() const;

private:
    static DWORD WINAPI Proc(void* self);
    void Run();
    SOCKET listen_ = INVALID_SOCKET;
    int port_ = 0;
    std::atomic<ProbeAnswer> answer_;
    std::atomic<int> probes_{0};
    std::atomic<bool> stop_{false};
    HANDLE thread_ = nullptr;
    mutable CRITICAL_SECTION lock_;
    std::string last_;
};

} // namespace remote_test
