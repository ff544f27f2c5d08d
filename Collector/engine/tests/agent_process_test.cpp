// QorAgent.exe as its own process: single instance, the abandoned mutex, notifications
// from a writer process reaching the document's handlers, and the end of the session.
#include <gtest/gtest.h>

#include <windows.h>

#include "scrambled_file.h"
#include "shared_memory.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kProfile[] = "Software\\Norvak\\Tarnex Collector V2.0.3";

std::string Folder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p = path;
    return p.substr(0, p.rfind('\\') + 1);
}

// build\win32\Collector\engine\ -> build\win32\bin\QorAgent.exe
std::string BuiltAgent() {
    return Folder() + "..\\..\\bin\\QorAgent.exe";
}
std::string Tcpack() {
    return Folder() + "..\\behaviour\\tcpack.exe";
}
std::string WriterHelper() {
    return Folder() + "notify_writer_helper.exe";
}
std::string DebugHookStandIn() {
    return Folder() + "..\\..\\testing\\standins\\debughook\\Debughook.dll";
}

void SetStoredMode(DWORD mode) {
    std::string path = std::string(kProfile) + "\\Running Mode";
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &k, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(k, "Mode", 0, REG_DWORD, reinterpret_cast<BYTE*>(&mode), sizeof mode);
    RegCloseKey(k);
}

struct Proc {
    HANDLE process = nullptr;
    DWORD pid = 0;
    bool Ended(DWORD wait_ms = 0) const {
        return WaitForSingleObject(process, wait_ms) == WAIT_OBJECT_0;
    }
    DWORD ExitCode() const {
        DWORD c = 999;
        GetExitCodeProcess(process, &c);
        return c;
    }
};

Proc Launch(const std::string& cmd, const std::string& dir) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.empty() ? nullptr : dir.c_str(), &si, &pi))
        return {};
    CloseHandle(pi.hThread);
    return {pi.hProcess, pi.dwProcessId};
}

struct FindCtx {
    DWORD pid;
    const char* cls;
    const char* title;
    HWND found;
};

BOOL CALLBACK FindProc(HWND h, LPARAM lp) {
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

HWND FindWindowOf(DWORD pid, const char* cls, const char* title) {
    FindCtx c{pid, cls, title, nullptr};
    EnumWindows(FindProc, reinterpret_cast<LPARAM>(&c));
    return c.found;
}

// Polls (bounded) until the process shows the window or ends.
HWND WaitForWindow(const Proc& p, const char* cls, const char* title) {
    for (int i = 0; i < 300; ++i) {
        if (HWND h = FindWindowOf(p.pid, cls, title))
            return h;
        if (p.Ended(100))
            return nullptr;
    }
    return nullptr;
}

BOOL CALLBACK StaticText(HWND h, LPARAM lp) {
    char cls[32] = {}, text[512] = {};
    GetClassNameA(h, cls, sizeof cls);
    GetWindowTextA(h, text, sizeof text);
    if (_stricmp(cls, "Static") == 0 && text[0])
        *reinterpret_cast<std::string*>(lp) += text;
    return TRUE;
}

struct Agent : ::testing::Test {
    std::string root, bin, log_path;
    std::vector<Proc> procs;

    void SetUp() override {
        char tmp[MAX_PATH] = {};
        GetTempPathA(sizeof tmp, tmp);
        static int n = 0;
        root = std::string(tmp) + "qoragent_test_" + std::to_string(GetCurrentProcessId()) + "_" +
               std::to_string(++n) + "\\";
        bin = root + "bin\\";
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
        RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(kProfile) + "\\General").c_str());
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
        RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(kProfile) + "\\Running Mode").c_str());
    }
    Proc StartAgent(const std::string& args = "") {
        Proc p = Launch("\"" + bin + "QorAgent.exe\" " + args, bin);
        EXPECT_NE(p.process, nullptr);
        procs.push_back(p);
        return p;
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

TEST_F(Agent, SecondStartShowsTheBoxOnlyWhenNotHidden) {
    RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(kProfile) + "\\Running Mode").c_str());
    Proc first = StartAgent(); // no switch, nothing stored: hidden
    HWND main = WaitForWindow(first, nullptr, "Tarnex Collector");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog("QorMsgQueue TID="));
    EXPECT_FALSE(IsWindowVisible(main));
    struct Case {
        const char* args;
        bool box;
    };
    for (Case c :
         {Case{"/normal", true}, Case{"", false}, Case{"-admin", true}, Case{"/p", false}}) {
        Proc second = StartAgent(c.args);
        std::string text;
        int boxes = 0;
        HWND last = nullptr;
        for (int i = 0; i < 300 && !second.Ended(50); ++i) {
            HWND box = FindWindowOf(second.pid, "#32770", nullptr);
            if (box && box != last) {
                ++boxes;
                last = box;
                // The box may still be filling its controls.
                for (int k = 0; k < 100 && text.empty(); ++k) {
                    EnumChildWindows(box, StaticText, reinterpret_cast<LPARAM>(&text));
                    if (text.empty())
                        Sleep(20);
                }
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
        }
        bool saw_box = boxes > 0;
        EXPECT_LE(boxes, 1) << c.args;
        ASSERT_TRUE(second.Ended(30000)) << "the second Collector kept running";
        EXPECT_EQ(saw_box, c.box) << "switch " << c.args;
        if (c.box) {
            EXPECT_EQ(text, "The Tarnex Collector is already running or is not yet terminated...");
        }
        EXPECT_EQ(FindWindowOf(second.pid, nullptr, "Tarnex Collector"), nullptr);
        EXPECT_FALSE(first.Ended()) << "the first Collector must be untouched";
        EXPECT_TRUE(IsWindow(main));
    }
    Close(first, main);
}

TEST_F(Agent, AnAbandonedInstanceMutexDoesNotKeepTheNextStartOut) {
    // A process takes "Collector" and dies holding it.
    Proc holder = Launch("\"" + WriterHelper() + "\" none none Collector holdmutex", "");
    ASSERT_NE(holder.process, nullptr);
    procs.push_back(holder);
    ASSERT_TRUE(holder.Ended(30000));
    ASSERT_EQ(holder.ExitCode(), 0u);
    SetStoredMode(0);
    Proc p = StartAgent();
    HWND main = WaitForWindow(p, nullptr, "Tarnex Collector");
    ASSERT_NE(main, nullptr) << "the start was refused";
    EXPECT_FALSE(IsWindowVisible(main));
    Close(p, main);
}

TEST_F(Agent, NotificationsFromAWriterProcessReachTheDocumentsHandlers) {
    SetStoredMode(1);
    Proc p = StartAgent();
    HWND main = WaitForWindow(p, nullptr, "Tarnex Collector");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog("Collector event Name=QOREVENT Opened!"));
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_NE(GetDlgItem(main, 59393), nullptr);
    // Wait (bounded) until the mailbox thread has opened the event.
    for (int i = 0;
         i < 100 && Log().find("Collector event Name=QOREVENT Opened!") == std::string::npos; ++i)
        Sleep(100);
    Proc w = Launch(
        "\"" + WriterHelper() + "\" QORAGENT.DAT QOREVENT QORMUTEX codes 8,9,26,10,13,35", "");
    ASSERT_NE(w.process, nullptr);
    procs.push_back(w);
    ASSERT_TRUE(w.Ended(30000));
    EXPECT_EQ(w.ExitCode(), 0u);
    const std::string pid = "pid=" + std::to_string(w.pid);
    struct Case {
        const char* line;
        bool present;
    };
    // Without modules every entry is unknown: the completion says so (the only line of
    // the transaction handlers at the default trace level), the rest change nothing.
    const Case cases[] = {
        {"OnCustomComplete(WM_QOR_CUSTOM_COMPLETE) pid=", true},
        {"QorMsgQueue dropped notification code 26", true},
        {"QorMsgQueue dropped notification code 13", true},
    };
    std::string log;
    for (int i = 0; i < 100; ++i) {
        log = Log();
        if (log.find("Invalid entry, exiting") != std::string::npos)
            break;
        Sleep(100);
    }
    for (const Case& c : cases) {
        size_t at = log.find(c.line);
        EXPECT_EQ(at != std::string::npos, c.present) << c.line << "\n" << log;
    }
    const size_t complete = log.find("OnCustomComplete(WM_QOR_CUSTOM_COMPLETE) " + pid + " ");
    ASSERT_NE(complete, std::string::npos) << log;
    EXPECT_NE(log.find("Trans=trans-10-3 ", complete), std::string::npos);
    Close(p, main);
    log = Log();
    EXPECT_NE(log.find("The Tarnex Collector is terminating..."), std::string::npos);
}

TEST_F(Agent, TheDebuggingLibraryIsAskedABoundedNumberOfTimes) {
    ASSERT_TRUE(CopyFileA(DebugHookStandIn().c_str(), (bin + "Debughook.dll").c_str(), FALSE))
        << DebugHookStandIn();
    struct Case {
        const char* answer_at;
        int calls;
        const char* line;
    };
    const Case cases[] = {{"3", 3, "Debughook.dll implemented."},
                          {"1", 1, "Debughook.dll implemented."},
                          {"0", 10, "Debughook.dll SetHHGlobalHook did not answer."}};
    for (const Case& c : cases) {
        std::string record = root + "debughook_" + c.answer_at + ".txt";
        DeleteFileA(record.c_str());
        DeleteFileA(log_path.c_str());
        SetEnvironmentVariableA("QOR_DEBUGHOOK_RECORD", record.c_str());
        SetEnvironmentVariableA("QOR_DEBUGHOOK_ANSWER_AT", c.answer_at);
        Proc p = StartAgent();
        HWND main = WaitForWindow(p, nullptr, "Tarnex Collector");
        SetEnvironmentVariableA("QOR_DEBUGHOOK_RECORD", nullptr);
        SetEnvironmentVariableA("QOR_DEBUGHOOK_ANSWER_AT", nullptr);
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(WaitForLog("QorMsgQueue TID="));
        std::string log = Log();
        size_t loaded = log.find("Debughook.dll loaded");
        size_t outcome = log.find(c.line);
        EXPECT_NE(loaded, std::string::npos) << log;
        EXPECT_NE(outcome, std::string::npos) << c.answer_at << "\n" << log;
        EXPECT_LT(loaded, outcome);
        std::ifstream f(record);
        std::string line;
        int calls = 0;
        while (std::getline(f, line)) {
            ++calls;
            EXPECT_EQ(line, "SetHHGlobalHook " + std::to_string(calls) + " handle");
        }
        EXPECT_EQ(calls, c.calls) << c.answer_at;
        Close(p, main);
    }
    DeleteFileA((bin + "Debughook.dll").c_str());
}

TEST_F(Agent, EndOfTheSessionClosesTheCollectorFirst) {
    SetStoredMode(1);
    Proc p = StartAgent();
    HWND main = WaitForWindow(p, nullptr, "Tarnex Collector");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog("QorMsgQueue TID="));
    char sys[MAX_PATH] = {};
    GetSystemDirectoryA(sys, sizeof sys);
    Proc boot = Launch(std::string("\"") + sys + "\\wineboot.exe\" --end-session", "");
    ASSERT_NE(boot.process, nullptr);
    procs.push_back(boot);
    EXPECT_TRUE(boot.Ended(60000));
    EXPECT_TRUE(p.Ended(30000));
    std::string log = Log();
    size_t asked = log.find("Workstation shutdown requested.");
    size_t closing = log.find("The Tarnex Collector is terminating...");
    ASSERT_NE(asked, std::string::npos) << log;
    ASSERT_NE(closing, std::string::npos) << log;
    EXPECT_LT(asked, closing);
}

} // namespace

namespace {

// Writes bin\TC\name.dat with the module tool, as the installation's modules are made.
void PackModule(const std::string& bin, const std::string& name, const std::string& text) {
    CreateDirectoryA((bin + "TC").c_str(), nullptr);
    std::string plain = bin + name + ".txt";
    std::ofstream(plain, std::ios::binary) << text;
    Proc p =
        Launch("\"" + Tcpack() + "\" \"" + plain + "\" \"" + bin + "TC\\" + name + ".dat\"", "");
    ASSERT_NE(p.process, nullptr);
    ASSERT_TRUE(p.Ended(30000));
    ASSERT_EQ(p.ExitCode(), 0u);
    CloseHandle(p.process);
}

std::string DefaultModule() {
    std::ifstream f(Folder() + QOR_DEFAULT_MODULE_RELATIVE, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST_F(Agent, WithTheDefaultModuleItRunsActiveWithTheHooksAndClosesInOrder) {
    std::string module = DefaultModule();
    ASSERT_NE(module.find("MODULE"), std::string::npos);
    PackModule(bin, "NOTEPAD", module);
    SetStoredMode(3); // hidden: no window in the way
    Proc p = StartAgent();
    HWND main = WaitForWindow(p, nullptr, "Tarnex Collector");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog("QorMsgQueue TID="));
    std::string log = Log();
    for (const char* line : {"Setting hooks...", "Current state is Active...",
                             "SendMessageHookProc@ 0x", "GetMessageHookProc@ 0x"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // The block as the hook library sees it from another process.
    HANDLE map = OpenFileMappingA(FILE_MAP_READ, FALSE, "QORAGENT.DAT");
    ASSERT_NE(map, nullptr);
    const uint8_t* v = static_cast<const uint8_t*>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(v + 393352), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(v + 552), "NOTEPAD.EXE");
    EXPECT_NE(*reinterpret_cast<const uint32_t*>(v + 544), 0u);
    EXPECT_NE(*reinterpret_cast<const uint32_t*>(v + 548), 0u);
    UnmapViewOfFile(v);
    CloseHandle(map);
    Close(p, main);
    log = Log();
    size_t released = log.find("GetMsgHookProc Released...");
    size_t ended = log.find("Tarnex Collector has terminated...");
    ASSERT_NE(released, std::string::npos) << log;
    ASSERT_NE(ended, std::string::npos) << log;
    EXPECT_LT(released, ended);
}

TEST_F(Agent, WithoutTheHookLibraryStartUpEnds) {
    ASSERT_TRUE(DeleteFileA((bin + "QorHook.dll").c_str()));
    SetStoredMode(3);
    Proc p = StartAgent();
    EXPECT_TRUE(p.Ended(30000));
    EXPECT_NE(Log().find("QorHook.Dll is not loaded. Cannot set hooks... Terminating..."),
              std::string::npos)
        << Log();
}

} // namespace

namespace {

// The records of the day files in folder, decoded.
std::vector<std::string> DayFileRecords(const std::string& folder) {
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

TEST_F(Agent, AWritersTransactionReachesTheDayFile) {
    PackModule(bin, "NOTEPAD", DefaultModule());
    SetStoredMode(3);
    Proc p = StartAgent();
    HWND main = WaitForWindow(p, nullptr, "Tarnex Collector");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog("QorMsgQueue TID="));
    // Activation, an update 300 ms later (the response time) and the completion.
    Proc w = Launch("\"" + WriterHelper() +
                        "\" QORAGENT.DAT QOREVENT QORMUTEX transaction 0 90 300 8,9,10",
                    "");
    ASSERT_NE(w.process, nullptr);
    procs.push_back(w);
    ASSERT_TRUE(w.Ended(30000));
    EXPECT_EQ(w.ExitCode(), 0u);
    // The last code has left the mailbox (the reader posts it to the UI thread at once);
    // the close below queues behind it.
    HANDLE map = OpenFileMappingA(FILE_MAP_READ, FALSE, "QORAGENT.DAT");
    ASSERT_NE(map, nullptr);
    const auto* view =
        static_cast<const qor::SharedMemory*>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 100 && view->NotificationCode != 0; ++i)
        Sleep(50);
    EXPECT_EQ(view->NotificationCode, 0u);
    UnmapViewOfFile(view);
    CloseHandle(map);
    Sleep(200);
    Close(p, main);
    // The closing store writes the completed transaction.
    char key[32];
    snprintf(key, sizeof key, "^%3.3x-", unsigned(w.pid));
    std::vector<std::string> records = DayFileRecords(root + "Log\\");
    std::string found;
    for (const std::string& r : records)
        if (r.find(key) != std::string::npos)
            found = r;
    ASSERT_FALSE(found.empty()) << records.size() << " records\n" << Log();
    std::vector<std::string> f;
    std::stringstream s(found);
    for (std::string item; std::getline(s, item, '^');)
        f.push_back(item);
    ASSERT_GT(f.size(), 10u) << found;
    EXPECT_EQ(f[0], "NPV203");
    EXPECT_EQ(f[3], "writer.exe");
    EXPECT_EQ(f[5], "09");             // completed
    EXPECT_NE(f[6], "0.000") << found; // the response time the update measured
    EXPECT_EQ(f[20], "Notepad") << found;
}

} // namespace
