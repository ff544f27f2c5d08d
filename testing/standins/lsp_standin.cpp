// Stand-in for the outside layered socket provider: plays one monitored process. It hands
// a pipe's read end to the manager the way the provider does, then writes the records of a
// script file, and prints one line per record written.
//
//   lsp_standin.exe SCRIPT
//   pid N | path TEXT | connect A.B.C.D PORT | close A.B.C.D PORT | send N | recv N |
//   raw FLAGS LEN PRESENT ACTUAL | timed COUNT SIZE [GAP_US] | end | eop | wait EVENT |
//   server A.B.C.D PORT (remote end of later data records) | sendtext TEXT | recvtext TEXT
//   (TEXT with \r and \n written as those two characters) | sleep MS (a pause of the program) |
//   http COUNT (COUNT request and response pairs of a web program, back to back, unprinted) |
//   sendhex HEX | recvhex HEX (data bytes as hex pairs) | replay FILE (a terminal capture:
//   each "C MS HEX" line a SEND_DATA record, each "H MS HEX" line a RECV_DATA record)
//   (timed: SEND_DATA records whose first 8 data bytes hold the performance counter)
#include "sds_protocol.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace sds;

namespace {

uint32_t Address(const char* text) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    std::sscanf(text, "%u.%u.%u.%u", &a, &b, &c, &d);
    return a | (b << 8) | (c << 16) | (d << 24);
}

struct Feeder {
    HANDLE pipe = nullptr;
    uint32_t pid = GetCurrentProcessId();
    char path[kPathSize] = "C:\\apps\\monitored.exe";
    uint32_t addr = 0;
    uint16_t port = 0;

    SdsMessageHeader Header(uint32_t flags) const {
        SdsMessageHeader h;
        std::memset(&h, 0, sizeof h);
        h.flags = flags;
        h.sessionKind = 1;
        h.pid = pid;
        h.tid = GetCurrentThreadId();
        std::memcpy(h.path, path, kPathSize);
        h.tick = GetTickCount();
        return h;
    }

    bool Write(const SdsMessageHeader& h, const std::vector<char>& data) {
        std::vector<char> bytes(reinterpret_cast<const char*>(&h),
                                reinterpret_cast<const char*>(&h) + sizeof h);
        bytes.insert(bytes.end(), data.begin(), data.end());
        DWORD put = 0;
        const bool ok =
            WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
            put == bytes.size();
        std::printf("wrote flags=0x%x len=%d bytes=%u %s\n", h.flags, h.dataLength,
                    static_cast<unsigned>(bytes.size()), ok ? "ok" : "failed");
        return ok;
    }

    bool Data(uint32_t flags, int n) {
        std::vector<char> data(n);
        for (int i = 0; i < n; ++i)
            data[i] = static_cast<char>(i % 251);
        return Bytes(flags, data);
    }

    bool Bytes(uint32_t flags, const std::vector<char>& data) {
        SdsMessageHeader h = Header(flags);
        h.dataLength = static_cast<int32_t>(data.size());
        h.dataPresent = data.empty() ? 0 : 1;
        h.remoteAddr = addr;
        h.remotePort = port;
        return Write(h, data);
    }
};

// Hex pairs to bytes; false when the text holds anything else or an odd digit.
bool Hex(const char* text, std::vector<char>& out) {
    out.clear();
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    for (const char* p = text; *p; p += 2) {
        const int hi = digit(p[0]), lo = p[1] ? digit(p[1]) : -1;
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

// Writes every chunk of a capture file as the provider would have seen it.
bool Replay(Feeder& f, const char* path) {
    std::FILE* in = std::fopen(path, "r");
    if (!in) {
        std::printf("cannot open %s\n", path);
        return false;
    }
    static char line[1 << 21];
    bool ok = true;
    std::vector<char> data;
    while (ok && std::fgets(line, sizeof line, in)) {
        line[std::strcspn(line, "\r\n")] = 0;
        if (line[0] == '#' || line[0] == 0)
            continue;
        char dir = 0;
        unsigned long ms = 0;
        int used = 0;
        if (std::sscanf(line, "%c %lu %n", &dir, &ms, &used) < 2 || (dir != 'C' && dir != 'H') ||
            !Hex(line + used, data)) {
            std::printf("bad capture line: %.40s\n", line);
            ok = false;
            break;
        }
        ok = f.Bytes(dir == 'C' ? SEND_BYTE | SEND_DATA : RECV_BYTE | RECV_DATA, data);
    }
    std::fclose(in);
    return ok;
}

bool HandOver(Feeder& f) {
    HWND mgr = FindWindowA(kMgrWindowClass, kMgrWindowTitle);
    if (!mgr) {
        std::printf("no manager window\n");
        return false;
    }
    DWORD mgrPid = 0;
    GetWindowThreadProcessId(mgr, &mgrPid);
    HANDLE process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, mgrPid);
    HANDLE readEnd = nullptr, dup = nullptr;
    if (!process || !CreatePipe(&readEnd, &f.pipe, nullptr, 65535) ||
        !DuplicateHandle(GetCurrentProcess(), readEnd, process, &dup, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        std::printf("hand-over failed %lu\n", GetLastError());
        return false;
    }
    DWORD_PTR r = 0;
    SendMessageTimeoutA(mgr, RegisterWindowMessageA(kStartAppToSrvThreadMsgName),
                        reinterpret_cast<WPARAM>(dup), 0, SMTO_NORMAL, 10000, &r);
    CloseHandle(readEnd);
    CloseHandle(process);
    std::printf("handed over 0x%lx\n", reinterpret_cast<unsigned long>(dup));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lsp_standin SCRIPT\n");
        return 2;
    }
    FILE* script = std::fopen(argv[1], "r");
    if (!script) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 2;
    }
    Feeder f;
    if (!HandOver(f))
        return 3;
    // Long enough for a hex line of the largest socket record (1 MiB).
    static char line[1 << 21];
    int failures = 0;
    while (std::fgets(line, sizeof line, script)) {
        line[std::strcspn(line, "\r\n")] = 0;
        char word[32] = {}, a[300] = {};
        int n = 0;
        std::sscanf(line, "%31s", word);
        const char* rest = line + std::strlen(word);
        while (*rest == ' ')
            ++rest;
        const std::string cmd = word;
        bool ok = true;
        if (cmd == "pid") {
            f.pid = static_cast<uint32_t>(std::strtoul(rest, nullptr, 0));
        } else if (cmd == "path") {
            std::memset(f.path, 0, sizeof f.path);
            std::strncpy(f.path, rest, kPathSize - 1);
        } else if (cmd == "connect" || cmd == "close") {
            std::sscanf(rest, "%299s %d", a, &n);
            SdsMessageHeader h = f.Header(cmd == "connect" ? DEST_NODE : CLOSE_NODE);
            h.remoteAddr = Address(a);
            h.remotePort = static_cast<uint16_t>(n);
            ok = f.Write(h, {});
        } else if (cmd == "server") {
            std::sscanf(rest, "%299s %d", a, &n);
            f.addr = Address(a);
            f.port = static_cast<uint16_t>(n);
        } else if (cmd == "sendtext" || cmd == "recvtext") {
            std::vector<char> data;
            for (const char* p = rest; *p; ++p) {
                if (p[0] == '\\' && (p[1] == 'r' || p[1] == 'n')) {
                    data.push_back(p[1] == 'r' ? '\r' : '\n');
                    ++p;
                } else {
                    data.push_back(*p);
                }
            }
            ok = f.Bytes(cmd == "sendtext" ? SEND_BYTE | SEND_DATA : RECV_BYTE | RECV_DATA, data);
        } else if (cmd == "sendhex" || cmd == "recvhex") {
            std::vector<char> data;
            ok = Hex(rest, data);
            if (!ok)
                std::printf("bad hex\n");
            else
                ok = f.Bytes(cmd == "sendhex" ? SEND_BYTE | SEND_DATA : RECV_BYTE | RECV_DATA,
                             data);
        } else if (cmd == "replay") {
            ok = Replay(f, rest);
        } else if (cmd == "send") {
            ok = f.Data(SEND_BYTE | SEND_DATA, std::atoi(rest));
        } else if (cmd == "recv") {
            ok = f.Data(RECV_BYTE | RECV_DATA, std::atoi(rest));
        } else if (cmd == "raw") {
            unsigned long flags = 0, present = 0;
            long len = 0, actual = 0;
            std::sscanf(rest, "%lx %ld %lu %ld", &flags, &len, &present, &actual);
            SdsMessageHeader h = f.Header(static_cast<uint32_t>(flags));
            h.dataLength = static_cast<int32_t>(len);
            h.dataPresent = static_cast<uint32_t>(present);
            ok = f.Write(h, std::vector<char>(actual > 0 ? actual : 0, 'r'));
        } else if (cmd == "timed") {
            int count = 0, size = 16, gapUs = 0;
            std::sscanf(rest, "%d %d %d", &count, &size, &gapUs);
            LARGE_INTEGER freq, next;
            QueryPerformanceFrequency(&freq);
            QueryPerformanceCounter(&next);
            if (size < 8)
                size = 8;
            std::vector<char> data(size, 't');
            for (int i = 0; i < count && ok; ++i) {
                SdsMessageHeader h = f.Header(SEND_DATA);
                h.dataLength = size;
                h.dataPresent = 1;
                LARGE_INTEGER now;
                // Paced runs measure latency without a queue in front of the reader.
                do
                    QueryPerformanceCounter(&now);
                while (gapUs > 0 && now.QuadPart < next.QuadPart);
                next.QuadPart = now.QuadPart + freq.QuadPart * gapUs / 1000000;
                std::memcpy(data.data(), &now.QuadPart, 8);
                std::vector<char> bytes(reinterpret_cast<const char*>(&h),
                                        reinterpret_cast<const char*>(&h) + sizeof h);
                bytes.insert(bytes.end(), data.begin(), data.end());
                DWORD put = 0;
                ok = WriteFile(f.pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &put,
                               nullptr) != 0;
            }
            std::printf("timed %d %s\n", count, ok ? "ok" : "failed");
        } else if (cmd == "end") {
            ok = f.Write(f.Header(APP_END), {});
        } else if (cmd == "http") {
            const int count = std::atoi(rest);
            const std::string request =
                "GET /orders/list HTTP/1.1\r\nHost: app.example.test\r\n\r\n";
            const std::string response = "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n<html>";
            for (int i = 0; i < count && ok; ++i) {
                for (int k = 0; k < 2 && ok; ++k) {
                    const std::string& text = k == 0 ? request : response;
                    SdsMessageHeader h =
                        f.Header(k == 0 ? SEND_BYTE | SEND_DATA : RECV_BYTE | RECV_DATA);
                    h.dataLength = static_cast<int32_t>(text.size());
                    h.dataPresent = 1;
                    h.remoteAddr = f.addr;
                    h.remotePort = f.port;
                    std::vector<char> bytes(reinterpret_cast<const char*>(&h),
                                            reinterpret_cast<const char*>(&h) + sizeof h);
                    bytes.insert(bytes.end(), text.begin(), text.end());
                    DWORD put = 0;
                    ok = WriteFile(f.pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &put,
                                   nullptr) != 0;
                }
            }
            std::printf("http %d %s\n", count, ok ? "ok" : "failed");
        } else if (cmd == "sleep") {
            Sleep(static_cast<DWORD>(std::strtoul(rest, nullptr, 10)));
        } else if (cmd == "eop") {
            ok = f.Write(f.Header(EOP), {});
        } else if (cmd == "wait") {
            HANDLE e = OpenEventA(SYNCHRONIZE, FALSE, rest);
            ok = e && WaitForSingleObject(e, 30000) == WAIT_OBJECT_0;
            if (e)
                CloseHandle(e);
            std::printf("waited %s %s\n", rest, ok ? "ok" : "failed");
        } else if (!cmd.empty()) {
            std::printf("unknown command %s\n", word);
            ok = false;
        }
        if (!ok)
            ++failures;
        std::fflush(stdout);
    }
    std::fclose(script);
    CloseHandle(f.pipe);
    return failures ? 1 : 0;
}
