// What a socket event record changes in the Collector: the store's timing (under the
// store's own lock), the application records of the shared memory, and the channel's
// injectors, which the Win32 document supplies.
#pragma once

#include <cstdint>

#include "agent_data.h"
#include "sds_client.h"
#include "shared_memory.h"

namespace qor {

class StoreSdsDocument : public SdsDocument {
public:
    // `apps` are the application records of the shared memory (kMaxApplications of them).
    StoreSdsDocument(CAgentData& store, ApplicationEntry* apps, int32_t enableResponseTime)
        : store_(store), apps_(apps), enableResponseTime_(enableResponseTime) {}

    // ENABLE_RESPONSE_TIME as the settings give it; set while no record is handled.
    void SetEnableResponseTime(int32_t value) { enableResponseTime_ = value; }

    // Whether a socket send counts for segmentation (and sets the client time).
    bool OnSDSSend(const TransactionKey& key, uint32_t address, int32_t timingActive) override;
    void SetSdsReceiveTick(const TransactionKey& key, uint32_t tick) override;
    void SetRoundTripTimes(const TransactionKey& key, uint32_t rtt1, uint32_t rtt2,
                           uint32_t address) override;
    void CountNetworkTime(const TransactionKey& key, int32_t length, uint32_t smallSize,
                          uint32_t largeSize, int kind) override;
    bool AddAndCheckTime(uint32_t pid, int32_t bytes, int32_t requests, uint32_t timeout, int port,
                         const char* label) override;
    bool GetHttpUrlFlag(const TransactionKey& key) override;
    void SetSocketDataStatus(int32_t module, int32_t status) override;
    void LastProcessAndThread(int32_t module, uint32_t& pid, uint32_t& tid) override;
    int32_t TimingInterfaceActive(int32_t module) override;

private:
    ApplicationEntry* App(int32_t module) const;

    CAgentData& store_;
    ApplicationEntry* apps_;
    int32_t enableResponseTime_;
};

// The store's side of the records with their notifications sent to a channel (null: the
// notifications are dropped).
class ChannelSdsDocument : public StoreSdsDocument {
public:
    ChannelSdsDocument(CAgentData& store, ApplicationEntry* apps, int32_t enableResponseTime,
                       SdsNotifications* channel)
        : StoreSdsDocument(store, apps, enableResponseTime), channel_(channel) {}

    void NotifyOnConnect(uint32_t pid, uint32_t tid, int32_t module, const char* url) override {
        if (channel_)
            channel_->NotifyOnConnect(pid, tid, module, url);
    }
    void NotifyOnUrl(uint32_t pid, uint32_t tid, int32_t module, const char* url) override {
        if (channel_)
            channel_->NotifyOnUrl(pid, tid, module, url);
    }
    void NotifyOnUpdate(uint32_t pid, uint32_t tid, int32_t module, uint32_t address,
                        const char* exe) override {
        if (channel_)
            channel_->NotifyOnUpdate(pid, tid, module, address, exe);
    }
    void NotifyOnComplete(uint32_t pid) override {
        if (channel_)
            channel_->NotifyOnComplete(pid);
    }
    void NotifyOnReceive(uint32_t pid, uint32_t tid) override {
        if (channel_)
            channel_->NotifyOnReceive(pid, tid);
    }

private:
    SdsNotifications* channel_;
};

} // namespace qor
