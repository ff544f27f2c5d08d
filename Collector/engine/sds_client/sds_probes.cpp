// Echo probes of the servers a monitored program talks to. A series can take seconds when
// a server does not answer, so it runs here and the pipe's reader goes on.
#include "agent_log.h"
#include "sds_client.h"

namespace qor {

namespace {

constexpr uint32_t kEchoTimeoutMs = 2000;
constexpr int kEchoTries = 3;

void Octets(uint32_t a, int (&o)[4]) {
    for (int i = 0; i < 4; ++i)
        o[i] = static_cast<int>((a >> (8 * i)) & 0xFF);
}

} // namespace

SdsProbes::SdsProbes(RoundTripSource& echo, SdsDocument& doc, const SdsOptions& options,
                     std::function<uint32_t()> tick)
    : echo_(echo), doc_(doc), options_(options), tick_(std::move(tick)) {
    worker_ = std::thread([this] { Run(); });
}

SdsProbes::~SdsProbes() {
    {
        std::lock_guard<std::mutex> g(lock_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

bool SdsProbes::IsPingDue(uint32_t address) {
    std::lock_guard<std::mutex> g(lock_);
    LogMsg(LOG_INFO, AREA_BEHAVIOR, "MAPServerSlot Entries=%d", static_cast<int>(servers_.size()));
    const uint32_t now = tick_();
    auto it = servers_.find(address);
    if (it == servers_.end()) {
        servers_[address] = Server{now, 0, 0};
        return true;
    }
    if (now - it->second.lastProbeTick > options_.pingFrequency * 1000u) {
        it->second.lastProbeTick = now;
        return true;
    }
    return false;
}

void SdsProbes::PingServer(uint32_t address, uint32_t pid, uint32_t tid, bool pidOnly,
                           const char* label) {
    {
        std::lock_guard<std::mutex> g(lock_);
        for (const Job& j : jobs_)
            if (j.address == address)
                return;
        jobs_.push_back(Job{address, pid, tid, pidOnly, label ? label : ""});
    }
    wake_.notify_all();
}

void SdsProbes::SetOptions(const SdsOptions& options) {
    std::lock_guard<std::mutex> g(lock_);
    options_ = options;
}

SdsProbes::Server SdsProbes::Lookup(uint32_t address) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = servers_.find(address);
    return it == servers_.end() ? Server{} : it->second;
}

size_t SdsProbes::ServerCount() {
    std::lock_guard<std::mutex> g(lock_);
    return servers_.size();
}

void SdsProbes::Drain() {
    std::unique_lock<std::mutex> g(lock_);
    idle_.wait(g, [this] { return stop_ || (jobs_.empty() && !busy_); });
}

void SdsProbes::Run() {
    std::unique_lock<std::mutex> g(lock_);
    for (;;) {
        wake_.wait(g, [this] { return stop_ || !jobs_.empty(); });
        if (stop_)
            break;
        Job job = jobs_.front();
        jobs_.pop_front();
        busy_ = true;
        const SdsOptions options = options_;
        g.unlock();
        Probe(job, options);
        g.lock();
        busy_ = false;
        idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
}

uint32_t SdsProbes::Series(uint32_t address, uint32_t size) {
    for (int i = 0; i < kEchoTries; ++i) {
        const uint32_t rtt = echo_.RoundTrip(address, size, kEchoTimeoutMs);
        if (rtt != 0 && rtt < kEchoTimeoutMs)
            return rtt;
    }
    return 0;
}

void SdsProbes::Probe(const Job& job, const SdsOptions& options) {
    int o[4];
    Octets(job.address, o);
    const char* keyed = job.pidOnly ? "PID ONLY" : "USE TID";
    const uint32_t first = Series(job.address, options.firstProbeSize);
    if (first == 0) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "No response from %d.%d.%d.%d for %d bytes using old values.", o[0], o[1], o[2],
               o[3], static_cast<int>(options.firstProbeSize));
        return;
    }
    uint32_t second = Series(job.address, options.secondProbeSize);
    if (second == 0) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "No response from %d.%d.%d.%d for %d bytes using old value.",
               o[0], o[1], o[2], o[3], static_cast<int>(options.secondProbeSize));
        return;
    }
    if (second < first) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "SDS %s %s pid=%d tid=%d %s RTT1>RTT2 RTT1=%d RTT2=%d for %d.%d.%d.%d RTT1 retained",
               job.label.c_str(), "Ping needed", static_cast<int>(job.pid),
               static_cast<int>(job.tid), keyed, static_cast<int>(first), static_cast<int>(second),
               o[0], o[1], o[2], o[3]);
        second = first;
    }
    doc_.SetRoundTripTimes({job.pid, job.tid, job.pidOnly}, first, second, job.address);
    {
        std::lock_guard<std::mutex> g(lock_);
        Server& s = servers_[job.address];
        s.rtt1 = static_cast<int32_t>(first);
        s.rtt2 = static_cast<int32_t>(second);
    }
    LogMsg(LOG_PATH, AREA_SDS_API, "SDS %s %s pid=%d tid=%d %s RTT1=%d RTT2=%d", job.label.c_str(),
           "Ping needed", static_cast<int>(job.pid), static_cast<int>(job.tid), keyed,
           static_cast<int>(first), static_cast<int>(second));
}

} // namespace qor
