// Child processes of the Win32 tests and timing harnesses, started plainly (no handles
// inherited, no creation flags) and waited for with a bound.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace test_process {

// What RunToExit answers when the program did not start, or did not end within the bound.
constexpr DWORD kNotStarted = 0xFFFFFFFF;
constexpr DWORD kStillRunning = 0xFFFFFFFE;

struct Proc {
    HANDLE process = nullptr;
    DWORD pid = 0;
    // Wine starts a Unix program without a process handle: started tells that it ran.
    bool started = false;
    bool Ended(DWORD wait_ms = 0) const {
        return WaitForSingleObject(process, wait_ms) == WAIT_OBJECT_0;
    }
    DWORD ExitCode() const {
        DWORD c = 999;
        GetExitCodeProcess(process, &c);
        return c;
    }
};

// Starts cmd in dir (this process's current folder when empty); a Proc without a process
// when it could not start. The caller closes the process handle.
inline Proc Launch(const std::string& cmd, const std::string& dir = "") {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.empty() ? nullptr : dir.c_str(), &si, &pi))
        return {};
    if (pi.hThread)
        CloseHandle(pi.hThread);
    return {pi.hProcess, pi.dwProcessId, true};
}

// Starts cmd and lets it run on its own; true when it started.
inline bool StartDetached(const std::string& cmd) {
    const Proc p = Launch(cmd);
    if (p.process)
        CloseHandle(p.process);
    return p.started;
}

// Runs cmd to its end: its exit code, kNotStarted, or kStillRunning when it ran past
// boundMs (it is then ended, so that a hung child does not outlive the test).
inline DWORD RunToExit(const std::string& cmd, DWORD boundMs, const std::string& dir = "") {
    const Proc p = Launch(cmd, dir);
    if (!p.process)
        return kNotStarted;
    DWORD code = kStillRunning;
    if (p.Ended(boundMs))
        code = p.ExitCode();
    else
        TerminateProcess(p.process, code);
    CloseHandle(p.process);
    return code;
}

} // namespace test_process
