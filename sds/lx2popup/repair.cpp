#include "repair.h"

#include "handle.h"
#include "object_security.h"
#include "sds_protocol.h"
#include "sds_win32.h"
#include "wait_lock.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace sds {

namespace {

// The service's restricted access list, with handles a child can inherit.
class InheritableSecurity {
public:
    InheritableSecurity() : sa_(security_.get() ? *security_.get() : SECURITY_ATTRIBUTES{}) {
        sa_.nLength = sizeof sa_;
        sa_.bInheritHandle = TRUE;
    }
    SECURITY_ATTRIBUTES* get() { return &sa_; }

private:
    qor::SharedObjectSecurity security_;
    SECURITY_ATTRIBUTES sa_;
};

void Join(char* out, size_t size, const char* folder, const char* name) {
    std::snprintf(out, size, "%s%s", folder, name);
}

// Creates (or empties) the run's standard input; the handle is closed before it is reopened.
bool CreateEmptyInput(const char* path, SECURITY_ATTRIBUTES* security) {
    qfw::UniqueHandle created(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, security,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(created);
}

// The three standard handles of one run, inheritable, in the Windows folder.
struct RunFiles {
    qfw::UniqueHandle in, out, err;
    char inPath[MAX_PATH + 16] = {};
};

// Opens the files in the order the log names them; false (logged) at the first that fails.
bool OpenRunFiles(const char* folder, RunFiles& files, LineSink& log, long& error) {
    InheritableSecurity security;
    char errPath[MAX_PATH + 16], outPath[MAX_PATH + 16];
    Join(errPath, sizeof errPath, folder, "lx2lspin.err");
    Join(outPath, sizeof outPath, folder, "lx2lspin.log");
    Join(files.inPath, sizeof files.inPath, folder, "lx2lspin.inp");
    // Appended to: every write goes to the end, also beside the log's own lines.
    auto append = [&](const char* path) {
        return qfw::UniqueHandle(CreateFileA(path, FILE_APPEND_DATA | SYNCHRONIZE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, security.get(),
                                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    };
    const char* failed = nullptr;
    if (!(files.err = append(errPath)))
        failed = errPath;
    else if (!(files.out = append(outPath)))
        failed = outPath;
    else if (!CreateEmptyInput(files.inPath, security.get()) ||
             !(files.in = qfw::UniqueHandle(CreateFileA(files.inPath, GENERIC_READ, FILE_SHARE_READ,
                                                        security.get(), OPEN_EXISTING,
                                                        FILE_ATTRIBUTE_NORMAL, nullptr))))
        failed = files.inPath;
    if (!failed)
        return true;
    error = static_cast<long>(GetLastError());
    log.Format("Cannot open %s, error: %ld\n", failed, error);
    return false;
}

} // namespace

RepairLog::RepairLog() {
    const UINT n = GetWindowsDirectoryA(folder_, sizeof folder_ - 1);
    if (n == 0 || n >= sizeof folder_ - 1)
        folder_[0] = 0;
    else if (folder_[n - 1] != '\\')
        std::strcat(folder_, "\\");
    Join(path_, sizeof path_, folder_, "lx2lspin.log");
}

void RepairLog::Line(const char* text) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char stamp[32];
    CTimeText(t.wDayOfWeek, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wYear, stamp,
              sizeof stamp);
    if (FILE* f = std::fopen(path_, "a")) {
        std::fprintf(f, "%.19s %s", stamp, text);
        std::fclose(f);
    }
}

InstallerRunner::InstallerRunner(RepairLog& log) : log_(log) {
    char folder[MAX_PATH] = {};
    qfw::ProgramFolder(folder, sizeof folder);
    Join(program_, sizeof program_, folder, kInstallerProgram);
}

RunResult InstallerRunner::Run(const char* argument) {
    RunResult result{false, 0};
    RunFiles files;
    if (OpenRunFiles(log_.Folder(), files, log_, result.code))
        result = StartAndWait(argument, files.in.get(), files.out.get(), files.err.get());
    files.in.reset();
    files.out.reset();
    files.err.reset();
    DeleteFileA(files.inPath);
    return result;
}

RunResult InstallerRunner::StartAndWait(const char* argument, HANDLE in, HANDLE out, HANDLE err) {
    char shown[2 * MAX_PATH];
    std::snprintf(shown, sizeof shown, "%s %s", program_, argument);
    std::string line = std::string("\"") + program_ + "\" " + argument;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    // No console: a console host would inherit the run's files and hold them open after it.
    if (!CreateProcessA(program_, &line[0], nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                        nullptr, &si, &pi)) {
        const long error = static_cast<long>(GetLastError());
        log_.Format("CreateProcess failed Error %ld\n", error);
        return RunResult{false, error};
    }
    qfw::UniqueHandle process(pi.hProcess), thread(pi.hThread);
    const DWORD waited = WaitForSingleObject(process.get(), kRunWaitMs);
    if (waited == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.get(), &code);
        log_.Format("Process %s completed RC=%ld\n", shown, static_cast<long>(code));
        return RunResult{true, static_cast<long>(code)};
    }
    if (waited == WAIT_TIMEOUT) {
        TerminateProcess(process.get(), WAIT_TIMEOUT);
        WaitForSingleObject(process.get(), 5000);
        log_.Format("Wait timeout for %s to complete, killed\n", shown);
        return RunResult{false, WAIT_TIMEOUT};
    }
    const long error = static_cast<long>(GetLastError());
    log_.Format("Process %s completed with error\n", shown);
    return RunResult{false, error};
}

bool ReinstallLocked(RepairMode mode) {
    RepairLog log;
    qor::SharedObjectSecurity security;
    qfw::UniqueHandle lock(CreateMutexA(security.get(), FALSE, kRepairLockName));
    qfw::MutexLock held(lock.get(), kRepairLockWaitMs);
    if (!held) {
        log.Line("Another repair did not end in time, repair skipped\n");
        return false;
    }
    InstallerRunner runner(log);
    return Reinstall(runner, log, mode);
}

} // namespace sds
