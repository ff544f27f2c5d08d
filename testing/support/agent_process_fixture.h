// Helpers for tests that run QorAgent.exe as its own process: launching, finding its
// windows, reading its log, packing modules with the module tool and decoding day files.
#pragma once

// Before gtest.h, which brings windows.h.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "collector_profile.h"
#include "manager_standin.h"
#include "process_launch.h"
#include "scrambled_file.h"
#include "shared_memory.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <cmath>
#include <string>
#include <vector>

namespace agent_process {

inline std::string Folder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p = path;
    return p.substr(0, p.rfind('\\') + 1);
}

// build\win32\Collector\engine\ -> build\win32\bin\QorAgent.exe
inline std::string BuiltAgent() {
    return Folder() + "..\\..\\bin\\QorAgent.exe";
}
inline std::string Tcpack() {
    return Folder() + "..\\behaviour\\tcpack.exe";
}
inline std::string WriterHelper() {
    return Folder() + "notify_writer_helper.exe";
}
inline std::string DebugHookStandIn() {
    return Folder() + "..\\..\\testing\\standins\\debughook\\Debughook.dll";
}

inline void SetStoredMode(DWORD mode) {
    collector_profile::SetProfileInt("Running Mode", "Mode", mode);
}

using test_process::Launch;
using test_process::Proc;

struct FindCtx {
    DWORD pid;
    const char* cls;
    const char* title;
    HWND found;
};

inline BOOL CALLBACK FindProc(HWND h, LPARAM lp) {
    auto* c = reinterpret_cast<FindCtx*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid != c->pid)
        return TRUE;
    char cls[64] = {}, title[128] = {};
    GetClassNameA(h, cls, sizeof cls);
    GetWindowTextA(h, title, sizeof title);
    if ((c->cls && strcmp(cls, c->cls) != 0) || (c->title && strcmp(title, c->title) != 0))
        return TRUE;
    c->found = h;
    return FALSE;
}

inline HWND FindWindowOf(DWORD pid, const char* cls, const char* title) {
    FindCtx c{pid, cls, title, nullptr};
    EnumWindows(FindProc, reinterpret_cast<LPARAM>(&c));
    return c.found;
}

// Polls (bounded) until the process shows the window or ends.
inline HWND WaitForWindow(const Proc& p, const char* cls, const char* title) {
    for (int i = 0; i < 300; ++i) {
        if (HWND h = FindWindowOf(p.pid, cls, title))
            return h;
        if (p.Ended(100))
            return nullptr;
    }
    return nullptr;
}

inline BOOL CALLBACK StaticText(HWND h, LPARAM lp) {
    char cls[32] = {}, text[512] = {};
    GetClassNameA(h, cls, sizeof cls);
    GetWindowTextA(h, text, sizeof text);
    if (_stricmp(cls, "Static") == 0 && text[0])
        *reinterpret_cast<std::string*>(lp) += text;
    return TRUE;
}

// Deletes folder (ending in '\\') with everything in it; a missing folder is no error.
inline void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA e;
    HANDLE f = FindFirstFileA((folder + "*").c_str(), &e);
    if (f != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = e.cFileName;
            if (name == "." || name == "..")
                continue;
            if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(folder + name + "\\");
            else
                DeleteFileA((folder + name).c_str());
        } while (FindNextFileA(f, &e));
        FindClose(f);
    }
    RemoveDirectoryA(folder.c_str());
}

// Bounded wait until the Collector's mailbox is free again. Its reader frees the mailbox
// only once the notification was posted to the Collector's window thread, which handles
// posted messages in order: what the test posts to the Collector's window after this (the
// close) is handled after every notification that the writers which returned wrote.
inline bool WaitForMailboxFree(DWORD boundMs = 10000) {
    HANDLE map = OpenFileMappingA(FILE_MAP_READ, FALSE, qor::kSharedMemoryName);
    if (!map)
        return false;
    const auto* view =
        static_cast<const qor::SharedMemory*>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0));
    bool free = false;
    for (const DWORD start = GetTickCount(); view; Sleep(10)) {
        free = *static_cast<const volatile uint32_t*>(&view->NotificationCode) == qor::QOR_NONE;
        if (free || GetTickCount() - start > boundMs)
            break;
    }
    if (view)
        UnmapViewOfFile(view);
    CloseHandle(map);
    return free;
}

struct Agent : ::testing::Test {
    std::string root, bin, log_path;
    std::vector<Proc> procs;
    // The manager client of every Collector the test starts, and a listen port of their
    // own: a test Collector neither binds the host's real ports nor signs on to whatever
    // listens on them.
    manager_test::ManagerStandIn manager;
    int manager_port = manager.port();
    int listen_port = manager_test::UnusedPort();

    void SetUp() override {
        char tmp[MAX_PATH] = {};
        GetTempPathA(sizeof tmp, tmp);
        static int n = 0;
        root = std::string(tmp) + "qoragent_test_" + std::to_string(GetCurrentProcessId()) + "_" +
               std::to_string(++n) + "\\";
        bin = root + "bin\\";
        // Process ids come round again after a session restart: start from an empty
        // folder, not from an earlier run's modules, settings and day files.
        RemoveTree(root);
        CreateDirectoryA(root.c_str(), nullptr);
        CreateDirectoryA(bin.c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(BuiltAgent().c_str(), (bin + "QorAgent.exe").c_str(), FALSE))
            << BuiltAgent();
        // The hook library the Collector loads from its own folder.
        ASSERT_TRUE(CopyFileA((Folder() + "..\\..\\bin\\QorHook.dll").c_str(),
                              (bin + "QorHook.dll").c_str(), FALSE));
        log_path = root + "log\\QorAgent.log";
        // Process ids come round again: a folder of an earlier run may be here.
        DeleteFileA(log_path.c_str());
        DeleteFileA((root + "log\\QorAgent1.log").c_str());
        collector_profile::DeleteProfileSection("General");
    }
    void TearDown() override {
        for (Proc& p : procs) {
            if (!p.Ended()) {
                if (HWND h = FindWindowOf(p.pid, nullptr, "Tarnex Collector"))
                    PostMessageA(h, WM_CLOSE, 0, 0);
                if (!p.Ended(20000))
                    TerminateProcess(p.process, 1);
            }
            CloseHandle(p.process);
        }
        collector_profile::DeleteProfileSection("Running Mode");
        collector_profile::DeleteProfileSection("RemoteSettings");
    }
    std::string PortSwitches() const {
        return "-rqport" + std::to_string(listen_port) + " -ruxport" +
               std::to_string(manager_port) + " ";
    }
    Proc StartAgent(const std::string& args = "") {
        EXPECT_TRUE(manager.listening());
        Proc p = Launch("\"" + bin + "QorAgent.exe\" " + PortSwitches() + args, bin);
        EXPECT_NE(p.process, nullptr);
        procs.push_back(p);
        return p;
    }
    // Starts a Collector with the stored mode and waits (bounded) for its main window.
    HWND StartWithWindow(DWORD mode, Proc* p) {
        SetStoredMode(mode);
        *p = StartAgent();
        return WaitForWindow(*p, nullptr, "Tarnex Collector");
    }
    std::string Log() {
        std::ifstream f(log_path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Bounded wait until the log shows `text` (the start-up has got that far).
    bool WaitForLog(const char* text) {
        for (int i = 0; i < 300; ++i) {
            if (Log().find(text) != std::string::npos)
                return true;
            Sleep(50);
        }
        return false;
    }
    void Close(const Proc& p, HWND h) {
        PostMessageA(h, WM_CLOSE, 0, 0);
        EXPECT_TRUE(p.Ended(30000));
        EXPECT_EQ(p.ExitCode(), 0u);
    }
};

// Writes bin\TC\name.dat with the module tool, as the installation's modules are made.
inline void PackModule(const std::string& bin, const std::string& name, const std::string& text) {
    CreateDirectoryA((bin + "TC").c_str(), nullptr);
    std::string plain = bin + name + ".txt";
    std::ofstream(plain, std::ios::binary) << text;
    Proc p =
        Launch("\"" + Tcpack() + "\" \"" + plain + "\" \"" + bin + "TC\\" + name + ".dat\"");
    ASSERT_NE(p.process, nullptr);
    ASSERT_TRUE(p.Ended(30000));
    ASSERT_EQ(p.ExitCode(), 0u);
    CloseHandle(p.process);
}

#ifdef QOR_DEFAULT_MODULE_RELATIVE
// The shipped notepad module, read from the source tree.
inline std::string DefaultModule() {
    std::ifstream f(Folder() + QOR_DEFAULT_MODULE_RELATIVE, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}
#endif

// The records of the day files in folder, decoded.
inline std::vector<std::string> DayFileRecords(const std::string& folder) {
    std::vector<std::string> out;
    WIN32_FIND_DATAA e;
    HANDLE f = FindFirstFileA((folder + "*.LOG").c_str(), &e);
    if (f == INVALID_HANDLE_VALUE)
        return out;
    do {
        std::vector<uint8_t> body;
        if (qor::ReadScrambledFile((folder + e.cFileName).c_str(), body) !=
            qor::ScrambledKind::Scrambled)
            continue;
        std::string text(body.begin(), body.end());
        for (size_t from = 0, at; (at = text.find("\r\n", from)) != std::string::npos;
             from = at + 2)
            out.push_back(text.substr(from, at - from));
    } while (FindNextFileA(f, &e));
    FindClose(f);
    return out;
}

// The ^-separated fields of one history record.
// Milliseconds of a history time field ("0.300").
inline long long Millis(const std::string& seconds) {
    return std::llround(std::stod(seconds) * 1000.0);
}

inline std::vector<std::string> RecordFields(const std::string& record) {
    std::vector<std::string> f;
    std::stringstream s(record);
    for (std::string item; std::getline(s, item, '^');)
        f.push_back(item);
    return f;
}

} // namespace agent_process
