// Win32 only: the state the terminal option program's threads share, its log and trace
// files, and the libraries it binds by name.
#pragma once

#include "codepages.h"
#include "option_command_line.h"
#include "option_sessions.h"
#include "rules.h"

#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace qor::tn {

inline constexpr DWORD kLockWaitMs = 8000;
inline constexpr DWORD kLineWaitMs = 20000;
inline constexpr DWORD kThreadStackCommit = 4096;
inline constexpr uint32_t kRequestFlags = 0x2D9;
inline constexpr char kWindowTitle[] = "Tarnex TN3270 Option";

// The log and the trace: every line is written and flushed under one semaphore; log lines
// and the first piece of each trace line carry the tick and thread prefix.
class OptionLog {
public:
    OptionLog();
    ~OptionLog();
    bool OpenLog(const std::string& path);
    bool OpenTrace(const std::string& path);
    void Close();
    void Log(const char* text);
    void Logf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Listing(const char* text); // without prefix
    void Trace(const char* text);
    bool tracing() const { return trace_ != nullptr; }

private:
    void Write(bool toTrace, const char* text, bool prefix);
    HANDLE semaphore_;
    FILE* log_ = nullptr;
    FILE* trace_ = nullptr;
    bool traceLineOpen_ = false;
};

struct ZytBinding {
    using Call = int32_t(__cdecl*)(int32_t, int32_t, const char*, const char*);
    HMODULE module = nullptr;
    Call start = nullptr, stop = nullptr, update = nullptr, complete = nullptr;
};

struct Lx2Binding {
    HMODULE module = nullptr;
    int(WINAPI* openSession)(int, int) = nullptr;
    int(WINAPI* registerApplication)(int, const char*, uint32_t, uint32_t, HWND, uint32_t, int,
                                     int*) = nullptr;
    HANDLE(WINAPI* connect)(int) = nullptr;
    int(WINAPI* get)(int, HANDLE, void**, int*) = nullptr;
    int(WINAPI* disconnect)(int) = nullptr;
    int(WINAPI* closeSession)(int) = nullptr;
    int(WINAPI* getLastError)() = nullptr;
};

// What the sessions report goes to the timing interface and the option's files.
class OptionSink : public SessionSink {
public:
    uint32_t TraceMask() const override;
    void Trace(const char* text) override;
    void Start(const Scb& scb) override;
    void Update(const Scb& scb) override;
    void Stop(const Scb& scb) override;
    void Log(const char* text) override;

private:
    void Report(const char* name, ZytBinding::Call call, const Scb& scb);
};

struct Option {
    OptionSettings settings;
    std::string rulePath, logPath, tracePath;
    OptionLog log;
    CodePage page;
    std::unique_ptr<RuleSet> rules = std::make_unique<RuleSet>(); // replaced under lock
    HANDLE lock = nullptr;                                         // g_mutex
    std::atomic<bool> idle{false};
    std::atomic<bool> restart{false};
    int32_t lastCommand = 0;
    ZytBinding zyt;
    Lx2Binding lx2;
    int session = 0;
    HANDLE delivery = nullptr;
    SessionTable sessions;
    OptionSink sink;
    HWND window = nullptr;
    std::atomic<int> exitCode{0};
    std::atomic<uint32_t> dropped{0}; // notifications the timing interface could not pass on
};

Option& TheOption();

// Ends the program with code: the window goes, which ends the message loop.
void EndProgram(int code);
// A worker with a small committed stack; the reservation stays the program's default.
bool StartWorker(LPTHREAD_START_ROUTINE proc, void* param);
// Message boxes only where someone can see them: on a service's desktop they would wait
// forever.
bool VisibleStation();

DWORD WINAPI SocketDataThread(void* restartMode);
DWORD WINAPI PipeThread(void*);

} // namespace qor::tn
