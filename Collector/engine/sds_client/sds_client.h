// The Collector's client of the socket data service: what each socket event record of a
// monitored program does to the transactions. The record handling, its text readers and
// the echo probes are window-free; the library binding and the reading thread are in the
// Win32 client (sds_session.h).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "sds_protocol.h"
#include "transaction_key.h"

namespace qor {

class CBehaviorManager;

// Where the records' notifications go: the channel's injectors.
class SdsNotifications {
public:
    virtual ~SdsNotifications() = default;
    // `module`: the application record whose module URL the URL goes to (-1: none).
    virtual void NotifyOnConnect(uint32_t pid, uint32_t tid, int32_t module, const char* url) = 0;
    virtual void NotifyOnUrl(uint32_t pid, uint32_t tid, int32_t module, const char* url) = 0;
    virtual void NotifyOnUpdate(uint32_t pid, uint32_t tid, int32_t module, uint32_t address,
                                const char* exe) = 0;
    virtual void NotifyOnComplete(uint32_t pid) = 0;
    virtual void NotifyOnReceive(uint32_t pid, uint32_t tid) = 0;
};

// What a record changes outside the client: its notifications, the store's timing and the
// application records of the shared memory. The document provides it.
class SdsDocument : public SdsNotifications {
public:
    virtual bool OnSDSSend(const TransactionKey& key, uint32_t address, int32_t timingActive) = 0;
    virtual void SetSdsReceiveTick(const TransactionKey& key, uint32_t tick) = 0;
    virtual void SetRoundTripTimes(const TransactionKey& key, uint32_t rtt1, uint32_t rtt2,
                                   uint32_t address) = 0;
    virtual void CountNetworkTime(const TransactionKey& key, int32_t length, uint32_t smallSize,
                                  uint32_t largeSize, int kind) = 0;
    virtual bool AddAndCheckTime(uint32_t pid, int32_t bytes, int32_t requests, uint32_t timeout,
                                 int port, const char* label) = 0;
    virtual bool GetHttpUrlFlag(const TransactionKey& key) = 0;
    // Application record `module` of the shared memory.
    virtual void SetSocketDataStatus(int32_t module, int32_t status) = 0;
    virtual void LastProcessAndThread(int32_t module, uint32_t& pid, uint32_t& tid) = 0;
    virtual int32_t TimingInterfaceActive(int32_t module) = 0;
};

// One ICMP echo; 0 when there was no answer.
class RoundTripSource {
public:
    virtual ~RoundTripSource() = default;
    virtual uint32_t RoundTrip(uint32_t address, uint32_t size, uint32_t timeoutMs) = 0;
};

struct SdsOptions {
    int32_t enableResponseTime = 0; // ENABLE_RESPONSE_TIME
    uint32_t firstProbeSize = 64;
    uint32_t secondProbeSize = 0; // PING_SIZE
    uint32_t pingFrequency = 0;   // PING_FREQ, seconds
};

// Text readers of the records. Socket data carries no terminator: each reads within `size`.
std::string AppNameFromPath(const char* path, size_t size);
int FindModuleSlot(const CBehaviorManager& modules, std::string_view text);
std::string ParseHttpRequest(const char* data, size_t size);
uint32_t GetContentLength(const char* data, size_t size);

// Echo probes on a thread of their own, so that a server that does not answer never holds
// up the pipe. Results go to the document and to the server map, which the record
// handler reads for the times of the last probe.
class SdsProbes {
public:
    struct Server {
        uint32_t lastProbeTick = 0;
        int32_t rtt1 = 0;
        int32_t rtt2 = 0;
    };
    struct Job {
        uint32_t address, pid, tid;
        bool pidOnly;
        std::string label;
    };

    SdsProbes(RoundTripSource& echo, SdsDocument& doc, const SdsOptions& options,
              std::function<uint32_t()> tick);
    ~SdsProbes();
    SdsProbes(const SdsProbes&) = delete;
    SdsProbes& operator=(const SdsProbes&) = delete;

    bool IsPingDue(uint32_t address);
    // Queues a probe series; a series already queued for the address is not queued twice.
    void PingServer(uint32_t address, uint32_t pid, uint32_t tid, bool pidOnly, const char* label);
    Server Lookup(uint32_t address);
    size_t ServerCount();
    // Waits until every queued series has run (for an orderly close and for tests).
    void Drain();
    // New probe sizes and frequency; a series already running keeps the ones it began with.
    void SetOptions(const SdsOptions& options);

private:
    void Run();
    void Probe(const Job& job, const SdsOptions& options);
    uint32_t Series(uint32_t address, uint32_t size);

    RoundTripSource& echo_;
    SdsDocument& doc_;
    SdsOptions options_;
    std::function<uint32_t()> tick_;
    std::mutex lock_;
    std::condition_variable wake_, idle_;
    std::map<uint32_t, Server> servers_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread worker_;
};

// Result codes of one read.
enum SdsReadResult : int {
    SDS_READ_FAILED = -1,
    SDS_READ_CONNECT = 1,
    SDS_READ_BYTES_SENT = 2,
    SDS_READ_BYTES_RECEIVED = 3,
    SDS_READ_DATA_SENT = 4,
    SDS_READ_DATA_RECEIVED = 5,
    SDS_READ_SESSION_SWITCH = 6,
    SDS_READ_UNKNOWN = 7,
    SDS_READ_CLOSE = 8,
};

// Turns one record into updates. It reads the module table: a reload replaces the table
// only after the session is closed and the reading thread has finished its record.
class SdsRecordHandler {
public:
    SdsRecordHandler(const CBehaviorManager& modules, SdsDocument& doc, SdsProbes& probes,
                     const SdsOptions& options, std::function<uint32_t()> tick);
    // `data` holds the bytes that came with the record (`available` of them).
    int Handle(const sds::SdsMessageHeader& record, const char* data, size_t available);
    // Only while no record is handled (between two sessions).
    void SetOptions(const SdsOptions& options) { options_ = options; }

private:
    void HandleData(const sds::SdsMessageHeader& r, const char* data, size_t size, bool send);
    void Classic(const sds::SdsMessageHeader& r, int m, bool send, const std::string& name);
    void Custom(const sds::SdsMessageHeader& r, int m, const char* data, size_t size, bool send);

    const CBehaviorManager& modules_;
    SdsDocument& doc_;
    SdsProbes& probes_;
    SdsOptions options_;
    std::function<uint32_t()> tick_;
};

// The module search sees the path only up to its field's length.
std::string PathOf(const sds::SdsMessageHeader& record);

} // namespace qor
