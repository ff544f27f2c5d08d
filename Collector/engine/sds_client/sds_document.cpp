#include "sds_document.h"

#include <mutex>

#include "agent_log.h"

namespace qor {

bool StoreSdsDocument::OnSDSSend(const TransactionKey& key, uint32_t address,
                                 int32_t timingActive) {
    if (enableResponseTime_ == 0) {
        LogMsg(LOG_PATH, AREA_SDS_API, "[OnSDSSend] Segment Flag = %i", 0);
        return false;
    }
    if (address == 0)
        return false;
    if (timingActive != 0)
        return true;
    // Both on one record: the UI thread's handlers must not see the one without the other.
    std::lock_guard<std::recursive_mutex> g(store_.Lock());
    store_.MarkSegmented(key, address);
    store_.SetClientTime(key);
    return true;
}

void StoreSdsDocument::SetSdsReceiveTick(const TransactionKey& key, uint32_t tick) {
    store_.SetSdsReceiveTick(key, tick);
}

void StoreSdsDocument::SetRoundTripTimes(const TransactionKey& key, uint32_t rtt1, uint32_t rtt2,
                                         uint32_t address) {
    store_.SetRoundTripTimes(key, rtt1, rtt2, address);
}

void StoreSdsDocument::CountNetworkTime(const TransactionKey& key, int32_t length,
                                        uint32_t smallSize, uint32_t largeSize, int kind) {
    store_.CountNetworkTime(key, length, smallSize, largeSize, kind);
}

bool StoreSdsDocument::AddAndCheckTime(uint32_t pid, int32_t bytes, int32_t requests,
                                       uint32_t timeout, int port, const char* label) {
    return store_.AddAndCheckTime(pid, bytes, requests, timeout, port, label);
}

bool StoreSdsDocument::GetHttpUrlFlag(const TransactionKey& key) {
    return store_.GetHttpUrlFlag(key);
}

ApplicationEntry* StoreSdsDocument::App(int32_t module) const {
    return apps_ && module >= 0 && module < kMaxApplications ? &apps_[module] : nullptr;
}

void StoreSdsDocument::SetSocketDataStatus(int32_t module, int32_t status) {
    if (ApplicationEntry* a = App(module))
        a->SdsStatus = status;
}

void StoreSdsDocument::LastProcessAndThread(int32_t module, uint32_t& pid, uint32_t& tid) {
    if (ApplicationEntry* a = App(module)) {
        pid = a->LastPid;
        tid = a->LastTid;
    }
}

int32_t StoreSdsDocument::TimingInterfaceActive(int32_t module) {
    const ApplicationEntry* a = App(module);
    return a ? a->ApiActive : 0;
}

} // namespace qor
