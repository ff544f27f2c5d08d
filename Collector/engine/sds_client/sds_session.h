// The Collector's socket session: the client library bound at run time from the program's
// own folder, one session, the modules' registrations, the pipe and PipeThread, which
// hands each record to the record handler.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "behavior_host.h"
#include "sds_client.h"

namespace qor {

// The manager client's error records (code, text).
class SdsErrorSink {
public:
    virtual ~SdsErrorSink() = default;
    virtual void SendError(int32_t code, const char* text) = 0;
};

class CSdsSession : public SdsRegistrar {
public:
    // `library` names the client library; a bare name is looked for in the program's folder.
    CSdsSession(const CBehaviorManager& modules, SdsDocument& doc, RoundTripSource& echo,
                const SdsOptions& options, SdsErrorSink* errors = nullptr,
                std::string library = "LX2API.DLL");
    ~CSdsSession() override;
    CSdsSession(const CSdsSession&) = delete;
    CSdsSession& operator=(const CSdsSession&) = delete;

    // 1 when a session is open.
    uint8_t OpenSdsSession();
    void RegisterSdsApplication(const char* moduleName, uint32_t notifyMessage,
                                int32_t minimumSize) override;
    bool ConnectSds();
    // Starts PipeThread when response times are on or some module uses the custom method.
    void StartPipeThread();
    // Disconnects (the manager ends the pipe), waits for PipeThread to finish the record in
    // hand, closes the session and forgets it.
    void CloseSdsSession();
    // One record: SdsReadResult.
    int ReadPipe();
    // Settings for the next session (response times, probe sizes and frequency); ignored
    // while a session is open, whose PipeThread reads them.
    bool SetOptions(const SdsOptions& options);

    bool SessionOpen() const { return sessionOpen_.load() != 0; }
    int32_t Session() const { return session_.load(); }
    bool PipeThreadRunning() const;
    SdsProbes& Probes() { return *probes_; }

private:
    struct Api;
    bool LoadLibraryOnce();
    static unsigned long __stdcall PipeThread(void* self);

    const CBehaviorManager& modules_;
    SdsDocument& doc_;
    SdsOptions options_;
    SdsErrorSink* errors_;
    std::string library_;
    std::unique_ptr<Api> api_;
    std::unique_ptr<SdsProbes> probes_;
    std::unique_ptr<SdsRecordHandler> handler_;
    std::atomic<uint8_t> sessionOpen_{0};
    std::atomic<int32_t> session_{0};
    std::atomic<void*> pipe_{nullptr};
    void* thread_ = nullptr;
};

} // namespace qor
