// Processes, files and the control area for the service tests. Every process started here
// is ended by its owner's destructor, and every wait is bounded.
#pragma once

#include "sds_protocol.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sdstest {

std::string BinFolder(); // with the trailing backslash
std::string UniqueName(const char* stem);
std::vector<std::string> ReadLines(const std::string& path);
std::string ReadText(const std::string& path);
// True once the file holds the text; the manager writes its log from its own threads.
bool WaitForText(const std::string& path, const std::string& text, unsigned timeoutMs = 10000);
// Polls `done` every 20 ms for at most `ms`.
bool WaitUntil(const std::function<bool()>& done, DWORD ms);

class Child {
public:
    Child() = default;
    ~Child() { End(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    // Starts `command` (in `dir` when given); stdout (and stderr) go to `outFile` when given.
    bool Start(const std::string& command, const std::string& outFile = "",
               const std::string& dir = "");
    void Adopt(DWORD pid);
    // Exit code, or -1 when it did not end within `ms`.
    long WaitExit(DWORD ms);
    bool Running() const;
    DWORD Pid() const { return pid_; }
    void Kill();
    // Asks politely where a window is given, then ends it for sure.
    void End(HWND window = nullptr);

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

// A fresh manager process for each test: sds/bin's lx2mgr.exe, or `program` (a full path).
class ManagerProcess {
public:
    ~ManagerProcess() { Stop(); }
    bool Start(const std::string& switches = "", const std::string& program = "");
    void Stop();
    HWND Window() const;
    Child& Process() { return child_; }

private:
    Child child_;
};
// Ends any manager left running (by its window), within a bounded wait.
void EndRunningManager();

// A view of the control area of this machine.
class AreaView {
public:
    AreaView();
    ~AreaView();
    bool ok() const { return area_ != nullptr; }
    const sds::CtrlArea& operator*() const { return *area_; }
    const sds::CtrlArea* operator->() const { return area_; }
    int FreeCount() const { return area_->header().freeCount; }
    // In-use entries whose name is `name`.
    int CountNamed(const char* name) const;
    const sds::CtrlInfoEntry* FindNamed(const char* name) const;

private:
    HANDLE mapping_ = nullptr;
    sds::CtrlArea* area_ = nullptr;
};

// Runs the provider stand-in on a script and waits for it (bounded).
struct StandinRun {
    long exitCode;
    std::string output;
};
StandinRun RunStandin(const std::vector<std::string>& script);

// A client process (sds_test_client).
class ClientProcess {
public:
    ~ClientProcess();
    bool Start(const char* name, uint32_t flags, int minDL, int count, const char* mode,
               int sessionType = sds::SDS_SESSION_SOCKET);
    // Waits until the client has connected (bounded).
    bool WaitReady(DWORD ms = 20000);
    long WaitExit(DWORD ms) { return child_.WaitExit(ms); }
    void LetGo(); // ends a stalled client
    std::vector<std::string> Records() const;
    std::vector<std::string> Lines() const { return ReadLines(outFile_); }
    Child& Process() { return child_; }

private:
    Child child_;
    HANDLE ready_ = nullptr;
    HANDLE go_ = nullptr;
    std::string outFile_;
};

// Waits until `pipe` holds at least `bytes` bytes (bounded).
bool WaitForBytes(HANDLE pipe, DWORD bytes, DWORD ms);
DWORD BytesWaiting(HANDLE pipe);

} // namespace sdstest
