// The handlers' services on Win32: the client-identity helper's performance index and
// server names, and the window title and URL control of a monitored process.
#pragma once

#include "handler_services.h"

class CNetInfo;

namespace qor {

class CWin32HandlerServices : public HandlerServices {
public:
    // net may be null: index 0 and dotted addresses.
    explicit CWin32HandlerServices(CNetInfo* net) : net_(net) {}
    ~CWin32HandlerServices() override;
    void SetNetInfo(CNetInfo* net) { net_ = net; }

    float PerformanceIndex() override;
    std::string ServerName(uint32_t address, int resolve) override;
    std::string WindowTitleOfProcess(uint32_t pid) override;
    std::string WindowUrlOfProcess(uint32_t pid, int32_t controlId) override;
    // The SAP GUI reader belongs to the document (it loads the reader library); without
    // one nothing is identified.
    using SapReader = bool (*)(void* context, uint32_t window, std::string& code,
                               std::string& identification);
    void SetSapReader(SapReader reader, void* context) {
        sapReader_ = reader;
        sapContext_ = context;
    }
    bool SapIdentification(uint32_t window, uint32_t owner, std::string& code,
                           std::string& id) override;
    // QORMUTEX, within the Collector's writer bound.
    bool LockShared() override;
    void UnlockShared() override;

private:
    CNetInfo* net_;
    SapReader sapReader_ = nullptr;
    void* sapContext_ = nullptr;
    void* mutex_ = nullptr;
};

} // namespace qor
