// The manager client as the tests play it: a TCP server on the own host's address and a
// free port. It keeps every connection's bytes as one record (complete once the Collector
// has closed its end) and answers status records from a script.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace manager_test {

enum class Answer {
    None,        // never answers; reads until the Collector closes
    Text,        // answers the text at once
    Late,        // answers the text after a delay (kLateMs unless told)
    CloseAtOnce, // closes as soon as the record is in
};
inline constexpr DWORD kLateMs = 3000;

struct Record {
    std::string bytes;
    DWORD acceptedTick = 0; // GetTickCount at accept
    bool complete = false;
};

class ManagerStandIn {
public:
    // Answers "#OK\n" unless told otherwise.
    ManagerStandIn();
    ~ManagerStandIn();
    ManagerStandIn(const ManagerStandIn&) = delete;
    ManagerStandIn& operator=(const ManagerStandIn&) = delete;

    bool listening() const { return listen_ != INVALID_SOCKET; }
    int port() const { return port_; }

    // The answer to the next ON status record without one queued.
    void SetDefault(Answer a, const std::string& text = "");
    // Answers for the coming ON status records, in order.
    void Queue(Answer a, const std::string& text = "", DWORD delayMs = kLateMs);

    // The complete records, in the order of their connections.
    std::vector<Record> Records();
    std::vector<std::string> Texts();
    // Waits (bounded) until n records are complete.
    bool WaitForRecords(size_t n, DWORD ms);
    // Waits (bounded) until a complete record holds part.
    bool WaitForRecordWith(const std::string& part, DWORD ms);
    // Waits (bounded) until n connections were accepted.
    bool WaitForAccepted(size_t n, DWORD ms);
    // Waits (bounded) until every connection accepted so far is complete.
    bool WaitForAllComplete(DWORD ms);

private:
    void AcceptLoop();
    void Serve(SOCKET s, size_t index);

    SOCKET listen_ = INVALID_SOCKET;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
    std::thread acceptor_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Record> records_;
    std::vector<std::thread> servers_;
    struct Step {
        Answer answer;
        std::string text;
        DWORD delayMs;
    };
    std::deque<Step> script_;
    Step default_{Answer::Text, "#OK\n", kLateMs};
};

// A port of the own host on which nothing listens (taken and given back at once).
int UnusedPort();

// The first address of the own host name, as the Collector resolves it.
bool OwnHostAddress(in_addr* out);

} // namespace manager_test
