// QorAgent.exe with the real socket data service: the session at start-up and the terminal
// option that follows it, a monitored program's road from the hook's START through its
// socket records to the day file, the echo probes through the ICMP stand-in, and a
// reload that ends PipeThread and starts a new one.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include "agent_process_fixture.h"
#include "agent_settings.h"
#include "sds_protocol.h"
#include "sds_test_support.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace agent_process;

// build\win32\Collector\engine\ -> build\win32\sds\bin\ and build\win32\standins\.
std::string SdsBin() {
    return Folder() + "..\\..\\sds\\bin\\";
}
std::string StandinFolder() {
    return Folder() + "..\\..\\standins\\";
}

// One module file: a program timed by its HTTP traffic, one timed by its socket events
// with the response times, and one for the terminal option.
const char kModules[] = "MODULE = WEBAPP.EXE\r\n"
                        "APP_NAME = WebApp\r\n"
                        "APP_ID = 90\r\n"
                        "USE_PID_ONLY = YES\r\n"
                        "USE_CUSTOM_METHOD = 20000, 60000\r\n"
                        "SDS_UPDATE = 0x8006, 0, 0, BOTH\r\n"
                        "MODULE = CLASSIC.EXE\r\n"
                        "APP_NAME = Classic\r\n"
                        "APP_ID = 90\r\n"
                        "USE_PID_ONLY = YES\r\n"
                        "SDS_UPDATE = 0x8005, 0, 0, BOTH\r\n"
                        "MODULE = TNAPP.EXE\r\n"
                        "REGISTER_TN3270_OPTION = YES\r\n";
constexpr int kWebApp = 0;
constexpr int kClassic = 1;
constexpr int kAppType = 90;
// How long a check that a record arrived only once looks for a second copy.
constexpr DWORD kSecondCopyWindowMs = 2000;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

void SetManagerPath(const std::string& value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, sds::kMgrRegistryKey, 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, sds::kMgrRegistryValue, 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

// The system's ICMP library replaced by the stand-in for the Collector, which loads it from
// the system folder only; the original comes back afterwards (also after an aborted run).
class IcmpStandinInSystem {
public:
    IcmpStandinInSystem() {
        char sys[MAX_PATH] = {};
        GetSystemDirectoryA(sys, sizeof sys);
        target_ = std::string(sys) + "\\icmp.dll";
        saved_ = std::string(sys) + "\\icmp.dll.qor_saved";
        Restore();
        ok_ = CopyFileA(target_.c_str(), saved_.c_str(), TRUE) &&
              CopyFileA((StandinFolder() + "ICMP.dll").c_str(), target_.c_str(), FALSE);
    }
    ~IcmpStandinInSystem() { Restore(); }
    bool ok() const { return ok_; }

private:
    void Restore() {
        if (GetFileAttributesA(saved_.c_str()) == INVALID_FILE_ATTRIBUTES)
            return;
        CopyFileA(saved_.c_str(), target_.c_str(), FALSE);
        DeleteFileA(saved_.c_str());
    }
    std::string target_, saved_;
    bool ok_ = false;
};

struct SdsRoad : Agent {
    sdstest::Child manager;
    std::string dov_log, icmp_answers, icmp_record;

    void SetUp() override {
        Agent::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(
            CopyFileA((SdsBin() + "lx2API.dll").c_str(), (bin + "LX2API.dll").c_str(), FALSE))
            << SdsBin();
        ASSERT_TRUE(CopyFileA((StandinFolder() + "Dov3270.exe").c_str(),
                              (bin + "Dov3270.exe").c_str(), FALSE));
        dov_log = bin + "Dov3270.log";
        DeleteFileA(dov_log.c_str());
        PackModule(bin, "ROAD", kModules);
        WriteSettings(1, 600);
        // Echoes through the stand-in, steered from here.
        icmp_answers = root + "icmp_answers.txt";
        icmp_record = root + "icmp_record.txt";
        DeleteFileA(icmp_record.c_str());
        Answer("none");
        SetEnvironmentVariableA("QOR_ICMP_STANDIN_ANSWERS", icmp_answers.c_str());
        SetEnvironmentVariableA("QOR_ICMP_STANDIN_RECORD", icmp_record.c_str());
        SetManagerPath(SdsBin() + "lx2mgr.exe");
        SetStoredMode(3); // hidden: no window in the way
    }
    void TearDown() override {
        Agent::TearDown();
        manager.End(FindWindowA(sds::kMgrWindowClass, sds::kMgrWindowTitle));
        sdstest::EndRunningManager();
        // Its settings and modules must not reach a later test that gets this folder.
        RemoveTree(root);
        SetEnvironmentVariableA("QOR_ICMP_STANDIN_ANSWERS", nullptr);
        SetEnvironmentVariableA("QOR_ICMP_STANDIN_RECORD", nullptr);
    }

    // A fresh manager: the last one's instance mutex must be gone first, and the window
    // found must be the new one's.
    // The settings file the Collector reads at start and on new settings, with the
    // handlers' and the socket-data client's trace lines (levels 2 and 3).
    void WriteSettings(int32_t responseTime, int32_t pingSize) {
        qor::AgentSettings s;
        s.ReadConfigFile((bin + "none.Set").c_str());
        s.Record().word[qor::sw::AGENT_TRACE_LEVEL] = 3;
        s.Record().word[qor::sw::AGENT_AREA_MASK] = 0xFF;
        s.Record().word[qor::sw::ENABLE_RESPONSE_TIME] = responseTime;
        s.Record().word[qor::sw::PING_SIZE] = pingSize;
        ASSERT_TRUE(s.WriteConfigFile((bin + "QorAgent.Set").c_str()));
    }
    void StartManager() {
        sdstest::EndRunningManager();
        ASSERT_TRUE(sdstest::WaitUntil(
            [] {
                HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, sds::kMgrInstanceMutexName);
                if (h)
                    CloseHandle(h);
                return h == nullptr;
            },
            10000));
        ASSERT_TRUE(manager.Start("\"" + SdsBin() + "lx2mgr.exe\""));
        ASSERT_TRUE(sdstest::WaitUntil(
            [this] {
                HWND w = FindWindowA(sds::kMgrWindowClass, sds::kMgrWindowTitle);
                DWORD pid = 0;
                if (w)
                    GetWindowThreadProcessId(w, &pid);
                return w && pid == manager.Pid();
            },
            20000));
    }
    void Answer(const std::string& text) { std::ofstream(icmp_answers, std::ios::binary) << text; }

    // Runs the provider stand-in (playing the monitored program's socket layer) to its end.
    void Standin(const std::vector<std::string>& script) {
        static int n = 0;
        const std::string base = root + "standin_" + std::to_string(++n);
        {
            std::ofstream s(base + ".txt");
            for (const std::string& line : script)
                s << line << "\n";
        }
        sdstest::Child c;
        ASSERT_TRUE(
            c.Start("\"" + SdsBin() + "lsp_standin.exe\" \"" + base + ".txt\"", base + ".out"));
        EXPECT_EQ(c.WaitExit(60000), 0) << sdstest::ReadText(base + ".out");
    }
    // The hook of process `pid` writes `codes` into the channel.
    void Hook(uint32_t pid, int entry, const char* codes) {
        Proc w = Launch("\"" + WriterHelper() + "\" QORAGENT.DAT QOREVENT QORMUTEX as " +
                            std::to_string(pid) + " " + std::to_string(entry) + " " +
                            std::to_string(kAppType) + " " + codes,
                        "");
        ASSERT_NE(w.process, nullptr);
        procs.push_back(w);
        ASSERT_TRUE(w.Ended(30000));
        EXPECT_EQ(w.ExitCode(), 0u);
    }
    // Bounded wait until the log holds `what` at least `times` times.
    bool WaitForCount(const std::string& what, size_t times, DWORD boundMs = 20000) {
        for (const DWORD start = GetTickCount();; Sleep(50)) {
            if (Count(Log(), what) >= times)
                return true;
            if (GetTickCount() - start >= boundMs)
                return false;
        }
    }
    HWND StartCollector(Proc* p) {
        *p = StartAgent();
        HWND main = WaitForWindow(*p, nullptr, "Tarnex Collector");
        EXPECT_TRUE(WaitForLog("QorMsgQueue TID="));
        return main;
    }
    std::string History(uint32_t pid) {
        char key[32];
        std::snprintf(key, sizeof key, "^%3.3x-", unsigned(pid));
        std::string found;
        for (const std::string& r : DayFileRecords(root + "Log\\"))
            if (r.find(key) != std::string::npos)
                found = r;
        return found;
    }
};

std::string Text(const std::string& path) {
    return sdstest::ReadText(path);
}

TEST_F(SdsRoad, TheSessionOpensAtStartAndTheTerminalOptionFollowsIt) {
    struct Case {
        const char* what;
        bool library, manager;
        std::vector<const char*> lines;
        bool option;
    };
    const Case cases[] = {
        {"library and manager",
         true,
         true,
         {"SDS connected on pipe 0x", "PipeThread TID=",
          "The SDS Pipe Thread has started "
          "successfully.",
          "Executing: Dov3270.exe Dov3270.exe /E TNAPP.EXE"},
         true},
        {"no library",
         false,
         true,
         {"SDS is not installed. Cannot load the LX2API",
          "SDS Did not connect, SDS Pipe not "
          "started!",
          "Tn3270 not started, SDS not installed"},
         false},
        {"no manager to be found or started",
         true,
         false,
         {"SDSOpenSession() error, rc = 2...", "SDS Did not connect, SDS Pipe not started!",
          "Tn3270 not started, SDS not installed"},
         false},
    };
    for (const Case& c : cases) {
        DeleteFileA(log_path.c_str());
        DeleteFileA(dov_log.c_str());
        if (!c.library) {
            ASSERT_TRUE(DeleteFileA((bin + "LX2API.dll").c_str()));
        }
        if (c.manager)
            StartManager();
        else
            SetManagerPath(root + "no_such_lx2mgr.exe");
        Proc p;
        HWND main = StartCollector(&p);
        ASSERT_NE(main, nullptr) << c.what;
        std::string log = Log();
        for (const char* line : c.lines)
            EXPECT_NE(log.find(line), std::string::npos) << c.what << ": " << line << "\n" << log;
        EXPECT_EQ(log.find("The SDS Pipe Thread has started") != std::string::npos, c.option)
            << c.what;
        if (c.option) {
            ASSERT_TRUE(sdstest::WaitUntil([&] { return !Text(dov_log).empty(); }, 20000));
            EXPECT_NE(Text(dov_log).find("/E TNAPP.EXE "), std::string::npos) << Text(dov_log);
            // Both modules asked for the notify message and for the pipe.
            sdstest::AreaView area;
            ASSERT_TRUE(area.ok());
            EXPECT_EQ(area.CountNamed("WEBAPP.EXE"), 2);
            EXPECT_EQ(area.CountNamed("CLASSIC.EXE"), 2);
            EXPECT_EQ(area.CountNamed("TNAPP.EXE"), 0);
        }
        Close(p, main);
        log = Log();
        if (c.option) {
            size_t ended = log.find("The SDS Pipe Thread has been terminated.");
            size_t closed = log.find("SDS Close Session OK");
            EXPECT_NE(log.find("SDS Disconnect OK"), std::string::npos) << log;
            EXPECT_NE(ended, std::string::npos) << log;
            EXPECT_LT(ended, closed);
            EXPECT_NE(log.find("Terminating Dov3270.exe..."), std::string::npos) << log;
            EXPECT_TRUE(sdstest::WaitUntil(
                [&] { return Text(dov_log).find("closed") != std::string::npos; }, 20000));
            // The last Collector takes the manager down with it.
            EXPECT_NE(log.find("SDS Manager shutdown"), std::string::npos) << log;
            EXPECT_GE(manager.WaitExit(20000), 0);
        } else {
            EXPECT_TRUE(Text(dov_log).empty()) << c.what;
        }
        manager.End(FindWindowA(sds::kMgrWindowClass, sds::kMgrWindowTitle));
        SetManagerPath(SdsBin() + "lx2mgr.exe");
        if (!c.library) {
            ASSERT_TRUE(
                CopyFileA((SdsBin() + "lx2API.dll").c_str(), (bin + "LX2API.dll").c_str(), FALSE));
        }
    }
}

TEST_F(SdsRoad, AMonitoredProgramsRecordsReachTheDayFile) {
    IcmpStandinInSystem icmp;
    ASSERT_TRUE(icmp.ok());
    StartManager();
    Proc p;
    HWND main = StartCollector(&p);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog("The SDS Pipe Thread has started successfully.")) << Log();

    // A program timed by its HTTP traffic: the hook's START leaves a pending start; the
    // connect record starts the transaction, the request names it, the responses time it.
    const uint32_t web = 50001;
    const std::string webKey = "Pid=" + std::to_string(web) + " ";
    Hook(web, kWebApp, "8");
    ASSERT_TRUE(WaitForCount("OnCustomActivate() " + webKey, 1)) << Log();
    const std::string pidLine = "pid " + std::to_string(web);
    Standin({pidLine, "path C:\\apps\\WEBAPP.EXE", "server 10.1.2.3 80", "sleep 600",
             "connect 10.1.2.3 80",
             "sendtext GET /orders HTTP/1.1\\r\\nHost: shop.test\\r\\n\\r\\n", "sleep 700",
             "recvtext HTTP/1.1 200 OK\\r\\nContent-Length: 5000\\r\\n\\r\\n<html>", "sleep 700",
             "recvtext <body>the rest of the page</body></html>"});
    const std::string received = "SDS RECV_DATA pid=" + std::to_string(web) + " ";
    ASSERT_TRUE(WaitForCount(received, 2)) << Log();
    // The hook's END, behind the last receive in the channel.
    Hook(web, kWebApp, "10");
    ASSERT_TRUE(WaitForCount("Status=Complete Pid=" + std::to_string(web) + " ", 1)) << Log();

    // Programs timed by their socket events: network time from the records and the echo
    // round trips of their server (first probe 64 bytes, second PING_SIZE 600 bytes).
    struct Echo {
        const char* what;
        uint32_t pid;
        const char* server;
        const char* answers;
        const char* probed; // the log line that ends the probe series
        std::vector<const char*> echoes;
        const char* network; // s: 64 and 600 bytes use RTT1, 332 bytes lies between
    };
    const Echo echoes[] = {
        {"answers, RTT1 below RTT2",
         50002,
         "10.1.2.4",
         "64=40 600=120",
         "Ping needed pid=50002 ",
         {"echo 10.1.2.4 64 2000", "echo 10.1.2.4 600 2000"},
         "0.080"}, // 20 + 40 + 20
        {"RTT1 above RTT2 keeps RTT1 for both",
         50003,
         "10.1.2.5",
         "64=150 600=50",
         "RTT1>RTT2 RTT1=150 RTT2=50 for 10.1.2.5 RTT1 retained",
         {"echo 10.1.2.5 64 2000", "echo 10.1.2.5 600 2000"},
         "0.225"}, // 75 + 75 + 75
        {"no answer keeps the old values (none)",
         50004,
         "10.1.2.6",
         "none",
         "No response from 10.1.2.6 for 64 bytes using old values.",
         {"echo 10.1.2.6 64 2000", "echo 10.1.2.6 64 2000", "echo 10.1.2.6 64 2000"},
         "0.003"}, // 1 + 1 + 1
    };
    for (const Echo& e : echoes) {
        Answer(e.answers);
        const std::string pidText = "pid " + std::to_string(e.pid);
        const std::string server = std::string("server ") + e.server + " 80";
        // A send before the transaction: the server is new, so its probe series runs.
        Standin({pidText, "path C:\\apps\\CLASSIC.EXE", server, "send 64"});
        ASSERT_TRUE(WaitForCount(e.probed, 1)) << e.what << "\n" << Log();
        Hook(e.pid, kClassic, "8");
        ASSERT_TRUE(WaitForCount("OnCustomActivateNormal() PID=" + std::to_string(e.pid) + " ", 1))
            << e.what << "\n"
            << Log();
        // Pauses between the records: the response time leaves room for client and network
        // time, so the split keeps both as measured.
        Standin({pidText, "path C:\\apps\\CLASSIC.EXE", server, "sleep 400", "send 64", "sleep 300",
                 "send 332", "sleep 300", "recv 600"});
        ASSERT_TRUE(WaitForCount("Ping use last pid=" + std::to_string(e.pid), 3)) << e.what << "\n"
                                                                                   << Log();
        Hook(e.pid, kClassic, "10");
        ASSERT_TRUE(WaitForCount("Status=Complete Pid=" + std::to_string(e.pid) + " ", 1))
            << e.what << "\n"
            << Log();
    }
    Close(p, main);

    const std::vector<std::string> web_record = RecordFields(History(web));
    ASSERT_GT(web_record.size(), 26u) << Log();
    EXPECT_EQ(web_record[5], "09");
    EXPECT_EQ(web_record[20], "WebApp");
    EXPECT_NE(History(web).find("http://shop.test/orders"), std::string::npos) << History(web);
    // Connect: the START up to the connect record (600 ms in the program); download: from
    // the request over both responses (1.4 s; from the first response only it would be
    // 0.7 s). The pauses are the program's; the Collector sees each record a little later,
    // by up to a quarter second on a loaded machine, so only part of each counts for sure.
    EXPECT_GE(std::stod(web_record[18]), 0.35) << History(web);
    EXPECT_GE(std::stod(web_record[19]), 1.0) << History(web);
    EXPECT_EQ(web_record[25], "0.000") << History(web);

    const std::string probes = Text(icmp_record);
    for (const Echo& e : echoes) {
        const std::string record = History(e.pid);
        const std::vector<std::string> f = RecordFields(record);
        ASSERT_GT(f.size(), 26u) << e.what << "\n" << Log();
        EXPECT_EQ(f[5], "09") << e.what;
        EXPECT_EQ(f[20], "Classic") << e.what;
        EXPECT_EQ(f[23], "02") << e.what << "\n" << record; // split: socket data seen
        EXPECT_EQ(f[25], e.network) << e.what << "\n" << record;
        // Client time: the start up to the first send (400 ms in the program); the server
        // time is the rest of the response time.
        EXPECT_GE(std::stod(f[24]), 0.35) << e.what << "\n" << record;
        EXPECT_GT(std::stod(f[26]), 0.3) << e.what << "\n" << record;
        // Bytes: 64 + 332 sent, 600 received, as kilobytes.
        EXPECT_EQ(f[22], "1.00") << e.what << "\n" << record;
        size_t echoes_to_server = Count(probes, std::string("echo ") + e.server + " ");
        EXPECT_EQ(echoes_to_server, e.echoes.size()) << e.what << "\n" << probes;
        for (const char* line : e.echoes)
            EXPECT_NE(probes.find(line), std::string::npos) << e.what << ": " << line;
    }
}

TEST_F(SdsRoad, AReloadEndsThePipeThreadAndTheNextSessionReads) {
    StartManager();
    Proc p;
    HWND main = StartCollector(&p);
    ASSERT_NE(main, nullptr);
    const char* started = "The SDS Pipe Thread has started successfully.";
    const char* ended = "The SDS Pipe Thread has been terminated.";
    ASSERT_TRUE(WaitForCount(started, 1)) << Log();
    ASSERT_TRUE(sdstest::WaitUntil([&] { return !Text(dov_log).empty(); }, 20000));
    for (int reload = 1; reload <= 2; ++reload) {
        // The thread waits in its read; the reload request comes as a tool sends it.
        PostMessageA(main, 1152, 0, 0);
        ASSERT_TRUE(WaitForCount(started, 1 + reload)) << reload << "\n" << Log();
        const std::string log = Log();
        EXPECT_EQ(Count(log, ended), size_t(reload)) << log;
        EXPECT_EQ(Count(log, "SDS Disconnect OK"), size_t(reload));
        EXPECT_EQ(Count(log, "SDS Close Session OK"), size_t(reload));
        // The old thread ended before the new session was opened.
        size_t last_end = log.rfind(ended);
        size_t last_start = log.rfind(started);
        EXPECT_LT(last_end, last_start);
        // The new session's registrations replace the old ones.
        sdstest::AreaView area;
        ASSERT_TRUE(area.ok());
        EXPECT_EQ(area.CountNamed("WEBAPP.EXE"), 2) << reload;
        // And its pipe delivers: a connect record of the program arrives once.
        const uint32_t pid = 50100 + reload;
        Standin({"pid " + std::to_string(pid), "path C:\\apps\\WEBAPP.EXE", "connect 10.1.2.3 80"});
        const std::string connect = "SDS DEST_NODE PID=" + std::to_string(pid) + " ";
        ASSERT_TRUE(WaitForCount(connect, 1)) << Log();
        // A second copy (an old session still reading) would be delivered beside the first.
        EXPECT_FALSE(WaitForCount(connect, 2, kSecondCopyWindowMs)) << Log();
        EXPECT_EQ(Count(Log(), connect), 1u);
    }
    // The option was started once, at creation; the reloads found it running.
    EXPECT_EQ(Count(Text(dov_log), "Dov3270.exe"), 1u) << Text(dov_log);
    EXPECT_EQ(Count(Log(), "Executing: Dov3270.exe"), 1u);
    Close(p, main);
    EXPECT_EQ(Count(Log(), ended), 3u);
    EXPECT_GE(manager.WaitExit(20000), 0);
}

TEST_F(SdsRoad, NewSettingsReachTheNextSession) {
    IcmpStandinInSystem icmp;
    ASSERT_TRUE(icmp.ok());
    Answer("64=30 600=60 1000=90");
    StartManager();
    Proc p;
    HWND main = StartCollector(&p);
    ASSERT_NE(main, nullptr);
    const char* started = "The SDS Pipe Thread has started successfully.";
    ASSERT_TRUE(WaitForCount(started, 1)) << Log();
    struct Case {
        const char* what;
        int32_t responseTime, pingSize;
        const char* server;
        const char* line; // what the send of the program shows
        std::vector<const char*> echoes;
    };
    const Case cases[] = {
        {"response times off: a send does not count, no echo",
         0,
         1000,
         "10.1.3.1",
         "[OnSDSSend] Segment Flag = 0",
         {}},
        {"response times on with a new probe size",
         1,
         1000,
         "10.1.3.2",
         "RTT1=30 RTT2=90",
         {"echo 10.1.3.2 64 2000", "echo 10.1.3.2 1000 2000"}},
    };
    size_t reloads = 1;
    for (const Case& c : cases) {
        WriteSettings(c.responseTime, c.pingSize);
        // New settings: the settings are read again and the modules reloaded.
        PostMessageA(main, 1151, 0, 0);
        ASSERT_TRUE(WaitForCount(started, ++reloads)) << c.what << "\n" << Log();
        const size_t before = Count(Log(), c.line);
        Standin({"pid 50200", "path C:\\apps\\CLASSIC.EXE",
                 std::string("server ") + c.server + " 80", "send 64"});
        ASSERT_TRUE(WaitForCount(c.line, before + 1)) << c.what << "\n" << Log();
        const std::string probes = Text(icmp_record);
        EXPECT_EQ(Count(probes, std::string("echo ") + c.server + " "), c.echoes.size())
            << c.what << "\n"
            << probes;
        for (const char* line : c.echoes)
            EXPECT_NE(probes.find(line), std::string::npos) << c.what << ": " << line;
    }
    Close(p, main);
}

} // namespace

// The real terminal option beside the Collector: a captured TN3270E session replayed by
// the provider stand-in (as the emulator TNAPP.EXE) becomes the Collector's history, an
// idle Collector's option reports nothing, and closing the Collector ends the option.
struct TerminalRoad : SdsRoad {
    void SetUp() override {
        SdsRoad::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(CopyFileA((Folder() + "..\\TN3270\\bin\\Dov3270.exe").c_str(),
                              (bin + "Dov3270.exe").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA((Folder() + "..\\..\\api\\ZytApi.dll").c_str(),
                              (bin + "ZytApi.dll").c_str(), FALSE));
        std::ofstream(bin + "tn3270.rul", std::ios::binary)
            << "APPLID: FIND(1, 2, \"TESTHOST\") RETURN(\"TESTHOST\");\n"
               "TRANID: &SYSKEY = &SYSENTER AND SEARCH(0, 0, \"LOGON\") RETURN(\"SIGNON\") "
               "ONINPUT;\n"
               "TRANID: &SYSKEY = &SYSENTER RETURN(\"ENTER\") ONINPUT;\n"
               "TRANID: &SYSKEY = &SYSPF3 RETURN(\"PF3\") ONINPUT;\n"
               "TRANID: &SYSKEY = &SYSCLEAR RETURN(\"CLEAR\") ONINPUT;\n";
        // The option's IO trace shows which records it has seen.
        qor::AgentSettings st;
        st.ReadConfigFile((bin + "QorAgent.Set").c_str());
        st.Record().word[qor::sw::TN3270_TRACE_IO] = 1;
        ASSERT_TRUE(st.WriteConfigFile((bin + "QorAgent.Set").c_str()));
        trace = bin + "dov3270.trc";
        DeleteFileA(trace.c_str());
    }
    std::string trace;
    // The capture as the emulator's socket records, gapMs apart: each host answer comes
    // gapMs after the input, and the option is done with each record before the next.
    void Replay(uint32_t pid, int gapMs) {
        std::vector<std::string> script = {"pid " + std::to_string(pid), "path C:\\apps\\TNAPP.EXE",
                                           "connect 10.9.8.7 23", "server 10.9.8.7 23"};
        std::ifstream in(SdsBin() + "testhost_tn3270e.cap");
        EXPECT_TRUE(in.good());
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            const std::string hex = line.substr(line.rfind(' ') + 1);
            script.push_back("sleep " + std::to_string(gapMs));
            script.push_back((line[0] == 'C' ? "sendhex " : "recvhex ") + hex);
        }
        script.push_back("close 10.9.8.7 23");
        Standin(script);
    }
    std::vector<std::vector<std::string>> TerminalRecords(uint32_t pid) {
        char key[32];
        std::snprintf(key, sizeof key, "%3.3x-", unsigned(pid));
        std::vector<std::vector<std::string>> out;
        for (const std::string& r : DayFileRecords(root + "Log\\")) {
            std::vector<std::string> f = RecordFields(r);
            if (f.size() > 26 && f[2] == "90" && f[4].rfind(key, 0) == 0)
                out.push_back(f);
        }
        return out;
    }
};

TEST_F(TerminalRoad, AReplayedSessionBecomesHistoryAndAnIdleOptionReportsNothing) {
    StartManager();
    Proc p;
    HWND main = StartCollector(&p);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog("Executing: Dov3270.exe")) << Log();
    ASSERT_TRUE(WaitForLog("The Tn3270 Communication Pipe has been connected...")) << Log();
    ASSERT_TRUE(sdstest::WaitForText(dov_log, "SDSConnect success, waiting for data...", 30000))
        << Text(dov_log);

    const uint32_t pid = 0x2345;
    constexpr int kGapMs = 400;
    Replay(pid, kGapMs);
    // The option has seen the close, the Collector each of the four answers.
    ASSERT_TRUE(sdstest::WaitUntil([&] { return Count(Text(trace), "CLOSE Port 23") == 1; }, 20000))
        << Text(trace);
    ASSERT_TRUE(WaitForCount("OnPellamComplete() PID=" + std::to_string(pid) + " ", 4))
        << Log() << "\n--- option trace:\n" << Text(trace);

    // Idle (message 1148): the option hears it and makes no timing calls.
    PostMessageA(main, 1148, 0, 0);
    ASSERT_TRUE(sdstest::WaitForText(dov_log, "Read ZYT-PIPE cmd: TN3270_IDLE", 20000))
        << Log() << Text(dov_log);
    const uint32_t idlePid = 0x2346;
    Replay(idlePid, 50);
    ASSERT_TRUE(sdstest::WaitUntil([&] { return Count(Text(trace), "CLOSE Port 23") == 2; }, 20000))
        << Text(trace);
    // The option has seen the whole session; a record would follow within this window.
    Sleep(3000);

    EXPECT_EQ(Count(Log(), "PID=" + std::to_string(idlePid) + " "), 0u);

    Close(p, main);
    EXPECT_TRUE(sdstest::WaitUntil([] { return !FindWindowA("DOV3270", nullptr); }, 20000))
        << "closing the Collector ends the option";
    EXPECT_NE(Log().find("Terminating Dov3270.exe..."), std::string::npos);

    // The day file: one completed record per input, named by the rules, timed by the gap.
    EXPECT_TRUE(TerminalRecords(idlePid).empty());
    const std::vector<std::vector<std::string>> records = TerminalRecords(pid);
    const char* names[] = {"SIGNON", "ENTER", "PF3", "CLEAR"};
    ASSERT_EQ(records.size(), std::size(names)) << Log();
    for (size_t i = 0; i < records.size(); ++i) {
        const std::vector<std::string>& f = records[i];
        EXPECT_EQ(f[10], std::string("TESTHOST - ") + names[i]) << i;
        EXPECT_EQ(f[5], "09") << i; // completed
        // The option calls at the records' times (its trace shows gaps within 20 ms of
        // kGapMs); the Collector times the calls as its window takes them, late by up to
        // the time it spends on each under its trace.
        const long long response = Millis(f[6]);
        EXPECT_GE(response, kGapMs / 2) << names[i];
        EXPECT_LT(response, kGapMs + 1000) << names[i];
    }
}
