#include "option_program.h"

#include "zyt_api.h"

#include <cstring>

namespace qor::tn {

OptionLog::OptionLog() : semaphore_(CreateSemaphoreA(nullptr, 1, 1, nullptr)) {}

OptionLog::~OptionLog() {
    Close();
    if (semaphore_)
        CloseHandle(semaphore_);
}

bool OptionLog::OpenLog(const std::string& path) {
    log_ = std::fopen(path.c_str(), "w+");
    return log_ != nullptr;
}

bool OptionLog::OpenTrace(const std::string& path) {
    trace_ = std::fopen(path.c_str(), "w+");
    return trace_ != nullptr;
}

void OptionLog::Close() {
    if (semaphore_)
        WaitForSingleObject(semaphore_, kLineWaitMs);
    if (trace_)
        std::fclose(trace_);
    if (log_)
        std::fclose(log_);
    trace_ = log_ = nullptr;
    if (semaphore_)
        ReleaseSemaphore(semaphore_, 1, nullptr);
}

void OptionLog::Write(bool toTrace, const char* text, bool prefix) {
    // A line not had within the wait is dropped rather than written unserialised.
    if (!semaphore_ || WaitForSingleObject(semaphore_, kLineWaitMs) != WAIT_OBJECT_0)
        return;
    FILE* f = toTrace ? trace_ : log_;
    if (f && toTrace) {
        prefix = prefix && !traceLineOpen_;
        const size_t n = std::strlen(text);
        if (n)
            traceLineOpen_ = text[n - 1] != '\n';
    }
    if (f) {
        if (prefix)
            std::fprintf(f, "%7.3f 0x%03x ", double(GetTickCount()) / 1000.0,
                         unsigned(GetCurrentThreadId()));
        std::fputs(text, f);
        std::fflush(f);
    }
    ReleaseSemaphore(semaphore_, 1, nullptr);
}

void OptionLog::Log(const char* text) {
    Write(false, text, true);
}

void OptionLog::Logf(const char* format, ...) {
    char line[1400];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    Log(line);
}

void OptionLog::Listing(const char* text) {
    Write(false, text, false);
}

void OptionLog::Trace(const char* text) {
    Write(true, text, true);
}

uint32_t OptionSink::TraceMask() const {
    const Option& o = TheOption();
    return o.settings.trace && o.log.tracing() ? o.settings.traceMask : 0;
}

void OptionSink::Trace(const char* text) {
    TheOption().log.Trace(text);
}

void OptionSink::Log(const char* text) {
    TheOption().log.Log(text);
}

void OptionSink::Report(const char* name, ZytBinding::Call call, const Scb& scb) {
    Option& o = TheOption();
    if (!call)
        return;
    const int32_t rc = call(int32_t(scb.pid), int32_t(scb.tid), scb.tranName, scb.program);
    if (rc == ZYTAPI_DROPPED) {
        const uint32_t n = ++o.dropped;
        Line(TRACE_IO, "%s: notification dropped (%u so far)\n", name, unsigned(n));
    }
}

void OptionSink::Start(const Scb& scb) {
    Report("ZytApiStart", TheOption().zyt.start, scb);
}

void OptionSink::Update(const Scb& scb) {
    Report("ZytApiUpdate", TheOption().zyt.update, scb);
}

void OptionSink::Stop(const Scb& scb) {
    Report("ZytApiStop", TheOption().zyt.stop, scb);
}

bool VisibleStation() {
    USEROBJECTFLAGS flags{};
    HWINSTA station = GetProcessWindowStation();
    return station &&
           GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
           (flags.dwFlags & WSF_VISIBLE);
}

bool StartWorker(LPTHREAD_START_ROUTINE proc, void* param) {
    // The size is what is committed at first; the stack grows into the default reservation.
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, kThreadStackCommit, proc, param, 0, &id);
    if (!t)
        return false;
    CloseHandle(t);
    return true;
}

} // namespace qor::tn
