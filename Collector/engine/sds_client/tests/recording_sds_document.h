// A document that keeps every call the socket-data client makes, in order, as one text per
// call, and answers the store's questions from settable values.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "sds_client.h"

class RecordingSdsDocument : public qor::SdsDocument {
public:
    void NotifyOnConnect(uint32_t pid, uint32_t tid, int32_t module, const char* url) override {
        Add("30 " + Key(pid, tid) + " m=" + std::to_string(module) + " " + url);
    }
    void NotifyOnUrl(uint32_t pid, uint32_t tid, int32_t module, const char* url) override {
        Add("33 " + Key(pid, tid) + " m=" + std::to_string(module) + " " + url);
    }
    void NotifyOnUpdate(uint32_t pid, uint32_t tid, int32_t module, uint32_t address,
                        const char* exe) override {
        Add("9 " + Key(pid, tid) + " m=" + std::to_string(module) +
            " a=" + std::to_string(address) + " " + exe);
    }
    void NotifyOnComplete(uint32_t pid) override { Add("10 " + std::to_string(pid)); }
    void NotifyOnReceive(uint32_t pid, uint32_t tid) override { Add("31 " + Key(pid, tid)); }
    bool OnSDSSend(const qor::TransactionKey& key, uint32_t address, int32_t timing) override {
        Add("send " + Key(key.pid, key.tid) + (key.pidOnly ? " pid" : " tid") +
            " a=" + std::to_string(address) + " api=" + std::to_string(timing));
        return SendAnswer;
    }
    void SetSdsReceiveTick(const qor::TransactionKey& key, uint32_t tick) override {
        Add("tick " + Key(key.pid, key.tid) + (key.pidOnly ? " pid " : " tid ") +
            std::to_string(tick));
    }
    void SetRoundTripTimes(const qor::TransactionKey& key, uint32_t rtt1, uint32_t rtt2,
                           uint32_t address) override {
        Add("rtt " + Key(key.pid, key.tid) + " " + std::to_string(rtt1) + " " +
            std::to_string(rtt2) + " a=" + std::to_string(address));
    }
    void CountNetworkTime(const qor::TransactionKey& key, int32_t length, uint32_t small,
                          uint32_t large, int kind) override {
        Add("net " + Key(key.pid, key.tid) + " " + std::to_string(length) + " " +
            std::to_string(small) + "/" + std::to_string(large) + " k=" + std::to_string(kind));
    }
    bool AddAndCheckTime(uint32_t pid, int32_t bytes, int32_t requests, uint32_t timeout, int port,
                         const char* label) override {
        Add(std::string("http ") + std::to_string(pid) + " b=" + std::to_string(bytes) +
            " r=" + std::to_string(requests) + " t=" + std::to_string(timeout) +
            " p=" + std::to_string(port) + " " + label);
        return Expired;
    }
    bool GetHttpUrlFlag(const qor::TransactionKey&) override { return UrlFlag; }
    void SetSocketDataStatus(int32_t module, int32_t status) override {
        Add("status m=" + std::to_string(module) + " " + std::to_string(status));
    }
    void LastProcessAndThread(int32_t, uint32_t& pid, uint32_t& tid) override {
        pid = LastPid;
        tid = LastTid;
    }
    int32_t TimingInterfaceActive(int32_t) override { return 0; }

    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> g(lock_);
        return calls_;
    }
    void Clear() {
        std::lock_guard<std::mutex> g(lock_);
        calls_.clear();
    }
    // Waits, at most 30 s, for `count` calls starting with `prefix`.
    bool WaitFor(const std::string& prefix, int count = 1) {
        std::unique_lock<std::mutex> g(lock_);
        return changed_.wait_for(g, std::chrono::seconds(30),
                                 [&] { return Count(prefix) >= count; });
    }
    int CountOf(const std::string& prefix) {
        std::lock_guard<std::mutex> g(lock_);
        return Count(prefix);
    }

    bool SendAnswer = false;
    bool Expired = false;
    bool UrlFlag = false;
    uint32_t LastPid = 0, LastTid = 0;

private:
    static std::string Key(uint32_t pid, uint32_t tid) {
        return std::to_string(pid) + "/" + std::to_string(tid);
    }
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : calls_)
            n += c.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
    void Add(std::string s) {
        {
            std::lock_guard<std::mutex> g(lock_);
            calls_.push_back(std::move(s));
        }
        changed_.notify_all();
    }
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> calls_;
};
