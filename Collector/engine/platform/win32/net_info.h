// Client identity (host name, network name, IP address, logon name), ICMP echo round
// trips, the Citrix client performance index and server-name resolution. On a Citrix
// server the identity is the Citrix client's, from the MetaFrame library.
#pragma once

#include "icmp_echo.h"
#include "net_metrics.h"
#include "server_name_cache.h"
#include "wfapi_session.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

inline constexpr size_t kIdentityTextSize = 260;

class CNetInfo {
public:
    // citrix: the application's Citrix byte; cleared when the session query fails.
    explicit CNetInfo(uint8_t& citrix);
    virtual ~CNetInfo();
    CNetInfo(const CNetInfo&) = delete;
    CNetInfo& operator=(const CNetInfo&) = delete;

    // Sockets, the echo library and the MetaFrame library.
    void Init();
    bool IsCitrix() const { return *citrix_ != 0; }

    // Each starts from "N/A"; the text stays valid until the next call of the same question.
    const char* GetHostName();
    const char* GetNetworkName();
    const char* GetIpAddress();
    const char* GetLogonName();

    float GetPerformanceIndex();
    // Round trip in ms to an IPv4 address (network byte order), 0 when no answer.
    uint32_t GetRoundTripTime(uint32_t address, uint32_t size, uint32_t timeoutMs);
    // text (size bytes) := the name of the address, its dotted form when it has none or
    // resolve is 0. Each address is looked up at most once per run.
    void ResolveServerName(uint32_t address, char* text, size_t size, int resolve);

    // Transactions per echo and bytes per echo; set from the settings on Citrix.
    uint32_t threshold = 0;
    uint32_t messageSize = qor::kDefaultEchoSize;

    // Folder the two outside libraries are loaded from; empty means the system folder.
    // Tests point it at their stand-ins.
    static void SetLibraryFolder(const char* folder);

private:
    void LoadIcmp();
    void FreeIcmp();
    bool UseMetaFrame() const;
    // MetaFrame query of the current session; the buffer is freed by the caller.
    bool QuerySession(int infoClass, char** buffer, uint32_t* bytes) const;
    bool QueryClientAddress(uint32_t* address, uint32_t* error);
    void* LoadOutsideLibrary(const char* name);
    uint32_t Echo(uint32_t address, uint32_t size, uint32_t timeoutMs, uint32_t* status,
                  uint32_t* roundTrip);

    uint8_t* citrix_;
    bool socketsStarted_ = false;
    void* metaFrame_ = nullptr;
    void* icmpLibrary_ = nullptr;
    IcmpCreateFileFn icmpCreateFile_ = nullptr;
    IcmpCloseHandleFn icmpCloseHandle_ = nullptr;
    IcmpSendEchoFn icmpSendEcho_ = nullptr;
    void* icmpHandle_ = nullptr;
    WfQuerySessionInformationFn wfQuerySession_ = nullptr;
    WfFreeMemoryFn wfFreeMemory_ = nullptr;
    WfWaitSystemEventFn wfWaitSystemEvent_ = nullptr;
    WfEnumerateProcessesFn wfEnumerateProcesses_ = nullptr;
    qor::ServerNameCache serverNames_;
    qor::IndexSchedule indexSchedule_;
    // Written by the identity thread, read by the UI thread's index echo.
    std::atomic<uint32_t> echoTarget_;
    char hostName_[kIdentityTextSize];
    char networkName_[kIdentityTextSize];
    char ipAddress_[kIdentityTextSize];
    char logonName_[kIdentityTextSize];
};
