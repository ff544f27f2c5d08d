// Timing harness under Wine: what the terminal option adds to a measured response time.
// This program plays the provider (it hands a pipe to the real manager and writes the
// records), the Collector (it owns the shared block and takes each notification out of the
// mailbox) and a bare socket-data client registered for the same program. For each paced
// host record it takes the time from its write to the client's SDSGet and to the option's
// update call in the mailbox, and prints p50 and p99 of both side by side.
//
//   dov3270_latency.exe [COUNT] [GAP_US]     (beside Dov3270.exe, ZytApi.dll, LX2API, lx2mgr)
#include "process_launch.h"
#include "sds_protocol.h"
#include "shared_memory.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace sds;

namespace {

constexpr char kProgramPath[] = "C:\\WC3270\\WC3270.EXE";
constexpr uint16_t kPort = 23;

LARGE_INTEGER g_freq;
double Now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1e6 / double(g_freq.QuadPart);
}

std::string Folder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    *(std::strrchr(path, '\\') + 1) = 0;
    return path;
}

template <typename F> bool WaitFor(F done, DWORD ms) {
    for (DWORD t = 0; t < ms; t += 10) {
        if (done())
            return true;
        Sleep(10);
    }
    return done();
}

HANDLE HandOver() {
    HWND mgr = FindWindowA(kMgrWindowClass, kMgrWindowTitle);
    DWORD pid = 0;
    GetWindowThreadProcessId(mgr, &pid);
    HANDLE process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, pid);
    HANDLE readEnd = nullptr, writeEnd = nullptr, dup = nullptr;
    if (!process || !CreatePipe(&readEnd, &writeEnd, nullptr, 65535) ||
        !DuplicateHandle(GetCurrentProcess(), readEnd, process, &dup, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return nullptr;
    DWORD_PTR r = 0;
    SendMessageTimeoutA(mgr, RegisterWindowMessageA(kStartAppToSrvThreadMsgName),
                        reinterpret_cast<WPARAM>(dup), 0, SMTO_NORMAL, 10000, &r);
    CloseHandle(readEnd);
    CloseHandle(process);
    return writeEnd;
}

bool Write(HANDLE pipe, uint32_t flags, const std::vector<uint8_t>& data) {
    SdsMessageHeader h{};
    h.flags = flags;
    h.sessionKind = 1;
    h.pid = 4242;
    h.tid = 4243;
    std::strcpy(h.path, kProgramPath);
    h.remotePort = kPort;
    h.remoteAddr = 0x0100007F;
    h.dataLength = int32_t(data.size());
    h.dataPresent = data.empty() ? 0 : 1;
    h.tick = GetTickCount();
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(&h), reinterpret_cast<uint8_t*>(&h) + sizeof h);
    bytes.insert(bytes.end(), data.begin(), data.end());
    DWORD put = 0;
    return WriteFile(pipe, bytes.data(), DWORD(bytes.size()), &put, nullptr) && put == bytes.size();
}

std::vector<uint8_t> Hex(const char* text) {
    std::vector<uint8_t> out;
    for (const char* p = text; p[0] && p[1];) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(uint8_t(std::strtoul(std::string(p, 2).c_str(), nullptr, 16)));
        p += 2;
    }
    return out;
}

template <typename T> T Export(HMODULE m, const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int gapUs = argc > 2 ? std::atoi(argv[2]) : 20000;
    QueryPerformanceFrequency(&g_freq);
    const std::string dir = Folder();

    // The Collector's side of the timing interface.
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        qor::kSharedMemoryMappingSize, qor::kSharedMemoryName);
    auto* view = static_cast<qor::SharedMemory*>(
        MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, qor::kSharedMemoryViewSize));
    if (!view) {
        std::printf("no shared block\n");
        return 2;
    }
    std::memset(view, 0, qor::kSharedMemoryViewSize);
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, qor::kCollectorEventName);
    HANDLE mutex = CreateMutexA(nullptr, FALSE, qor::kNotifyMutexName);
    (void)mutex;

    HANDLE manager = test_process::Launch("\"" + dir + "lx2mgr.exe\"").process;
    if (!manager || !WaitFor([] { return FindWindowA(kMgrWindowClass, kMgrWindowTitle) != nullptr; }, 20000)) {
        std::printf("no manager\n");
        return 2;
    }
    std::FILE* rules = std::fopen((dir + "tn3270.rul").c_str(), "wb");
    std::fputs("TRANID: &SYSKEY = &SYSENTER RETURN(\"ENTER\") ONINPUT;\n", rules);
    std::fclose(rules);
    DeleteFileA((dir + "dov3270.log").c_str());
    HANDLE option = test_process::Launch("\"" + dir + "Dov3270.exe\" /E WC3270.EXE").process;

    // The bare client: the same program's host records straight from the manager.
    HMODULE lx2 = LoadLibraryA("LX2API");
    auto open = Export<int(WINAPI*)(int, int)>(lx2, "SDSOpenSession");
    auto reg = Export<int(WINAPI*)(int, const char*, uint32_t, uint32_t, HWND, uint32_t, int, int*)>(
        lx2, "SDSRegisterApplication");
    auto connect = Export<HANDLE(WINAPI*)(int)>(lx2, "SDSConnect");
    auto get = Export<int(WINAPI*)(int, HANDLE, void**, int*)>(lx2, "SDSGet");
    const int session = open(1, SDS_SESSION_SOCKET);
    reg(session, "WC3270.EXE", RECV_DATA, 0, nullptr, 0, 0, nullptr);
    HANDLE delivery = connect(session);
    if (!session || !delivery) {
        std::printf("bare client did not connect\n");
        return 2;
    }

    std::vector<double> sent(count, 0), bare(count, 0), updated(count, 0);
    std::atomic<int> current{-1};
    std::atomic<bool> stop{false};
    std::thread bareReader([&] {
        for (;;) {
            void* r = nullptr;
            int n = 0;
            if (!get(session, delivery, &r, &n))
                return;
            const int i = current;
            if (i >= 0 && bare[i] == 0)
                bare[i] = Now();
        }
    });
    std::thread mailbox([&] {
        while (!stop) {
            WaitForSingleObject(event, 20);
            volatile uint32_t* code = &view->NotificationCode;
            const uint32_t c = *code;
            if (!c)
                continue;
            const double t = Now();
            *code = 0;
            const int i = current;
            if (c == qor::QOR_PELLAM_UPDATE && i >= 0 && updated[i] == 0)
                updated[i] = t;
        }
    });

    if (!WaitFor([&] {
            std::FILE* f = std::fopen((dir + "dov3270.log").c_str(), "rb");
            if (!f)
                return false;
            char text[8192] = "";
            text[std::fread(text, 1, sizeof text - 1, f)] = 0;
            std::fclose(f);
            return std::strstr(text, "SDSConnect success") != nullptr;
        }, 30000)) {
        std::printf("the option did not connect\n");
        return 2;
    }
    HANDLE feed = HandOver();
    // A negotiated TN3270 session, then pairs of ENTER and a host write.
    Write(feed, DEST_NODE, {});
    Write(feed, SEND_DATA, Hex("ff fa 18 00 49 42 4d 2d 33 32 37 38 2d 32 ff f0 ff fb 19 ff fb 00"));
    Write(feed, RECV_DATA, Hex("ff fb 19 ff fb 00"));
    const std::vector<uint8_t> enter = Hex("7d 40 40 ff ef");
    const std::vector<uint8_t> screen = Hex("f5 c3 11 40 40 1d 60 d4 c5 d5 e4 ff ef");
    Sleep(1000);
    for (int i = 0; i < count; ++i) {
        current = -1;
        Write(feed, SEND_DATA, enter);
        Sleep(2); // the start call is out of the way
        current = i;
        sent[i] = Now();
        Write(feed, RECV_DATA, screen);
        const double until = Now() + gapUs;
        while (Now() < until && !(bare[i] && updated[i]))
            Sleep(1);
        while (Now() < until)
            ;
    }
    Sleep(500);
    stop = true;
    std::vector<double> bareUs, optionUs;
    int lost = 0;
    for (int i = 0; i < count; ++i) {
        if (!bare[i] || !updated[i]) {
            ++lost;
            continue;
        }
        bareUs.push_back(bare[i] - sent[i]);
        optionUs.push_back(updated[i] - sent[i]);
    }
    std::printf("records %d, measured %zu, missing %d\n", count, optionUs.size(), lost);
    std::printf("manager to client      p50 %8.0f us  p99 %8.0f us\n", Percentile(bareUs, 0.5),
                Percentile(bareUs, 0.99));
    std::printf("record to update call  p50 %8.0f us  p99 %8.0f us\n", Percentile(optionUs, 0.5),
                Percentile(optionUs, 0.99));
    std::printf("added by the option    p50 %8.0f us  p99 %8.0f us\n",
                Percentile(optionUs, 0.5) - Percentile(bareUs, 0.5),
                Percentile(optionUs, 0.99) - Percentile(bareUs, 0.99));
    std::fflush(stdout);
    TerminateProcess(option, 0);
    TerminateProcess(manager, 0);
    CloseHandle(feed);
    bareReader.detach();
    mailbox.join();
    ExitProcess(0);
}
