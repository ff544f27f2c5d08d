#include "remote_files.h"

#include <windows.h>

#include "agent_log.h"
#include "remote_listener.h"

#include <cstdio>
#include <cstring>

namespace qor {
namespace {

constexpr char kTempPrefix[] = "~rcv";

// Waits for the socket to be readable within ms: 1 readable, 0 time-out, -1 error.
int WaitReadable(SOCKET s, uint32_t ms) {
    fd_set r;
    FD_ZERO(&r);
    FD_SET(s, &r);
    timeval tv{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
    const int n = select(0, &r, nullptr, nullptr, &tv);
    return n < 0 ? -1 : n;
}

// One receive after waiting for data: >0 bytes, 0 closed, -1 error, -2 silence.
int RecvWithin(SOCKET s, char* buffer, int size, uint32_t ms) {
    const int w = WaitReadable(s, ms);
    if (w == 0)
        return -2;
    if (w < 0)
        return -1;
    const int n = recv(s, buffer, size, 0);
    return n == SOCKET_ERROR ? -1 : n;
}

struct Received {
    std::string temp;
    std::string target;
    std::string offCopy; // deleted when the file is put in place
};

std::string Join(const char* folder, const std::string& name) {
    return folder[0] ? std::string(folder) + "\\" + name : name;
}

// Files in flight: deleted unless committed.
class Batch {
public:
    ~Batch() {
        for (const Received& r : files_)
            DeleteFileA(r.temp.c_str());
    }
    std::vector<Received>& files() { return files_; }
    int Commit() {
        int placed = 0;
        for (const Received& r : files_) {
            if (!r.offCopy.empty())
                DeleteFileA(r.offCopy.c_str());
            if (MoveFileExA(r.temp.c_str(), r.target.c_str(), MOVEFILE_REPLACE_EXISTING))
                ++placed;
            else
                LogMsg(LOG_ERROR, AREA_ALWAYS, "Error opening %s to receive", r.target.c_str());
        }
        for (const Received& r : files_)
            DeleteFileA(r.temp.c_str());
        files_.clear();
        return placed;
    }

private:
    std::vector<Received> files_;
};

} // namespace

bool SendText(SOCKET s, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        const int n = send(s, text.data() + sent, static_cast<int>(text.size() - sent), 0);
        if (n == SOCKET_ERROR) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "send() failed: error %d", WSAGetLastError());
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

const char* LiveFolder(FileKind kind) {
    return kind == FileKind::Module ? "Tc" : kind == FileKind::Iea ? "Iea" : "";
}

const char* OffFolder(FileKind kind) {
    return kind == FileKind::Module ? "Tc_Delete" : kind == FileKind::Iea ? "Iea_Delete" : "";
}

std::string ListFiles(const char* pattern, bool active) {
    std::string list;
    WIN32_FIND_DATAA e;
    HANDLE f = FindFirstFileA(pattern, &e);
    if (f == INVALID_HANDLE_VALUE)
        return list;
    do {
        if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        if (!list.empty())
            list += "^";
        list += e.cFileName;
        list += active ? "%ON" : "%OFF";
    } while (FindNextFileA(f, &e));
    FindClose(f);
    return list;
}

std::string ListReply(FileKind kind) {
    switch (kind) {
    case FileKind::Module:
        return FormatFileList(ListFiles("TC\\*.dat", true), ListFiles("Tc_Delete\\*.dat", false));
    case FileKind::Iea:
        return FormatFileList(ListFiles("Iea\\*.iea", true), ListFiles("Iea_Delete\\*.iea", false));
    case FileKind::Rules:
        return FormatFileList(ListFiles("*.rul", true), ListFiles("*.del", false));
    }
    return FormatFileList("", "");
}

int MoveFiles(FileKind kind, bool activate, const std::vector<std::string>& names, int* moved) {
    int failed = 0;
    *moved = 0;
    const char* from = activate ? OffFolder(kind) : LiveFolder(kind);
    const char* to = activate ? LiveFolder(kind) : OffFolder(kind);
    for (const std::string& name : names) {
        LogMsg(LOG_STATE, AREA_ALWAYS, "parse_string=%s", name.c_str());
        const std::string source = Join(from, name), target = Join(to, name);
        if (!IsRemoteFileName(name, kind)) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "MoveFile <%s> result <%s>", target.c_str(),
                   "refused name");
            ++failed;
            continue;
        }
        LogMsg(LOG_STATE, AREA_ALWAYS, "MoveFile %s %s", source.c_str(), target.c_str());
        if (MoveFileA(source.c_str(), target.c_str())) {
            ++*moved;
            continue;
        }
        char text[256] = "";
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       GetLastError(), 0, text, sizeof text, nullptr);
        LogMsg(LOG_ERROR, AREA_ALWAYS, "MoveFile <%s> result <%s>", target.c_str(), text);
        ++failed;
    }
    return failed;
}

int RecvBehvFiles(SOCKET s, FileKind kind) {
    Batch batch;
    static LONG serial = 0;
    // A first module or IEA file finds its folder (an existing one is no error).
    if (LiveFolder(kind)[0])
        CreateDirectoryA(LiveFolder(kind), nullptr);
    char buffer[kRequestLimit + 1];
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const int got = RecvWithin(s, buffer, static_cast<int>(kRequestLimit), kTransferSilenceMs);
        if (got == 0) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "Client closed connection...");
            return batch.Commit();
        }
        if (got < 0) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "RecvBehvFiles recv failed: %d",
                   got == -2 ? WSAETIMEDOUT : WSAGetLastError());
            return 0;
        }
        std::string name;
        uint32_t size = 0;
        if (!ParseTransferHeader(std::string_view(buffer, static_cast<size_t>(got)), &name, &size) ||
            !IsRemoteFileName(name, kind) ||
            static_cast<int>(batch.files().size()) >= kMaxTransferFiles) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "RecvBehvFiles refused header <%.*s>", got > 64 ? 64 : got,
                   buffer);
            SendText(s, kReplyRefused);
            return 0;
        }
        Received r;
        r.target = Join(LiveFolder(kind), name);
        if (kind != FileKind::Rules)
            r.offCopy = Join(OffFolder(kind), name);
        char tempName[64];
        std::snprintf(tempName, sizeof tempName, "%s%lu_%ld.tmp", kTempPrefix, GetCurrentProcessId(),
                      InterlockedIncrement(&serial));
        r.temp = Join(LiveFolder(kind), tempName);
        HANDLE f = CreateFileA(r.temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "Error opening %s to receive", r.target.c_str());
            SendText(s, kReplyRefused);
            return 0;
        }
        batch.files().push_back(r);
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Opened %s to receive", r.target.c_str());
        if (!SendText(s, kReplyFileOk)) {
            CloseHandle(f);
            return 0;
        }
        LogMsg(LOG_INFO, AREA_ALWAYS, "Ready to rec <%s> size <%d>", name.c_str(),
               static_cast<int>(size));
        uint32_t left = size;
        bool ok = true;
        while (left > 0 && ok) {
            const int want = static_cast<int>(left < chunk.size() ? left : chunk.size());
            const int n = RecvWithin(s, chunk.data(), want, kTransferSilenceMs);
            if (n <= 0) {
                if (n == 0)
                    LogMsg(LOG_ERROR, AREA_ALWAYS, "RecvBehvFiles:Client closed connection...");
                else
                    LogMsg(LOG_ERROR, AREA_ALWAYS, "RecvBehvFiles file recv failed: %d",
                           n == -2 ? WSAETIMEDOUT : WSAGetLastError());
                ok = false;
                break;
            }
            DWORD written = 0;
            if (!WriteFile(f, chunk.data(), static_cast<DWORD>(n), &written, nullptr) ||
                written != static_cast<DWORD>(n)) {
                LogMsg(LOG_ERROR, AREA_ALWAYS, "Error writing %s", r.target.c_str());
                ok = false;
                break;
            }
            left -= static_cast<uint32_t>(n);
        }
        CloseHandle(f);
        if (!ok)
            return 0;
    }
}

} // namespace qor
