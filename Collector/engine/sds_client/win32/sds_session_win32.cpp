// The socket session of the Collector over the client library, bound by name at run time.
#include "sds_session.h"

#include <windows.h>

#include "agent_log.h"
#include "behavior_manager.h"
#include "entry_points.h"

namespace qor {

namespace {

constexpr uint32_t kByteEvents = 6;     // send-byte and receive-byte: the notify message
constexpr uint32_t kPipeEvents = 0x219; // connect, data sent and received, close
constexpr DWORD kPipeEndWaitMs = 15000; // the manager answers a disconnect within its own 10 s
constexpr int32_t kErrorSdsRegistration = 6;

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n < MAX_PATH ? n : 0);
    const size_t slash = s.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

} // namespace

struct CSdsSession::Api {
    HMODULE module = nullptr;
    int(WINAPI* OpenSession)(int, int) = nullptr;
    int(WINAPI* Register)(int, const char*, uint32_t, uint32_t, HWND, uint32_t, int,
                          int*) = nullptr;
    HANDLE(WINAPI* Connect)(int) = nullptr;
    int(WINAPI* Get)(int, HANDLE, void**, int*) = nullptr;
    int(WINAPI* Disconnect)(int) = nullptr;
    int(WINAPI* CloseSession)(int) = nullptr;
    int(WINAPI* GetLastError)() = nullptr;
    bool bound = false;
};

CSdsSession::CSdsSession(const CBehaviorManager& modules, SdsDocument& doc, RoundTripSource& echo,
                         const SdsOptions& options, SdsErrorSink* errors, std::string library)
    : modules_(modules), doc_(doc), options_(options), errors_(errors),
      library_(std::move(library)), api_(std::make_unique<Api>()) {
    auto tick = [] { return static_cast<uint32_t>(GetTickCount()); };
    probes_ = std::make_unique<SdsProbes>(echo, doc, options_, tick);
    handler_ = std::make_unique<SdsRecordHandler>(modules, doc, *probes_, options_, tick);
}

CSdsSession::~CSdsSession() {
    CloseSdsSession();
    if (thread_) {
        WaitForSingleObject(static_cast<HANDLE>(thread_), kPipeEndWaitMs);
        CloseHandle(static_cast<HANDLE>(thread_));
    }
    probes_.reset();
    // The library stays loaded: a thread that outlived the wait may still be inside it.
}

bool CSdsSession::LoadLibraryOnce() {
    if (api_->bound)
        return true;
    if (!api_->module) {
        const bool bare = library_.find_first_of("\\/") == std::string::npos;
        const std::string path = bare ? ProgramFolder() + library_ : library_;
        api_->module = LoadLibraryA(path.c_str());
        if (!api_->module) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "SDS is not installed. Cannot load the %s", "LX2API");
            return false;
        }
    }
    Api& a = *api_;
    const bool all = qfw::BindEntryPoint(a.module, "SDSOpenSession", a.OpenSession) &&
                     qfw::BindEntryPoint(a.module, "SDSRegisterApplication", a.Register) &&
                     qfw::BindEntryPoint(a.module, "SDSConnect", a.Connect) &&
                     qfw::BindEntryPoint(a.module, "SDSGet", a.Get) &&
                     qfw::BindEntryPoint(a.module, "SDSDisconnect", a.Disconnect) &&
                     qfw::BindEntryPoint(a.module, "SDSCloseSession", a.CloseSession) &&
                     qfw::BindEntryPoint(a.module, "SDSGetLastError", a.GetLastError);
    if (!all) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error loading functions from the LX2API.DLL.");
        return false;
    }
    a.bound = true;
    return true;
}

uint8_t CSdsSession::OpenSdsSession() {
    if (!LoadLibraryOnce())
        return sessionOpen_.load();
    const int s = api_->OpenSession(1, sds::SDS_SESSION_SOCKET);
    session_ = s;
    sessionOpen_ = s != 0 ? 1 : 0;
    if (s == 0)
        LogMsg(LOG_ERROR, AREA_ALWAYS, "SDSOpenSession() error, rc = %d...", api_->GetLastError());
    return sessionOpen_.load();
}

void CSdsSession::RegisterSdsApplication(const char* moduleName, uint32_t notifyMessage,
                                         int32_t minimumSize) {
    if (!SessionOpen() || !moduleName)
        return;
    const int s = session_.load();
    if (!api_->Register(s, moduleName, kByteEvents, notifyMessage, nullptr, 0, minimumSize,
                        nullptr)) {
        const int rc = api_->GetLastError();
        LogMsg(LOG_ERROR, AREA_ALWAYS, "SDSRegisterApplication() status, rc = %d", rc);
        if (rc != 0 && errors_)
            errors_->SendError(kErrorSdsRegistration, "");
        // Nothing of this session is used any more: close it in the manager too.
        api_->CloseSession(s);
        sessionOpen_ = 0;
        session_ = 0;
        return;
    }
    if (options_.enableResponseTime != 0 || CustomMethodMark() != 0) {
        if (api_->Register(s, moduleName, kPipeEvents, 0, nullptr, 0, 0, nullptr))
            LogMsg(LOG_INFO, AREA_SDS_API,
                   "  ...SDSRegistration for %s complete Notify=0x%04X MinSize=%d", moduleName,
                   notifyMessage, minimumSize);
        else
            LogMsg(LOG_ERROR, AREA_ALWAYS, "SDSRegisterApplication() error, rc = %d",
                   api_->GetLastError());
    }
}

bool CSdsSession::SetOptions(const SdsOptions& options) {
    if (SessionOpen() || PipeThreadRunning())
        return false;
    options_ = options;
    handler_->SetOptions(options);
    probes_->SetOptions(options);
    return true;
}

bool CSdsSession::ConnectSds() {
    if (!SessionOpen())
        return false;
    HANDLE pipe = api_->Connect(session_.load());
    if (!pipe) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "SDSConnect() error, rc = %d", api_->GetLastError());
        return false;
    }
    pipe_ = pipe;
    LogMsg(LOG_INFO, AREA_SDS_API, "SDS connected on pipe 0x%08X",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(pipe)));
    return true;
}

bool CSdsSession::PipeThreadRunning() const {
    return thread_ && WaitForSingleObject(static_cast<HANDLE>(thread_), 0) == WAIT_TIMEOUT;
}

void CSdsSession::StartPipeThread() {
    if (options_.enableResponseTime == 0 && CustomMethodMark() == 0)
        return;
    if (thread_) {
        // The previous session's thread has ended (CloseSdsSession waited for it).
        WaitForSingleObject(static_cast<HANDLE>(thread_), kPipeEndWaitMs);
        CloseHandle(static_cast<HANDLE>(thread_));
        thread_ = nullptr;
    }
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, &CSdsSession::PipeThread, this, CREATE_SUSPENDED, &id);
    if (!t) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error starting pipe thread. Continuing...");
        return;
    }
    SetThreadPriority(t, THREAD_PRIORITY_NORMAL);
    thread_ = t;
    ResumeThread(t);
    LogMsg(LOG_ERROR, AREA_ALWAYS, "PipeThread TID=%04X", static_cast<unsigned>(id));
    LogMsg(LOG_ERROR, AREA_ALWAYS, "The SDS Pipe Thread has started successfully.");
}

unsigned long __stdcall CSdsSession::PipeThread(void* self) {
    auto* session = static_cast<CSdsSession*>(self);
    while (session->ReadPipe() != SDS_READ_FAILED) {
    }
    LogMsg(LOG_ERROR, AREA_ALWAYS, "The SDS Pipe Thread has been terminated.");
    return 0;
}

void CSdsSession::CloseSdsSession() {
    const int s = session_.load();
    if (!SessionOpen() || s == 0)
        return;
    if (api_->Disconnect(s))
        LogMsg(LOG_INFO, AREA_SDS_API, "SDS Disconnect OK");
    else
        LogMsg(LOG_ERROR, AREA_SDS_API, "SDSDisconnect() error, rc = %d", api_->GetLastError());
    // The pipe has ended: PipeThread finishes its record and stops before the session's
    // buffers go and before a reload replaces the module table.
    if (thread_ && GetCurrentThreadId() != GetThreadId(static_cast<HANDLE>(thread_)))
        WaitForSingleObject(static_cast<HANDLE>(thread_), kPipeEndWaitMs);
    pipe_ = nullptr;
    sessionOpen_ = 0;
    session_ = 0;
    if (api_->CloseSession(s))
        LogMsg(LOG_INFO, AREA_SDS_API, "SDS Close Session OK");
    else
        LogMsg(LOG_ERROR, AREA_SDS_API, "SDSCloseSession() error, rc = %d", api_->GetLastError());
}

int CSdsSession::ReadPipe() {
    const int s = session_.load();
    HANDLE pipe = pipe_.load();
    if (!SessionOpen() || s == 0 || !pipe)
        return SDS_READ_FAILED;
    void* record = nullptr;
    int length = 0;
    const int rc = api_->Get(s, pipe, &record, &length);
    if (rc < 1 || !record || length < sds::kRecordHeaderSize) {
        LogMsg(LOG_ERROR, AREA_SDS_API, "SDS Pipe read error rc=%d", rc);
        return SDS_READ_FAILED;
    }
    const auto* h = static_cast<const sds::SdsMessageHeader*>(record);
    const char* data = static_cast<const char*>(record) + sds::kRecordHeaderSize;
    return handler_->Handle(*h, data, static_cast<size_t>(length - sds::kRecordHeaderSize));
}

} // namespace qor
