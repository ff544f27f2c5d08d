#include "sds_test_support.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace sdstest {

std::string BinFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH - 1);
    char* slash = std::strrchr(path, '\\');
    if (slash)
        slash[1] = 0;
    return path;
}

std::string UniqueName(const char* stem) {
    static LONG counter = 0;
    char text[128];
    std::snprintf(text, sizeof text, "%s_%lu_%ld", stem, GetCurrentProcessId(),
                  InterlockedIncrement(&counter));
    return text;
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WaitForText(const std::string& path, const std::string& text, unsigned timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (ReadText(path).find(text) != std::string::npos)
            return true;
        if (GetTickCount() - start >= timeoutMs)
            return false;
        Sleep(20);
    }
}

bool WaitUntil(const std::function<bool()>& done, DWORD ms) {
    for (DWORD waited = 0;; waited += 20) {
        if (done())
            return true;
        if (waited >= ms)
            return false;
        Sleep(20);
    }
}

bool Child::Start(const std::string& command, const std::string& outFile, const std::string& dir) {
    End();
    STARTUPINFOA si{};
    si.cb = sizeof si;
    HANDLE out = nullptr;
    if (!outFile.empty()) {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        out = CreateFileA(outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out == INVALID_HANDLE_VALUE)
            return false;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = out;
        si.hStdError = out;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    PROCESS_INFORMATION pi{};
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    const BOOL ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, out != nullptr, 0,
                                   nullptr, dir.empty() ? nullptr : dir.c_str(), &si, &pi);
    if (out)
        CloseHandle(out);
    if (!ok)
        return false;
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
    return true;
}

void Child::Adopt(DWORD pid) {
    End();
    process_ = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    pid_ = process_ ? pid : 0;
}

long Child::WaitExit(DWORD ms) {
    if (!process_)
        return -1;
    if (WaitForSingleObject(process_, ms) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return static_cast<long>(code);
}

bool Child::Running() const {
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

void Child::Kill() {
    if (process_ && Running()) {
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, 10000);
    }
}

void Child::End(HWND window) {
    if (!process_)
        return;
    if (window && Running()) {
        DWORD_PTR r;
        SendMessageTimeoutA(window, WM_DESTROY, 0, 0, SMTO_ABORTIFHUNG, 5000, &r);
        WaitForSingleObject(process_, 10000);
    }
    Kill();
    CloseHandle(process_);
    process_ = nullptr;
    pid_ = 0;
}

HWND ManagerProcess::Window() const {
    return FindWindowA(sds::kMgrWindowClass, sds::kMgrWindowTitle);
}

void EndRunningManager() {
    HWND w = FindWindowA(sds::kMgrWindowClass, sds::kMgrWindowTitle);
    if (!w)
        return;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    Child c;
    c.Adopt(pid);
    c.End(w);
    WaitUntil([] { return !FindWindowA(sds::kMgrWindowClass, sds::kMgrWindowTitle); }, 10000);
}

bool ManagerProcess::Start(const std::string& switches, const std::string& program) {
    EndRunningManager();
    // The last manager's instance mutex goes with its process; until then a new one would
    // take itself for a second instance.
    WaitUntil(
        [] {
            HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, sds::kMgrInstanceMutexName);
            if (h)
                CloseHandle(h);
            return h == nullptr;
        },
        10000);
    const std::string path = program.empty() ? BinFolder() + "lx2mgr.exe" : program;
    if (!child_.Start("\"" + path + "\" " + switches))
        return false;
    return WaitUntil(
        [this] {
            HWND w = Window();
            DWORD pid = 0;
            if (w)
                GetWindowThreadProcessId(w, &pid);
            return w && pid == child_.Pid();
        },
        20000);
}

void ManagerProcess::Stop() {
    child_.End(Window());
    WaitUntil([] { return !FindWindowA(sds::kMgrWindowClass, sds::kMgrWindowTitle); }, 10000);
}

AreaView::AreaView() {
    mapping_ = OpenFileMappingA(FILE_MAP_READ, FALSE, sds::kCtrlAreaName);
    if (mapping_)
        area_ = static_cast<sds::CtrlArea*>(
            MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, sds::kAreaSize));
}

AreaView::~AreaView() {
    if (area_)
        UnmapViewOfFile(area_);
    if (mapping_)
        CloseHandle(mapping_);
}

const sds::CtrlInfoEntry* AreaView::FindNamed(const char* name) const {
    for (int n = sds::kFirstEntry; n <= sds::kLastEntry; ++n) {
        const sds::CtrlInfoEntry& e = area_->entry(n);
        if (e.reqFlags == sds::kNeverUsed)
            break;
        if (e.freeFlag == 0 && std::strncmp(e.name, name, sds::kNameSize) == 0)
            return &e;
    }
    return nullptr;
}

int AreaView::CountNamed(const char* name) const {
    int count = 0;
    for (int n = sds::kFirstEntry; n <= sds::kLastEntry; ++n) {
        const sds::CtrlInfoEntry& e = area_->entry(n);
        if (e.reqFlags == sds::kNeverUsed)
            break;
        if (e.freeFlag == 0 && std::strncmp(e.name, name, sds::kNameSize) == 0)
            ++count;
    }
    return count;
}

StandinRun RunStandin(const std::vector<std::string>& script) {
    const std::string base = BinFolder() + UniqueName("standin");
    {
        std::ofstream s(base + ".txt");
        for (const std::string& line : script)
            s << line << "\n";
    }
    Child c;
    StandinRun run{-1, ""};
    if (c.Start("\"" + BinFolder() + "lsp_standin.exe\" \"" + base + ".txt\"", base + ".out")) {
        run.exitCode = c.WaitExit(60000);
        c.End();
    }
    run.output = ReadText(base + ".out");
    DeleteFileA((base + ".txt").c_str());
    DeleteFileA((base + ".out").c_str());
    return run;
}

ClientProcess::~ClientProcess() {
    LetGo();
    child_.End();
    if (ready_)
        CloseHandle(ready_);
    if (go_)
        CloseHandle(go_);
    if (!outFile_.empty())
        DeleteFileA(outFile_.c_str());
}

bool ClientProcess::Start(const char* name, uint32_t flags, int minDL, int count, const char* mode,
                          int sessionType) {
    const std::string event = UniqueName("sds_client_ready");
    ready_ = CreateEventA(nullptr, TRUE, FALSE, event.c_str());
    go_ = CreateEventA(nullptr, TRUE, FALSE, (event + "_go").c_str());
    outFile_ = BinFolder() + event + ".out";
    char command[1024];
    std::snprintf(command, sizeof command,
                  "\"%ssds_test_client.exe\" %s 0x%x %d \"%s\" %s %d %s %d", BinFolder().c_str(),
                  name, flags, minDL, outFile_.c_str(), event.c_str(), count, mode, sessionType);
    return ready_ && go_ && child_.Start(command);
}

bool ClientProcess::WaitReady(DWORD ms) {
    HANDLE both[2] = {ready_, nullptr};
    // Ready, or the client ended before it got there.
    if (WaitForSingleObject(ready_, 0) == WAIT_OBJECT_0)
        return true;
    return WaitUntil(
               [&] {
                   return WaitForSingleObject(both[0], 0) == WAIT_OBJECT_0 || !child_.Running();
               },
               ms) &&
           WaitForSingleObject(ready_, 0) == WAIT_OBJECT_0;
}

void ClientProcess::LetGo() {
    if (go_)
        SetEvent(go_);
}

std::vector<std::string> ClientProcess::Records() const {
    std::vector<std::string> records;
    for (const std::string& line : ReadLines(outFile_))
        if (line.rfind("REC ", 0) == 0)
            records.push_back(line);
    return records;
}

DWORD BytesWaiting(HANDLE pipe) {
    DWORD avail = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &avail, nullptr))
        return 0;
    return avail;
}

bool WaitForBytes(HANDLE pipe, DWORD bytes, DWORD ms) {
    return WaitUntil([&] { return BytesWaiting(pipe) >= bytes; }, ms);
}

} // namespace sdstest
