// One socket event record of a monitored program: which transaction it touches and how.
#include "agent_log.h"
#include "behavior_manager.h"
#include "sds_client.h"

#include <algorithm>

namespace qor {

namespace {

constexpr uint32_t kPipeSend = 1;
constexpr uint32_t kPipeRecv = 2;
constexpr uint32_t kPipeBoth = 3;
constexpr int32_t kPairedAppId = 7;
constexpr int32_t kSmallestRequest = 10;

const char* kSendRefused = "RECV or NONE was specified on the SDS_UPDATE statement";
const char* kRecvRefused = "SEND or NONE was specified on the SDS_UPDATE statement";

void LogEvent(const char* label, const sds::SdsMessageHeader& r) {
    LogMsg(LOG_PATH, AREA_SDS_API, "SDS %s PID=%d TID=%d received", label, static_cast<int>(r.pid),
           static_cast<int>(r.tid));
}

bool Allows(uint32_t option, bool send) {
    return option == kPipeBoth || option == (send ? kPipeSend : kPipeRecv);
}

} // namespace

SdsRecordHandler::SdsRecordHandler(const CBehaviorManager& modules, SdsDocument& doc,
                                   SdsProbes& probes, const SdsOptions& options,
                                   std::function<uint32_t()> tick)
    : modules_(modules), doc_(doc), probes_(probes), options_(options), tick_(std::move(tick)) {}

int SdsRecordHandler::Handle(const sds::SdsMessageHeader& r, const char* data, size_t available) {
    const uint32_t f = r.flags;
    if (f & sds::DEST_NODE) {
        LogEvent("DEST_NODE", r);
        const int m = FindModuleSlot(modules_, AppNameFromPath(r.path, sizeof r.path));
        doc_.NotifyOnConnect(r.pid, r.tid, m, "N/A");
        if (m >= 0)
            doc_.SetSocketDataStatus(m, 1);
        return SDS_READ_CONNECT;
    }
    if (f & sds::CLOSE_NODE) {
        LogEvent("CLOSE_NODE", r);
        return SDS_READ_CLOSE;
    }
    if (f & sds::SEND_BYTE) {
        LogEvent("SEND_BYTE", r);
        return SDS_READ_BYTES_SENT;
    }
    if (f & sds::RECV_BYTE) {
        LogEvent("RECV_BYTE", r);
        return SDS_READ_BYTES_RECEIVED;
    }
    const size_t size =
        std::min(available, static_cast<size_t>(std::max<int32_t>(r.dataLength, 0)));
    if (f & sds::SEND_DATA) {
        HandleData(r, data, size, true);
        return SDS_READ_DATA_SENT;
    }
    if (f & sds::RECV_DATA) {
        HandleData(r, data, size, false);
        return SDS_READ_DATA_RECEIVED;
    }
    if (f & sds::SESS_SWCH) {
        LogMsg(LOG_PATH, AREA_SDS_API, "SDS %s received", "SESS_SWCH");
        return SDS_READ_SESSION_SWITCH;
    }
    LogMsg(LOG_PATH, AREA_SDS_API, "SDS %s received", "UNKNOWN");
    return SDS_READ_UNKNOWN;
}

void SdsRecordHandler::HandleData(const sds::SdsMessageHeader& r, const char* data, size_t size,
                                  bool send) {
    const std::string name = AppNameFromPath(r.path, sizeof r.path);
    // Send and receive records look for the module in the whole path.
    const int m = FindModuleSlot(modules_, PathOf(r));
    if (m < 0)
        return;
    doc_.SetSocketDataStatus(m, send ? 4 : 5);
    if (modules_.GetUseCustomMethod(m) == 0)
        Classic(r, m, send, name);
    else
        Custom(r, m, data, size, send);
}

void SdsRecordHandler::Classic(const sds::SdsMessageHeader& r, int m, bool send,
                               const std::string& name) {
    uint32_t pid = r.pid, tid = r.tid;
    bool pidOnly = modules_.GetUsePidOnly(m) != 0;
    if (!send)
        doc_.SetSdsReceiveTick({pid, tid, pidOnly}, tick_());
    int used = m;
    if (static_cast<int32_t>(modules_.GetAppId(m)) == kPairedAppId) {
        used = m - 1;
        if (used < 0)
            return;
        doc_.LastProcessAndThread(used, pid, tid);
        pidOnly = modules_.GetUsePidOnly(used) != 0;
    }
    SdsDefinition def{};
    modules_.GetSdsUpdateDefinition(&def, used);
    const char* label = send ? "SEND_DATA" : "RECV_DATA";
    const char* shortLabel = send ? "Send" : "Recv";
    const uint32_t a = r.remoteAddr;
    LogMsg(LOG_INFO, AREA_SDS_API,
           "SDS %s pid=%d tid=%d PIDONLY=%s SDSNotify=%d IPAddr=%d.%d.%d.%d lenght=%d ApplId=%d "
           "Module=%s",
           label, static_cast<int>(pid), static_cast<int>(tid), pidOnly ? "YES" : "NO",
           static_cast<int>(def.PipeOption), int(a & 0xFF), int((a >> 8) & 0xFF),
           int((a >> 16) & 0xFF), int(a >> 24), static_cast<int>(r.dataLength),
           static_cast<int>(modules_.GetAppId(m)), name.c_str());
    if (doc_.OnSDSSend({pid, tid, pidOnly}, a, doc_.TimingInterfaceActive(used))) {
        const char* probeLabel = send ? "SEND_DATA" : "RECV";
        if (probes_.IsPingDue(a)) {
            probes_.PingServer(a, pid, tid, pidOnly, probeLabel);
        } else {
            const SdsProbes::Server s = probes_.Lookup(a);
            doc_.SetRoundTripTimes({pid, tid, pidOnly}, static_cast<uint32_t>(s.rtt1),
                                   static_cast<uint32_t>(s.rtt2), a);
            LogMsg(LOG_PATH, AREA_SDS_API, "SDS %s %s pid=%d tid=%d %s RTT1=%d RTT2=%d", probeLabel,
                   "Ping use last", static_cast<int>(pid), static_cast<int>(tid),
                   pidOnly ? "PID ONLY" : "USE TID", static_cast<int>(s.rtt1),
                   static_cast<int>(s.rtt2));
        }
    }
    doc_.CountNetworkTime({pid, tid, pidOnly}, r.dataLength, options_.firstProbeSize,
                          options_.secondProbeSize, send ? 1 : 2);
    if (static_cast<int64_t>(r.dataLength) < static_cast<int64_t>(def.MinimumSize)) {
        LogMsg(LOG_INFO, AREA_SDS_API, "ReadPipe() %s Mod=%s %s this block=%d minimum=%d",
               shortLabel, name.c_str(), "ignored", static_cast<int>(r.dataLength),
               static_cast<int>(def.MinimumSize));
    } else if (Allows(def.PipeOption, send)) {
        LogMsg(LOG_INFO, AREA_SDS_API, "ReadPipe() %s Mod=%s %s count=%d minimum=%d", shortLabel,
               name.c_str(), "processed", static_cast<int>(r.dataLength),
               static_cast<int>(def.MinimumSize));
        if (a != 0 && modules_.GetUrlControlId(used) == 0)
            doc_.NotifyOnUpdate(pid, tid, used, a, name.c_str());
    } else {
        LogMsg(LOG_INFO, AREA_SDS_API, "ReadPipe() %s Mod=%s %s because %s", shortLabel,
               name.c_str(), "ignored", send ? kSendRefused : kRecvRefused);
    }
}

void SdsRecordHandler::Custom(const sds::SdsMessageHeader& r, int m, const char* data, size_t size,
                              bool send) {
    if (r.dataLength <= kSmallestRequest)
        return;
    const uint32_t pid = r.pid, tid = r.tid;
    const bool pidOnly = modules_.GetUsePidOnly(m) != 0;
    const uint32_t timeout = modules_.GetHttpTimeout(m);
    const int port = r.remotePort;
    const std::string name = AppNameFromPath(r.path, sizeof r.path);
    if (send) {
        const std::string url = ParseHttpRequest(data, size);
        if (!url.empty()) {
            doc_.NotifyOnConnect(pid, tid, m, url.c_str());
            doc_.AddAndCheckTime(pid, 0, 1, timeout, port, "SDS_SEND1");
            const bool flag = doc_.GetHttpUrlFlag({pid, tid, pidOnly});
            if (!flag)
                doc_.NotifyOnUrl(pid, tid, m, url.c_str());
            LogMsg(LOG_PATH, AREA_SDS_API, "SDS %s Pid=%d Tid=%d UrlFlag=%s Url=%s", "SEND_DATA",
                   static_cast<int>(pid), static_cast<int>(tid), flag ? "TRUE" : "FALSE",
                   url.c_str());
        } else if (modules_.GetUrlControlId(m) != 0) {
            doc_.NotifyOnConnect(pid, tid, m, "N/A");
            LogMsg(LOG_PATH, AREA_SDS_API, "SDS %s Pid=%d Tid=%d Url=N/A", "SEND_DATA2",
                   static_cast<int>(pid), static_cast<int>(tid));
        } else {
            doc_.AddAndCheckTime(pid, 0, 1, timeout, port, "SDS_SEND2");
            LogMsg(LOG_PATH, AREA_SDS_API, "SDS %s Pid=%d Tid=%d Port=%d", "SEND_DATA3",
                   static_cast<int>(pid), static_cast<int>(tid), port);
        }
        return;
    }
    int64_t n = GetContentLength(data, size);
    if (n == 0)
        n = static_cast<int64_t>(r.dataLength) + kSmallestRequest;
    const int64_t rest = std::clamp<int64_t>(n - r.dataLength, INT32_MIN, INT32_MAX);
    if (doc_.AddAndCheckTime(pid, static_cast<int32_t>(rest), -1, timeout, port, "SDS_RECV")) {
        doc_.NotifyOnComplete(pid);
        LogMsg(LOG_PATH, AREA_SDS_API, "SDS %s pid=%d tid=%d %s", "RECV_DATA",
               static_cast<int>(pid), static_cast<int>(tid), "Expired");
        return;
    }
    SdsDefinition def{};
    modules_.GetSdsUpdateDefinition(&def, m);
    if (static_cast<int64_t>(r.dataLength) < static_cast<int64_t>(def.MinimumSize)) {
        LogMsg(LOG_INFO, AREA_SDS_API, "ReadPipe() %s Mod=%s %s this block=%d minimum=%d", "Recv",
               name.c_str(), "ignored", static_cast<int>(r.dataLength),
               static_cast<int>(def.MinimumSize));
    } else if (!Allows(def.PipeOption, false)) {
        LogMsg(LOG_INFO, AREA_SDS_API, "ReadPipe() %s Mod=%s %s because %s", "Recv", name.c_str(),
               "ignored", kRecvRefused);
    } else {
        LogMsg(LOG_INFO, AREA_SDS_API, "ReadPipe() %s Mod=%s %s count=%d minimum=%d", "Recv",
               name.c_str(), "processed", static_cast<int>(r.dataLength),
               static_cast<int>(def.MinimumSize));
        doc_.NotifyOnReceive(pid, tid);
        LogMsg(LOG_PATH, AREA_SDS_API, "SDS %s pid=%d tid=%d %s", "RECV_DATA",
               static_cast<int>(pid), static_cast<int>(tid), "Receive data");
    }
}

} // namespace qor
