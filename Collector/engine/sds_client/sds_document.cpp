#include "sds_document.h"

#include <mutex>

#include "agent_log.h"

namespace qor {

bool StoreSdsDocument::OnSDSSend(uint32_t pid, uint32_t tid, bool pidOnly, uint32_t address,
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
    store_.MarkSegmented(pid, tid, pidOnly, address);
    store_.SetClientTime(pid, tid, pidOnly);
    return true;
}

void StoreSdsDocument::SetSdsReceiveTick(uint32_t pid, uint32_t tid, bool pidOnly, uint32_t tick) {
    store_.SetSdsReceiveTick(pid, tid, pidOnly, tick);
}

void StoreSdsDocument::SetRoundTripTimes(uint32_t pid, uint32_t tid, bool pidOnly, uint32_t rtt1,
                                         uint32_t rtt2, uint32_t address) {
    store_.SetRoundTripTimes(pid, tid, pidOnly, rtt1, rtt2, address);
}

void StoreSdsDocument::CountNetworkTime(uint32_t pid, uint32_t tid, bool pidOnly, int32_t length,
                                        uint32_t smallSize, uint32_t largeSize, int kind) {
    store_.CountNetworkTime(pid, tid, pidOnly, length, smallSize, largeSize, kind);
}

bool StoreSdsDocument::AddAndCheckTime(uint32_t pid, int32_t bytes, int32_t requests,
                                       uint32_t timeout, int port, const char* label) {
    return store_.AddAndCheckTime(pid, bytes, requests, timeout, port, label);
}

bool StoreSdsDocument::GetHttpUrlFlag(uint32_t pid, uint32_t tid, bool pidOnly) {
    return store_.GetHttpUrlFlag(pid, tid, pidOnly);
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
