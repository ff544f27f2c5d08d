// Timing operations of the store, the network-time estimate and the split of a completed
// transaction. Durations are unsigned 32-bit tick differences, so a wrap of the tick count
// between two readings does not disturb them.
#include "agent_data.h"

#include <cstdio>
#include <cstdlib>

#include "agent_log.h"

namespace qor {

#define WITH_RECORD(result)                                                                        \
    std::lock_guard<std::recursive_mutex> g(lock_);                                                \
    ViewData* r = Find(key.pid, key.tid, key.pidOnly);                                             \
    if (!r)                                                                                        \
    return result

uint32_t CAgentData::GetConnectTime(const TransactionKey& key) {
    WITH_RECORD(0);
    const uint32_t now = Now();
    r->DownloadStartTick = now;
    r->ConnectTime = now - r->ConnectStartTick;
    r->DownloadTime = 0;
    r->ResponseTime = r->ConnectTime;
    CheckSegmentation("GetConnectTime", r);
    return r->ConnectTime;
}

uint32_t CAgentData::StampConnectTime(const TransactionKey& key) {
    WITH_RECORD(0);
    r->ConnectTime = Now() - r->ConnectStartTick;
    return r->ConnectTime;
}

uint32_t CAgentData::GetDownloadTime(const TransactionKey& key) {
    WITH_RECORD(0);
    r->PrevDownloadTime = r->DownloadTime;
    r->DownloadTime = Now() - r->DownloadStartTick;
    r->ResponseTime = r->ConnectTime + r->DownloadTime;
    CheckSegmentation("GetDownloadTime", r);
    return r->DownloadTime;
}

void CAgentData::SetDownloadTime(const TransactionKey& key, uint32_t value) {
    WITH_RECORD();
    r->PrevDownloadTime = r->DownloadTime;
    r->DownloadTime = value;
    r->ResponseTime = value;
    CheckSegmentation("SetDownloadTime", r);
}

uint32_t CAgentData::SetStampedDownloadTime(const TransactionKey& key, uint32_t stamp, int flag) {
    WITH_RECORD(0);
    if (flag == 0)
        return r->DownloadTime;
    const uint32_t now = Now();
    if (stamp == 0)
        stamp = now;
    r->DownloadStartTick = stamp;
    r->ResponseTime = now - stamp;
    CheckSegmentation("SetStampedDownloadTime", r);
    return r->DownloadTime;
}

uint32_t CAgentData::SetClientTime(const TransactionKey& key) {
    WITH_RECORD(0);
    if (r->ClientTime == 0) {
        r->ClientTime = Now() - r->StartTick;
        LogMsg(LOG_INFO, AREA_SDS_API, "ClientTime log Start=%d ClientTime=%d", int(r->StartTick),
               int(r->ClientTime));
    }
    CheckSegmentation("SetClientTime", r);
    return r->ClientTime;
}

void CAgentData::SetFinalClientTime(const TransactionKey& key, uint32_t value) {
    WITH_RECORD();
    LogMsg(LOG_STATE, AREA_ALWAYS,
           "CAgentData::SetFinalClientTime() Beginning ClientTime:  %d, Ending ClientTime:  %d",
           int(r->ClientTime), int(value));
    r->ClientTime = value;
    CheckSegmentation("SetFinalClientTime", r);
}

void CAgentData::SetClientNetworkTime(const TransactionKey& key, uint32_t client, float network) {
    WITH_RECORD();
    if (r->ClientTime > client)
        LogMsg(LOG_ERROR, AREA_ALWAYS, "SetClientNetworkTime() Error ClientTime Current=%d New=%d",
               int(r->ClientTime), int(client));
    r->ClientTime = client;
    if (r->NetworkTime > network)
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "SetClientNetworkTime() Error NetworkTime Current=%.3f New=%.3f",
               double(r->NetworkTime), double(network));
    r->FinalNetworkTime = network;
    CheckSegmentation("SetClientNetworkTime", r);
}

void CAgentData::SetServerTime(const TransactionKey& key, uint32_t value) {
    WITH_RECORD();
    r->ServerTime = value;
    CheckSegmentation("SetServerTime", r);
}

uint32_t CAgentData::GetClientTime(const TransactionKey& key) {
    WITH_RECORD(0);
    return r->ClientTime;
}

float CAgentData::GetNetworkTime(const TransactionKey& key) {
    WITH_RECORD(0.0f);
    return r->NetworkTime;
}

uint32_t CAgentData::GetSdsElapsed(const TransactionKey& key) {
    WITH_RECORD(0);
    return r->SdsElapsed;
}

int32_t CAgentData::GetSegmentCode(const TransactionKey& key) {
    WITH_RECORD(0);
    return r->SegmentCode;
}

uint32_t CAgentData::GetConnectTimeValue(const TransactionKey& key) {
    WITH_RECORD(0);
    return r->ConnectTime;
}

void CAgentData::SetSdsReceiveTick(const TransactionKey& key, uint32_t tick) {
    WITH_RECORD();
    r->SdsReceiveTick = tick;
}

void CAgentData::UpdateSdsElapsed(const TransactionKey& key) {
    WITH_RECORD();
    if (r->SdsReceiveTick != 0)
        r->SdsElapsed = Now() - r->SdsReceiveTick;
}

void CAgentData::SetRoundTripTimes(const TransactionKey& key, uint32_t rtt1, uint32_t rtt2,
                                   uint32_t address) {
    WITH_RECORD();
    r->Rtt1 = rtt1;
    r->Rtt2 = rtt2;
    r->ServerAddress = address;
}

int CAgentData::MarkSegmented(const TransactionKey& key, uint32_t address) {
    WITH_RECORD(1);
    if (address != r->ServerAddress) {
        r->SegmentCode = 2;
        return 0;
    }
    return 1;
}

void CAgentData::CountNetworkTime(const TransactionKey& key, int32_t length, uint32_t smallSize,
                                  uint32_t largeSize, int kind) {
    WITH_RECORD();
    if (r->State != ACTIVE) {
        LogMsg(LOG_INFO, AREA_ALWAYS,
               "CountNetworkTime() PID=%d TID=%d AppID=%d ProgName=%s attempt to update non "
               "active (%d) record!",
               int(key.pid), int(key.tid), int(r->AppId), r->ModName, int(r->State));
        return;
    }
    r->DownloadTime = Now() - r->DownloadStartTick;
    const float old = r->NetworkTime;
    const float a = float(r->Rtt1), b = float(r->Rtt2), l = float(length);
    const float mn = float(smallSize), mx = float(largeSize);
    if (settings_.NewNetworkFormula) {
        r->RttUsed = b;
        r->NetworkTime = l * b / mx + a + old;
    } else {
        float x = a < b ? a : b;
        if (x == 0.0f)
            x = a > b ? a : b;
        if (b > a && mn < l && l < mx)
            x = (l - mn) * (b - a) / (mx - mn) + a;
        if (x <= 0.0f)
            x = 2.0f;
        if (x < 6000.0f)
            r->NetworkTime = r->NetworkTime + x / 2.0f;
        r->RttUsed = a > b ? a : b;
        if (r->RttUsed == 0.0f)
            r->RttUsed = 10.0f;
    }
    if (kind == 1) {
        ++r->PacketsSent;
        r->BytesSent += uint32_t(length);
    } else if (kind == 2) {
        ++r->PacketsReceived;
        r->BytesReceived += uint32_t(length);
    }
    if (old > r->NetworkTime) {
        LogMsg(LOG_INFO, AREA_ALWAYS, "CountNetworkTime() reset error old=%.3f new=%.3f",
               double(old), double(r->NetworkTime));
        r->NetworkTime = old;
    }
    if (uint32_t(r->NetworkTime) > r->DownloadTime) {
        LogMsg(LOG_INFO, AREA_ALWAYS,
               "CountNetworkTime() NT>DT reset DownloadTime=%d NetworkTime=%.3f "
               "OldNetworkTime=%.3f",
               int(r->DownloadTime), double(r->NetworkTime), double(old));
        r->NetworkTime = old;
    }
    CheckSegmentation("CountNetworkTime", r);
    const bool sent = kind == 1;
    LogMsg(LOG_INFO, AREA_SDS_API,
           "CountNetworkTime() PID=%d TID=%d iPIDFlag=%d AppID=%d ProgName=%s "
           "OldNetworktime=%5.3f NewNTT=%5.3f DownloadTime=%d RTT1=%5.3f RTT2=%5.3f Length=%d "
           "Min=%d Max=%d Packets%s=%d Bytes%s=%d TotalPackets=%d TotalBytes=%d RTT=%2.3f",
           int(key.pid), int(key.tid), int(key.pidOnly), int(r->AppId), r->ModName, double(old),
           double(r->NetworkTime), int(r->DownloadTime), double(a), double(b), int(length),
           int(smallSize), int(largeSize), sent ? "sent" : "received",
           int(sent ? r->PacketsSent : r->PacketsReceived), sent ? "sent" : "received",
           int(sent ? r->BytesSent : r->BytesReceived), int(r->PacketsSent + r->PacketsReceived),
           int(r->BytesSent + r->BytesReceived), double(r->RttUsed));
}

void CAgentData::SaveHttpConnectTime(const TransactionKey& key, uint32_t value) {
    WITH_RECORD();
    r->ConnectTime = value;
    r->ResponseTime = value;
    if (r->ClientTime || r->ServerTime || r->NetworkTime != 0.0f || r->FinalNetworkTime != 0.0f)
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "SaveHttpConnectTime() PID=%d TID=%d times reset ClientTime=%d ServerTime=%d "
               "NetworkTime=%8.3f NetworkTime2=%8.3f",
               int(key.pid), int(key.tid), int(r->ClientTime), int(r->ServerTime),
               double(r->NetworkTime), double(r->FinalNetworkTime));
    r->ClientTime = 0;
    r->ServerTime = 0;
    r->NetworkTime = 0.0f;
    r->FinalNetworkTime = 0.0f;
    r->DownloadStartTick = Now();
    r->DownloadTime = 0;
    r->HttpTimed = true;
}

void CAgentData::ExtendHttpConnectTime(const TransactionKey& key) {
    WITH_RECORD();
    if (r->HttpFolded == 1)
        return;
    const uint32_t now = Now();
    r->HttpFolded = 1;
    r->ConnectTime = r->ConnectTime + (now - r->DownloadStartTick);
    r->ResponseTime = r->ConnectTime;
    r->DownloadStartTick = now;
    r->DownloadTime = 0;
    r->HttpTimed = true;
}

uint32_t CAgentData::CalculateHttpDownloadTime(const TransactionKey& key) {
    WITH_RECORD(0);
    r->DownloadTime = Now() - r->DownloadStartTick;
    r->ResponseTime = r->DownloadTime + r->ConnectTime;
    CheckSegmentation("CalculateHttpDownloadTime", r);
    return r->DownloadTime;
}

bool CAgentData::AddAndCheckTime(uint32_t pid, int32_t bytes, int32_t requests, uint32_t timeout,
                                 int port, const char* label) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    ViewData* r = Find(pid, 0, true);
    if (!r)
        return false;
    const uint32_t now = Now();
    const uint32_t gap = now - r->HttpActivityTick;
    bool exceeded = false;
    if (gap <= timeout || r->DownloadTime == 0) {
        r->HttpBytes += bytes;
        r->HttpRequests += requests;
    } else {
        exceeded = r->HttpBytes < 100 && r->HttpRequests <= 0;
    }
    r->HttpActivityTick = now;
    if (exceeded)
        LogMsg(LOG_INFO, AREA_DATA_DOC,
               "AddAndCheckTime(%s) Pid=%d Bytes=%d RequestCount=%d Timeout=%d IPPort=%d "
               "DownloadTime=%d HTTP TIMEOUT Exceeded",
               label ? label : "", int(pid), int(bytes), int(requests), int(timeout), port,
               int(r->DownloadTime));
    return exceeded;
}

std::string CAgentData::GetNetworkSummary(const TransactionKey& key) {
    WITH_RECORD(std::string());
    char text[160];
    std::snprintf(text, sizeof text, "%d Bytes received in %d packets;  RTT = %3.3f",
                  int(r->BytesReceived), int(r->PacketsReceived), double(r->RttUsed));
    return text;
}

void CAgentData::CheckSegmentation(const char* name, ViewData* r) {
    if (r->AppId % 100 < 3)
        return;
    const char* text = nullptr;
    if (r->SegmentCode == 0 || r->SegmentCode == 1) {
        if (r->State != ACTIVE &&
            (r->ServerTime != 0 || r->NetworkTime != 0.0f || r->ClientTime != 0))
            text = "CT-NT-AT!=0";
    } else if (r->SegmentCode == 2) {
        const int64_t d = int64_t(r->DownloadTime) - int64_t(uint32_t(r->NetworkTime + 0.5f)) -
                          int64_t(r->ClientTime) - int64_t(r->ServerTime);
        if ((d >= 200 || d <= -200) && r->ServerTime != 0)
            text = "DT!=CT+NT+AT";
    } else {
        text = "NONE";
    }
    if (!text)
        return;
    LogMsg(LOG_ERROR, AREA_ALWAYS, "%s() Segment code %d check numbers %s!", name,
           int(r->SegmentCode), text);
    LogMsg(LOG_ERROR, AREA_ALWAYS, "%s() PID=%d TID=%d Download=%d Client=%d Network=%.3f App=%d",
           name, int(r->Pid), int(r->Tid), int(r->DownloadTime), int(r->ClientTime),
           double(r->NetworkTime), int(r->ServerTime));
}

int SetSegmentTimes(CAgentData& store, uint32_t pid, uint32_t tid, bool pidOnly,
                    TransactionRows* rows, int row, bool haveSharedMemory) {
    if (!rows || !haveSharedMemory) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "CAgentDoc::SetSegmentTimes() Error:  pView or pResponse null");
        return 0;
    }
    std::lock_guard<std::recursive_mutex> g(store.Lock());
    ViewData* r = store.GetDataPointer({pid, tid, pidOnly});
    if (!r)
        return 0;
    uint32_t ct = r->SdsElapsed + r->ClientTime;
    const uint32_t rt = r->ResponseTime;
    float nt = r->NetworkTime;
    LogMsg(LOG_INFO, AREA_ALWAYS,
           "CAgentDoc::SetSegmentTimes() ResponseTime = %d, ClientTime = %d, ClientTime2 = %d",
           int(rt), int(r->ClientTime), int(r->SdsElapsed));
    const bool overflow = ct + uint32_t(nt + 0.5f) >= rt || ct > rt;
    if (!overflow) {
        if (r->SegmentCode == 0 || r->SegmentCode == 1) {
            if (r->AppId % 100 > 2) {
                rows->SetSegmentItems(row, 0, 0.0f, 0);
                store.SetFinalClientTime({pid, tid, pidOnly}, 0);
                store.SetClientNetworkTime({pid, tid, pidOnly}, 0, 0.0f);
                store.SetServerTime({pid, tid, pidOnly}, 0);
            }
        } else if (r->SegmentCode == 2) {
            store.SetFinalClientTime({pid, tid, pidOnly}, ct);
            store.SetClientNetworkTime({pid, tid, pidOnly}, ct, nt);
            const uint32_t st = rt - uint32_t(nt) - ct;
            rows->SetSegmentItems(row, ct, nt, st);
            store.SetServerTime({pid, tid, pidOnly}, st);
        }
        store.CheckSegmentation("SetSegmentTimes(NOflow)", r);
        return 2;
    }
    LogMsg(LOG_INFO, AREA_ALWAYS, "CAgentDoc::SetSegmentTimes() Overflow adjustment");
    int64_t st = int64_t(rt) - int64_t(uint32_t(nt)) - int64_t(ct);
    while (st < 0) {
        ct = uint32_t(float(ct) * 0.95f);
        nt = nt * 0.95f;
        st = int64_t(rt) - int64_t(uint32_t(nt)) - int64_t(ct);
        if (ct == 0 || nt < 0.5f) {
            LogMsg(LOG_INFO, AREA_ALWAYS, "SetSegmentTimes Cannot calculate, set to zero");
            ct = 0;
            nt = 0.0f;
            st = 0;
            break;
        }
    }
    if (r->SegmentCode == 0 || r->SegmentCode == 1) {
        ct = 0;
        nt = 0.0f;
        st = 0;
    }
    rows->SetSegmentItems(row, ct, nt, uint32_t(st));
    r->NetworkTime = nt;
    r->FinalNetworkTime = nt;
    r->ClientTime = ct;
    r->ServerTime = uint32_t(st);
    store.CheckSegmentation("SetSegmentTimes(Oflow)", r);
    return 1;
}

} // namespace qor
