#include "child_process.h"

#include <cstring>
#include <vector>

namespace qor::apitest {

std::string ProgramFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    char* slash = std::strrchr(path, '\\');
    if (slash)
        slash[1] = 0;
    return path;
}

Child::~Child() {
    Quit();
    DeleteCriticalSection(&lock_);
}

bool Child::Start(const std::string& exeName, const std::string& args) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE childIn = nullptr, childOut = nullptr;
    if (!CreatePipe(&childIn, &in_, &sa, 0) || !CreatePipe(&out_, &childOut, &sa, 0))
        return false;
    SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si;
    std::memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = childIn;
    si.hStdOutput = childOut;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::string cmd = "\"" + ProgramFolder() + exeName + "\" " + args;
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    PROCESS_INFORMATION pi;
    const BOOL ok =
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(childIn);
    CloseHandle(childOut);
    if (!ok)
        return false;
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    reader_ = CreateThread(nullptr, 0, ReaderMain, this, 0, nullptr);
    return true;
}

DWORD WINAPI Child::ReaderMain(void* p) {
    auto* self = static_cast<Child*>(p);
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(self->out_, buf, sizeof buf, &got, nullptr) && got) {
        EnterCriticalSection(&self->lock_);
        for (DWORD i = 0; i < got; ++i) {
            if (buf[i] == '\n') {
                self->lines_.push_back(self->partial_);
                self->partial_.clear();
            } else if (buf[i] != '\r') {
                self->partial_ += buf[i];
            }
        }
        LeaveCriticalSection(&self->lock_);
    }
    return 0;
}

void Child::Send(const std::string& line) {
    if (!in_)
        return;
    const std::string s = line + "\n";
    DWORD put = 0;
    WriteFile(in_, s.data(), DWORD(s.size()), &put, nullptr);
}

std::string Child::Next(DWORD boundMs) {
    const DWORD t0 = GetTickCount();
    for (;;) {
        EnterCriticalSection(&lock_);
        if (!lines_.empty()) {
            std::string s = lines_.front();
            lines_.pop_front();
            LeaveCriticalSection(&lock_);
            return s;
        }
        LeaveCriticalSection(&lock_);
        if (GetTickCount() - t0 > boundMs)
            return "";
        Sleep(5);
    }
}

std::string Child::NextWith(const std::string& prefix, DWORD boundMs) {
    const DWORD t0 = GetTickCount();
    for (;;) {
        const DWORD spent = GetTickCount() - t0;
        if (spent > boundMs)
            return "";
        std::string s = Next(boundMs - spent);
        if (s.empty())
            return "";
        if (s.compare(0, prefix.size(), prefix) == 0)
            return s;
    }
}

std::deque<std::string> Child::Pending() {
    EnterCriticalSection(&lock_);
    std::deque<std::string> out;
    out.swap(lines_);
    LeaveCriticalSection(&lock_);
    return out;
}

void Child::Quit() {
    if (!process_)
        return;
    Send("quit");
    CloseHandle(in_);
    in_ = nullptr;
    if (WaitForSingleObject(process_, 20000) != WAIT_OBJECT_0)
        TerminateProcess(process_, 99);
    WaitForSingleObject(reader_, 20000);
    CloseHandle(reader_);
    CloseHandle(out_);
    CloseHandle(process_);
    process_ = reader_ = out_ = nullptr;
}

} // namespace qor::apitest
