#include "net_info.h"

// Before entry_points.h, which brings windows.h.
#include <winsock2.h>
#include <windows.h>

#include "agent_log.h"
#include "entry_points.h"
#include "text_copy.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kNameMax = kIdentityTextSize - 1;
char g_libraryFolder[MAX_PATH] = "";

void SetNotAvailable(char* text) {
    std::strcpy(text, "N/A");
}

uint32_t LoopbackAddress() {
    const uint8_t b[4] = {127, 0, 0, 1};
    uint32_t v;
    std::memcpy(&v, b, 4);
    return v;
}

void FormatUnsignedAddress(uint32_t address, char* text, size_t size) {
    uint8_t b[4];
    qor::AddressBytes(address, b);
    std::snprintf(text, size, "%u.%u.%u.%u", unsigned(b[0]), unsigned(b[1]), unsigned(b[2]),
                  unsigned(b[3]));
}

} // namespace

void CNetInfo::SetLibraryFolder(const char* folder) {
    qor::CopyBounded(g_libraryFolder, folder ? folder : "", MAX_PATH);
}

CNetInfo::CNetInfo(uint8_t& citrix) : citrix_(&citrix), echoTarget_(LoopbackAddress()) {
    SetNotAvailable(hostName_);
    SetNotAvailable(networkName_);
    SetNotAvailable(ipAddress_);
    SetNotAvailable(logonName_);
}

CNetInfo::~CNetInfo() {
    FreeIcmp();
    if (icmpLibrary_)
        FreeLibrary(static_cast<HMODULE>(icmpLibrary_));
    icmpLibrary_ = nullptr;
    wfQuerySession_ = nullptr;
    wfFreeMemory_ = nullptr;
    wfWaitSystemEvent_ = nullptr;
    wfEnumerateProcesses_ = nullptr;
    if (metaFrame_)
        FreeLibrary(static_cast<HMODULE>(metaFrame_));
    metaFrame_ = nullptr;
    if (socketsStarted_)
        WSACleanup();
    serverNames_.Clear();
}

// Outside libraries come from the system folder only, never from the current folder or
// the search path, where anyone could place a library of that name.
void* CNetInfo::LoadOutsideLibrary(const char* name) {
    char path[MAX_PATH];
    char folder[MAX_PATH];
    if (g_libraryFolder[0]) {
        qor::CopyBounded(folder, g_libraryFolder, MAX_PATH);
    } else {
        UINT n = GetSystemDirectoryA(folder, sizeof folder);
        if (n == 0 || n >= sizeof folder) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return nullptr;
        }
    }
    size_t len = std::strlen(folder);
    const char* sep = (len && (folder[len - 1] == '\\' || folder[len - 1] == '/')) ? "" : "\\";
    int w = std::snprintf(path, sizeof path, "%s%s%s.DLL", folder, sep, name);
    if (w < 0 || size_t(w) >= sizeof path) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    return LoadLibraryA(path);
}

void CNetInfo::Init() {
    WSADATA data;
    int rc = WSAStartup(MAKEWORD(2, 0), &data);
    if (rc != 0)
        LogMsg(LOG_ERROR, AREA_ALWAYS, "WSAStartup Error: %d", rc);
    else
        socketsStarted_ = true;

    LoadIcmp();
    threshold = 0;
    messageSize = qor::kDefaultEchoSize;

    metaFrame_ = LoadOutsideLibrary(qor::kMetaFrameLibrary);
    if (!metaFrame_) {
        LogMsg(LOG_STATE, AREA_ALWAYS, "Library %s not found, not metaframe!",
               qor::kMetaFrameLibrary);
        return;
    }
    HMODULE mf = static_cast<HMODULE>(metaFrame_);
    wfQuerySession_ =
        qfw::EntryPoint<WfQuerySessionInformationFn>(mf, qor::kWfQuerySessionInformationName);
    wfFreeMemory_ = qfw::EntryPoint<WfFreeMemoryFn>(mf, qor::kWfFreeMemoryName);
    wfWaitSystemEvent_ = qfw::EntryPoint<WfWaitSystemEventFn>(mf, qor::kWfWaitSystemEventName);
    wfEnumerateProcesses_ =
        qfw::EntryPoint<WfEnumerateProcessesFn>(mf, qor::kWfEnumerateProcessesName);
    if (!wfEnumerateProcesses_)
        LogMsg(LOG_ERROR, AREA_ALWAYS, "GetProcAddress failed with error = %d",
               int(GetLastError()));

    if (!wfQuerySession_ || !wfFreeMemory_ || !wfWaitSystemEvent_)
        return;
    char* buffer = nullptr;
    uint32_t bytes = 0;
    if (!QuerySession(qor::WF_SESSION_ID, &buffer, &bytes) || bytes < sizeof(uint32_t)) {
        if (buffer)
            wfFreeMemory_(buffer);
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Unable to query session ID, metaframe aborted!");
        *citrix_ = 0;
        return;
    }
    uint32_t session;
    std::memcpy(&session, buffer, sizeof session);
    wfFreeMemory_(buffer);
    LogMsg(LOG_STATE, AREA_ALWAYS, "Monitoring session ID %d.", int(session));
}

void CNetInfo::LoadIcmp() {
    icmpLibrary_ = LoadOutsideLibrary(qor::kIcmpLibrary);
    if (!icmpLibrary_) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Unable to load ICMP dll rc = %d, function unavailable",
               int(GetLastError()));
    } else {
        HMODULE m = static_cast<HMODULE>(icmpLibrary_);
        icmpCreateFile_ = qfw::EntryPoint<IcmpCreateFileFn>(m, qor::kIcmpCreateFileName);
        icmpCloseHandle_ = qfw::EntryPoint<IcmpCloseHandleFn>(m, qor::kIcmpCloseHandleName);
        icmpSendEcho_ = qfw::EntryPoint<IcmpSendEchoFn>(m, qor::kIcmpSendEchoName);
        if (!icmpCreateFile_ || !icmpCloseHandle_ || !icmpSendEcho_) {
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "Unable to load Icmp API entry point(s), function unavailable");
            icmpCreateFile_ = nullptr;
            icmpCloseHandle_ = nullptr;
            icmpSendEcho_ = nullptr;
        } else {
            void* h = icmpCreateFile_();
            if (!h || h == INVALID_HANDLE_VALUE) {
                LogMsg(LOG_ERROR, AREA_ALWAYS,
                       "pIcmpCreateFile failed rc = %d, function unavailable", int(GetLastError()));
                icmpCreateFile_ = nullptr;
                icmpCloseHandle_ = nullptr;
                icmpSendEcho_ = nullptr;
                icmpHandle_ = nullptr;
            } else {
                icmpHandle_ = h;
            }
        }
    }
    indexSchedule_.Reset();
}

void CNetInfo::FreeIcmp() {
    if (icmpHandle_ && icmpCloseHandle_)
        icmpCloseHandle_(icmpHandle_);
    icmpHandle_ = nullptr;
    icmpCreateFile_ = nullptr;
    icmpCloseHandle_ = nullptr;
    icmpSendEcho_ = nullptr;
}

bool CNetInfo::UseMetaFrame() const {
    return IsCitrix() && wfQuerySession_ && wfFreeMemory_;
}

bool CNetInfo::QuerySession(int infoClass, char** buffer, uint32_t* bytes) const {
    *buffer = nullptr;
    *bytes = 0;
    if (!wfQuerySession_)
        return false;
    return wfQuerySession_(reinterpret_cast<void*>(uintptr_t(qor::kWfCurrentServer)),
                           qor::kWfCurrentSession, infoClass, buffer, bytes) != 0;
}

// Client address of the session; false with the error when the query fails or the
// address is not IPv4.
bool CNetInfo::QueryClientAddress(uint32_t* address, uint32_t* error) {
    char* buffer = nullptr;
    uint32_t bytes = 0;
    bool ok = QuerySession(qor::WF_CLIENT_ADDRESS, &buffer, &bytes);
    *error = ok ? 0 : uint32_t(WSAGetLastError());
    bool inet = false;
    if (ok && buffer && bytes >= sizeof(qor::WfClientAddress)) {
        qor::WfClientAddress a;
        std::memcpy(&a, buffer, sizeof a);
        if (a.addressFamily == qor::kAddressFamilyInet) {
            std::memcpy(address, &a.address[2], 4);
            inet = true;
        }
    }
    if (buffer)
        wfFreeMemory_(buffer);
    if (!ok)
        return false;
    if (!inet)
        *error = 0;
    return inet;
}

const char* CNetInfo::GetHostName() {
    SetNotAvailable(hostName_);
    try {
        if (UseMetaFrame()) {
            char* buffer = nullptr;
            uint32_t bytes = 0;
            if (!QuerySession(qor::WF_CLIENT_NAME, &buffer, &bytes)) {
                LogMsg(LOG_ERROR, AREA_ALWAYS,
                       "Error retrieving host name from Metaframe API, RC=%d", int(GetLastError()));
            } else if (buffer) {
                qor::CopyBounded(hostName_, buffer, bytes < kNameMax ? bytes : kNameMax);
            }
            if (buffer)
                wfFreeMemory_(buffer);
        } else {
            char name[kIdentityTextSize] = "";
            if (gethostname(name, sizeof name - 1) != 0) {
                LogMsg(LOG_ERROR, AREA_ALWAYS, "Error retrieving host name from ICMP API, RC=%d",
                       WSAGetLastError());
            } else {
                qor::CopyBounded(hostName_, name, kNameMax);
            }
        }
    } catch (...) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Exception thrown - Error retrieving host name, RC=%d",
               WSAGetLastError());
    }
    return hostName_;
}

const char* CNetInfo::GetNetworkName() {
    SetNotAvailable(networkName_);
    try {
        if (UseMetaFrame()) {
            uint32_t address = 0, error = 0;
            if (!QueryClientAddress(&address, &error)) {
                if (error)
                    LogMsg(LOG_ERROR, AREA_ALWAYS,
                           "Error retrieving host name from Metaframe API, RC=%d", int(error));
            } else {
                FormatUnsignedAddress(address, ipAddress_, sizeof ipAddress_);
                echoTarget_.store(address);
                hostent* h = gethostbyaddr(reinterpret_cast<const char*>(&address), 4, AF_INET);
                if (h && h->h_name) {
                    LogMsg(LOG_STATE, AREA_ALWAYS, "clientEnt successful");
                    qor::CopyBounded(networkName_, h->h_name, kNameMax);
                } else {
                    LogMsg(LOG_ERROR, AREA_ALWAYS, "Error retrieving network name, RC=%d",
                           int(GetLastError()));
                }
            }
        } else {
            char host[kIdentityTextSize];
            qor::CopyBounded(host, GetHostName(), kNameMax);
            hostent* h = gethostbyname(host);
            if (!h || !h->h_name) {
                LogMsg(LOG_ERROR, AREA_ALWAYS, "Error retrieving network name, RC=%d",
                       WSAGetLastError());
            } else {
                qor::CopyBounded(networkName_, h->h_name, kNameMax);
                LogMsg(LOG_STATE, AREA_ALWAYS, "clientEnt successful, Network Name:  %s",
                       networkName_);
            }
        }
    } catch (...) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Exception thrown - Error retrieving network name, RC=%d",
               WSAGetLastError());
        SetNotAvailable(networkName_);
    }
    return networkName_;
}

const char* CNetInfo::GetIpAddress() {
    SetNotAvailable(ipAddress_);
    try {
        if (UseMetaFrame()) {
            uint32_t address = 0, error = 0;
            if (QueryClientAddress(&address, &error)) {
                FormatUnsignedAddress(address, ipAddress_, sizeof ipAddress_);
                echoTarget_.store(address);
            } else if (error) {
                LogMsg(LOG_ERROR, AREA_ALWAYS,
                       "Error retrieving IP Address from Metaframe API, RC=%d",
                       int(GetLastError()));
            }
        } else {
            char host[kIdentityTextSize];
            qor::CopyBounded(host, GetHostName(), kNameMax);
            hostent* h = gethostbyname(host);
            if (!h || !h->h_addr_list || !h->h_addr_list[0] || h->h_length < 4) {
                LogMsg(LOG_ERROR, AREA_ALWAYS, "Error getting IP Address by name(%s), RC=%d", host,
                       WSAGetLastError());
            } else {
                const unsigned char* b = reinterpret_cast<const unsigned char*>(h->h_addr_list[0]);
                std::snprintf(ipAddress_, sizeof ipAddress_, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
            }
        }
    } catch (...) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Exception thrown - Error retrieving network address, RC=%d",
               WSAGetLastError());
    }
    return ipAddress_;
}

const char* CNetInfo::GetLogonName() {
    SetNotAvailable(logonName_);
    try {
        if (UseMetaFrame()) {
            char* buffer = nullptr;
            uint32_t bytes = 0;
            if (!QuerySession(qor::WF_USER_NAME, &buffer, &bytes)) {
                LogMsg(LOG_ERROR, AREA_ALWAYS,
                       "Error retrieving logon name from Metaframe API, RC=%d",
                       int(GetLastError()));
            } else if (buffer) {
                qor::CopyBounded(logonName_, buffer, bytes < kNameMax ? bytes : kNameMax);
            }
            if (buffer)
                wfFreeMemory_(buffer);
        } else {
            char name[kIdentityTextSize] = "";
            DWORD len = sizeof name;
            if (!GetUserNameA(name, &len)) {
                LogMsg(LOG_ERROR, AREA_ALWAYS, "Error retrieving logon name, RC=%d",
                       int(GetLastError()));
            } else {
                qor::CopyBounded(logonName_, name, kNameMax);
            }
        }
    } catch (...) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Exception thrown - Error retrieving logon name, RC=%d",
               WSAGetLastError());
    }
    return logonName_;
}

// One echo request; the number of replies, with the first reply's status and round trip.
uint32_t CNetInfo::Echo(uint32_t address, uint32_t size, uint32_t timeoutMs, uint32_t* status,
                        uint32_t* roundTrip) {
    std::vector<char> payload(size);
    qor::FillEchoPayload(payload.data(), size);
    std::vector<char> reply(qor::EchoReplyBufferSize(size));
    uint32_t n = icmpSendEcho_(icmpHandle_, address, payload.data(), uint16_t(size), nullptr,
                               reply.data(), uint32_t(reply.size()), timeoutMs);
    *status = 0;
    *roundTrip = 0;
    if (n > 0 && reply.size() >= sizeof(qor::IcmpEchoReply)) {
        qor::IcmpEchoReply r;
        std::memcpy(&r, reply.data(), sizeof r);
        *status = r.status;
        *roundTrip = r.roundTripTime;
    }
    return n;
}

float CNetInfo::GetPerformanceIndex() {
    if (!IsCitrix() || threshold == 0) {
        LogMsg(LOG_PATH, AREA_ALWAYS, "GetPerformanceIndex() return default %4.2f", 0.0);
        return 0.0f;
    }
    uint32_t target = echoTarget_.load();
    uint8_t b[4];
    qor::AddressBytes(target, b);
    uint32_t size = qor::ClampEchoSize(messageSize);
    LogMsg(LOG_PATH, AREA_BEHAVIOR,
           "GetPerformanceIndex() from %d.%d.%d.%d for %d bytes within %.3f seconds", b[0], b[1],
           b[2], b[3], int(size), qor::kIndexEchoTimeoutMs / 1000.0);
    if (!indexSchedule_.StartTransaction(threshold))
        return indexSchedule_.LastIndex();

    float index = 0.0f;
    if (icmpHandle_ && icmpSendEcho_) {
        uint32_t status = 0, roundTrip = 0;
        uint32_t replies = Echo(target, size, qor::kIndexEchoTimeoutMs, &status, &roundTrip);
        if (replies == 0)
            LogMsg(LOG_PATH, AREA_BEHAVIOR, "GetPerformanceIndex() failed Error: %d",
                   int(GetLastError()));
        uint32_t ms = qor::IndexEchoMs(replies, roundTrip);
        LogMsg(LOG_PATH, AREA_BEHAVIOR, "GetPerformanceIndex() RTT=%d milliseconds", int(ms));
        index = float(ms);
    }
    indexSchedule_.Measured(index);
    LogMsg(LOG_PATH, AREA_BEHAVIOR, "GetPerformanceIndex() CPI=%4.2f", double(index));
    return index;
}

uint32_t CNetInfo::GetRoundTripTime(uint32_t address, uint32_t size, uint32_t timeoutMs) {
    size = qor::ClampEchoSize(size);
    uint32_t replySize = qor::EchoReplyBufferSize(size);
    uint8_t b[4];
    qor::AddressBytes(address, b);
    LogMsg(LOG_PATH, AREA_BEHAVIOR,
           "RTT Requested from %d.%d.%d.%d for %d bytes within %.3f seconds Min=%d BufSz=%d "
           "Max=%d",
           b[0], b[1], b[2], b[3], int(size), timeoutMs / 1000.0, int(qor::kMinEchoReply),
           int(replySize), int(messageSize));
    uint32_t result = 0;
    if (icmpHandle_ && icmpSendEcho_) {
        uint32_t status = 0, roundTrip = 0;
        uint32_t replies = Echo(address, size, timeoutMs, &status, &roundTrip);
        if (replies > 0 && status == qor::kIcmpSuccess) {
            result = roundTrip == 0 ? 1 : roundTrip;
        } else {
            int error = replies > 0 ? int(status) : int(GetLastError());
            LogMsg(LOG_PATH, AREA_BEHAVIOR, "RTT %d.%d.%d.%d %d failed Error: %d", b[0], b[1], b[2],
                   b[3], int(size), error);
        }
    }
    LogMsg(LOG_PATH, AREA_BEHAVIOR, "RTT %d.%d.%d.%d for %d bytes is %d milliseconds", b[0], b[1],
           b[2], b[3], int(size), int(result));
    return result;
}

void CNetInfo::ResolveServerName(uint32_t address, char* text, size_t size, int resolve) {
    if (!text || size == 0)
        return;
    uint8_t b[4];
    qor::AddressBytes(address, b);
    if (!resolve) {
        qor::FormatDottedAddress(address, text, size);
        LogMsg(LOG_INFO, AREA_SDS_API, "SDS server name for %s not requested.", text);
        return;
    }
    LogMsg(LOG_INFO, AREA_DATA_DOC, "MAPServerName Entries = %d", int(serverNames_.Count()));
    switch (serverNames_.Find(address, text, size)) {
    case qor::ServerNameCache::Lookup::Found:
        LogMsg(LOG_INFO, AREA_SDS_API, "SDS resloved from local table %s = %d.%d.%d.%d", text, b[0],
               b[1], b[2], b[3]);
        return;
    case qor::ServerNameCache::Lookup::NoName:
        return;
    case qor::ServerNameCache::Lookup::Absent:
        break;
    }
    hostent* h = gethostbyaddr(reinterpret_cast<const char*>(&address), 4, AF_INET);
    if (h && h->h_name) {
        qor::CopyBounded(text, size - 1 < qor::kServerNameMax ? size - 1 : qor::kServerNameMax,
                         h->h_name);
    } else {
        qor::FormatDottedAddress(address, text, size);
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error resolving server name, rc = %d", WSAGetLastError());
    }
    serverNames_.Store(address, text);
    LogMsg(LOG_INFO, AREA_SDS_API, "SDS added to local table %s = %d.%d.%d.%d", text, b[0], b[1],
           b[2], b[3]);
}
