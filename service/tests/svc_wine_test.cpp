// QorSvc.exe under Wine's service manager: the console commands and what -Install
// registers, and the run time with a Collector stand-in and with the real Collector.
//
// Where Wine differs from Windows (the one place):
// - Wine's service manager ends its services when the last ordinary Wine process ends:
//   this test program stays alive while a service runs, which keeps the service up.
// - Services and their children run as the Unix user, never as the local system account:
//   the real Collector would send no notices, so its test runs a build of it whose account
//   check answers "system" (qoragent_as_system.exe).
// - Wine keeps no access list for a service: the access list test reads the list that
//   -Install sets, not what the service manager enforces.
#include "nt_service.h"
#include "process_launch.h"
#include "scratch_folder.h"
#include "service_handle.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// build\win32\service\ -> build\win32\bin\...
std::string Built(const char* name) {
    return test_folders::ProgramFolder() + "..\\bin\\" + name;
}

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Polls `done` every 100 ms for at most `ms`.
bool WaitUntil(const std::function<bool()>& done, DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        if (done())
            return true;
        if (GetTickCount() - start >= ms)
            return done();
        Sleep(100);
    }
}

struct Output {
    DWORD code = 999;
    std::string text;
};

// Runs QorSvc.exe of `folder` with `args` and collects its standard output.
Output RunSvc(const std::string& folder, const std::string& args) {
    Output out;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &sa, 0))
        return out;
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = write;
    si.hStdError = write;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::string cmd = "\"" + folder + "QorSvc.exe\" " + args;
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back('\0');
    PROCESS_INFORMATION pi{};
    BOOL ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                             folder.c_str(), &si, &pi);
    CloseHandle(write);
    if (ok) {
        char buffer[512];
        DWORD n = 0;
        while (ReadFile(read, buffer, sizeof buffer, &n, nullptr) && n)
            out.text.append(buffer, n);
        WaitForSingleObject(pi.hProcess, 60000);
        GetExitCodeProcess(pi.hProcess, &out.code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(read);
    // Standard output is in text mode: the C runtime writes each line break as CR LF.
    std::string text;
    for (size_t i = 0; i < out.text.size(); ++i)
        if (!(out.text[i] == '\r' && i + 1 < out.text.size() && out.text[i + 1] == '\n'))
            text += out.text[i];
    out.text = text;
    return out;
}

DWORD ServiceState() {
    qfw::ServiceHandle scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    qfw::ServiceHandle svc(scm ? OpenServiceA(scm.get(), "QorSvc", SERVICE_QUERY_STATUS) : nullptr);
    SERVICE_STATUS status{};
    if (!svc || !QueryServiceStatus(svc.get(), &status))
        return 0;
    return status.dwCurrentState;
}

struct StandinStart {
    DWORD pid;
    std::string cmd, dir;
};

// The "start" lines of a stand-in log: "<pid> start cmd=[...] dir=[...]".
std::vector<StandinStart> Starts(const std::string& log) {
    std::vector<StandinStart> starts;
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);) {
        size_t c = l.find(" start cmd=["), d = l.rfind("] dir=[");
        if (c == std::string::npos || d == std::string::npos)
            continue;
        starts.push_back({static_cast<DWORD>(std::stoul(l)), l.substr(c + 12, d - c - 12),
                          l.substr(d + 7, l.size() - d - 8)});
    }
    return starts;
}

bool HasLine(const std::string& log, DWORD pid, const std::string& text) {
    return log.find(std::to_string(pid) + " " + text + "\n") != std::string::npos;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct FindCtx {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindProc(HWND h, LPARAM lp) {
    auto* c = reinterpret_cast<FindCtx*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    char title[64] = {};
    GetWindowTextA(h, title, sizeof title);
    if ((c->pid && pid != c->pid) || strcmp(title, "Tarnex Collector") != 0)
        return TRUE;
    c->found = h;
    return FALSE;
}

// The "Tarnex Collector" window of `pid` (any process when 0).
HWND CollectorWindow(DWORD pid) {
    FindCtx c{pid, nullptr};
    EnumWindows(FindProc, reinterpret_cast<LPARAM>(&c));
    return c.found;
}

void EndProcess(DWORD pid) {
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
        TerminateProcess(h, 9);
        WaitForSingleObject(h, 10000);
        CloseHandle(h);
    }
}

struct Svc : ::testing::Test {
    std::unique_ptr<test_folders::ScratchFolder> scratch;
    std::string root, bin;

    void SetUp() override {
        // A blank in the path: the registration must quote it.
        scratch = std::make_unique<test_folders::ScratchFolder>("qorsvc test ");
        root = scratch->path() + "\\";
        bin = root + "bin\\";
        CreateDirectoryA(bin.c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(Built("QorSvc.exe").c_str(), (bin + "QorSvc.exe").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA((test_folders::ProgramFolder() + "collector_standin.exe").c_str(),
                              (bin + "qoragent.exe").c_str(), FALSE));
        Remove();
    }
    void TearDown() override {
        Remove();
        for (const std::string& log : {StandinLog(), ReadAll(root + "foreign\\standin.log")})
            for (const StandinStart& s : Starts(log))
                EndProcess(s.pid);
        scratch.reset();
    }
    // No QorSvc left from an earlier run.
    void Remove() {
        if (ServiceState() != 0 && ServiceState() != SERVICE_STOPPED) {
            RunSvc(bin, "-stop");
            EXPECT_TRUE(WaitUntil([] { return ServiceState() == SERVICE_STOPPED; }, 30000));
        }
        if (ServiceState() != 0)
            RunSvc(bin, "-Uninstall");
    }
    std::string SvcLog() { return ReadAll(bin + "QorSvc.log"); }
    std::string StandinLog() { return ReadAll(bin + "standin.log"); }
    bool WaitForSvcLog(const std::string& text, DWORD ms, size_t count = 1) {
        return WaitUntil([&] { return Count(SvcLog(), text) >= count; }, ms);
    }
    // -stop, then the service process's last line: nothing can be launched after it.
    void StopService() {
        Output o = RunSvc(bin, "-stop");
        EXPECT_EQ(o.text, "QorSvc stopped");
        EXPECT_EQ(o.code, 0u);
        EXPECT_TRUE(WaitUntil([] { return ServiceState() == SERVICE_STOPPED; }, 30000));
        EXPECT_TRUE(WaitForSvcLog("QorSvc ended \n", 30000)) << SvcLog();
    }
};

TEST_F(Svc, CommandsAndRegistration) {
    const std::string program = bin + "QorSvc.exe";
    const struct {
        const char* args;
        const char* text;
        DWORD code;
    } before[] = {
        {"-Check", "Not installed.\n", 1},
        {"-stop", "The service is not installed.\n", 1},
        {"-Start a", "The service is not installed.\n", 1},
        {"-Uninstall", "The service is not installed.\n", 1},
        {"-Demand", "Not installed.\n", 1},
        {"-INSTALL", "QorSvc installed", 0},
        {"-Install", "The service is already installed.\n", 1},
    };
    for (const auto& c : before) {
        Output o = RunSvc(bin, c.args);
        EXPECT_EQ(o.text, c.text) << c.args;
        EXPECT_EQ(o.code, c.code) << c.args;
    }

    {
        // Closed before -Uninstall: an open handle would keep the service until it closes.
        qfw::ServiceHandle scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
        qfw::ServiceHandle svc(OpenServiceA(scm.get(), "QorSvc", SERVICE_QUERY_CONFIG));
        ASSERT_TRUE(svc);
        alignas(8) unsigned char buffer[4096];
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer);
        DWORD needed = 0;
        ASSERT_TRUE(QueryServiceConfigA(svc.get(), config, sizeof buffer, &needed));
        EXPECT_EQ(std::string(config->lpBinaryPathName), "\"" + program + "\"");
        EXPECT_STREQ(config->lpDisplayName, "Zelmor Tarnex Collector Svc");
        EXPECT_EQ(config->dwServiceType, 0x110u);
        EXPECT_EQ(config->dwStartType, 3u);
        EXPECT_EQ(config->dwErrorControl, 1u);
        EXPECT_STREQ(config->lpServiceStartName, "LocalSystem");
    }

    const char* key = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\QorSvc";
    char file[MAX_PATH] = {};
    DWORD type = 0, size = sizeof file;
    ASSERT_EQ(RegGetValueA(HKEY_LOCAL_MACHINE, key, "EventMessageFile", RRF_RT_REG_EXPAND_SZ |
                               RRF_NOEXPAND, &type, file, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(std::string(file), program);
    DWORD types = 0;
    size = sizeof types;
    ASSERT_EQ(RegGetValueA(HKEY_LOCAL_MACHINE, key, "TypesSupported", RRF_RT_REG_DWORD, nullptr,
                           &types, &size), ERROR_SUCCESS);
    EXPECT_EQ(types, 7u);

    const std::string installed = "Installed.\nName = Zelmor Tarnex Collector Svc\nPath = \"" +
                                  program + "\"\nType = SERVICE_WIN32_OWN_PROCESS\n" +
                                  "Type = SERVICE_INTERACTIVE_PROCESS\n";
    const struct {
        const char* args;
        std::string text;
    } after[] = {
        {"-Check", installed + "Start= SERVICE_DEMAND_START\nSERVICE_STOPPED\n"},
        {"-auto", "QorSvc set to Auto start."},
        {"-check", installed + "Start= SERVICE_AUTO_START\nSERVICE_STOPPED\n"},
        {"-Demand", "QorSvc set to Demand start."},
        {"-CHECK", installed + "Start= SERVICE_DEMAND_START\nSERVICE_STOPPED\n"},
        {"-stop", "SvcStop: Cannot StopService. rc=1062"},
        {"-Start a b c d e f", "Too many parameters: at most 5.\n"},
        {"-Uninstall", "Uninstalled.\n"},
        {"-Uninstall", "The service is not installed.\n"},
    };
    for (const auto& c : after) {
        Output o = RunSvc(bin, c.args);
        EXPECT_EQ(o.text, c.text) << c.args;
        EXPECT_EQ(o.code, c.text.find("Cannot") == std::string::npos &&
                                  c.text.find("not installed") == std::string::npos &&
                                  c.text.find("Too many") == std::string::npos
                              ? 0u
                              : 1u)
            << c.args;
    }
    EXPECT_EQ(ServiceState(), 0u) << "deleted";
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k), ERROR_SUCCESS)
        << "the event-log source stays";
    if (k)
        RegCloseKey(k);

    Output help = RunSvc(bin, "-?");
    EXPECT_EQ(help.code, 0u);
    EXPECT_NE(help.text.find("QorSvc (version 106)"), std::string::npos) << help.text;
    EXPECT_NE(help.text.find("\n      -Stop: Stop the service.\n"), std::string::npos) << help.text;
    EXPECT_EQ(RunSvc(bin, "-HELP").text, help.text);
}

// The access list -Install sets: user control codes and stop for the local system account
// and Administrators, queries only for interactive, service and authenticated users.
TEST(SvcAccessList, UserControlsForSystemAndAdministratorsOnly) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(kServiceAccessSddl,
                                                                     SDDL_REVISION_1, &sd, nullptr));
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted));
    ASSERT_TRUE(present);
    ASSERT_NE(dacl, nullptr) << "a null list would let everyone in";
    const struct {
        WELL_KNOWN_SID_TYPE who;
        bool user_control, stop;
    } want[] = {
        {WinLocalSystemSid, true, true},          {WinBuiltinAdministratorsSid, true, true},
        {WinInteractiveSid, false, false},        {WinServiceSid, false, false},
        {WinAuthenticatedUserSid, false, false},
    };
    ASSERT_EQ(dacl->AceCount, sizeof want / sizeof want[0]);
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        ASSERT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE) << i;
        BYTE sid[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof sid;
        ASSERT_TRUE(CreateWellKnownSid(want[i].who, nullptr, sid, &size));
        EXPECT_TRUE(EqualSid(&ace->SidStart, sid)) << i;
        EXPECT_EQ((ace->Mask & SERVICE_USER_DEFINED_CONTROL) != 0, want[i].user_control) << i;
        EXPECT_EQ((ace->Mask & SERVICE_STOP) != 0, want[i].stop) << i;
        EXPECT_NE(ace->Mask & SERVICE_QUERY_STATUS, 0u) << i;
    }
    LocalFree(sd);
}

// -Start a b c: the stand-in starts with its quoted path and "a b" in the service's folder;
// killed, it is started again; restarting itself, it is adopted; at -stop it is closed
// with (51, 51) and nothing starts again. Another program's "Tarnex Collector" window,
// which answers the broadcast as a Collector would, is neither adopted nor closed.
TEST_F(Svc, StartsWatchesRelaunchesAdoptsAndStopsTheCollector) {
    const std::string foreign = root + "foreign\\";
    CreateDirectoryA(foreign.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((test_folders::ProgramFolder() + "collector_standin.exe").c_str(),
                          (foreign + "qoragent.exe").c_str(), FALSE));
    const test_process::Proc foreign_proc =
        test_process::Launch("\"" + foreign + "qoragent.exe\" foreign", foreign);
    ASSERT_NE(foreign_proc.process, nullptr);
    CloseHandle(foreign_proc.process);
    const DWORD foreign_pid = foreign_proc.pid;
    ASSERT_TRUE(WaitUntil([&] { return CollectorWindow(foreign_pid) != nullptr; }, 20000));

    ASSERT_EQ(RunSvc(bin, "-Install").code, 0u);
    Output started = RunSvc(bin, "-Start a b c");
    EXPECT_EQ(started.text, "QorSvc started.\n");
    EXPECT_EQ(started.code, 0u);
    ASSERT_TRUE(WaitUntil([&] { return Starts(StandinLog()).size() == 1; }, 30000)) << SvcLog();
    StandinStart first = Starts(StandinLog())[0];
    EXPECT_EQ(first.cmd, "\"" + bin + "qoragent.exe\" a b");
    EXPECT_EQ(first.dir + "\\", bin);
    EXPECT_NE(RunSvc(bin, "-Check").text.find("SERVICE_RUNNING\n"), std::string::npos);

    // Watched once it has told its start and its window is known.
    ASSERT_TRUE(WaitForSvcLog("Collector hwnd saved", 30000)) << SvcLog();
    EXPECT_TRUE(HasLine(StandinLog(), first.pid, "notice 129 sent")) << StandinLog();
    EXPECT_TRUE(HasLine(StandinLog(), first.pid, "svc"));
    EXPECT_NE(SvcLog().find("Reply from window"), std::string::npos)
        << "the foreign window answered the broadcast too\n" << SvcLog();

    EndProcess(first.pid);
    ASSERT_TRUE(WaitUntil([&] { return Starts(StandinLog()).size() == 2; }, 10000))
        << "not started again within 10 s\n" << SvcLog();
    StandinStart second = Starts(StandinLog())[1];
    EXPECT_EQ(second.cmd, first.cmd);
    EXPECT_NE(SvcLog().find("Not adopting process " + std::to_string(foreign_pid)),
              std::string::npos)
        << SvcLog();
    ASSERT_TRUE(WaitForSvcLog("Collector hwnd saved", 30000, 2)) << SvcLog();

    // It restarts itself: the new process is adopted, not joined by a third one.
    HWND h = CollectorWindow(second.pid);
    ASSERT_NE(h, nullptr);
    PostMessageA(h, RegisterWindowMessageA("QorStandinRecycle"), 0, 0);
    ASSERT_TRUE(WaitForSvcLog("Adopted the restarted Collector", 40000)) << SvcLog();
    ASSERT_EQ(Starts(StandinLog()).size(), 3u) << StandinLog();
    StandinStart third = Starts(StandinLog())[2];
    EXPECT_NE(SvcLog().find("Adopted the restarted Collector, process " +
                            std::to_string(third.pid)), std::string::npos);

    StopService();
    ASSERT_TRUE(WaitUntil([&] { return HasLine(StandinLog(), third.pid, "close 51 51"); }, 10000))
        << StandinLog() << SvcLog();
    EXPECT_NE(SvcLog().find("Closing the Collector 1"), std::string::npos) << SvcLog();
    // The service process has ended: whatever it was going to launch or post is done.
    EXPECT_EQ(Starts(StandinLog()).size(), 3u) << StandinLog();
    EXPECT_EQ(SvcLog().find("Start #3"), std::string::npos) << SvcLog();
    HWND other = CollectorWindow(foreign_pid);
    ASSERT_NE(other, nullptr);
    PostMessageA(other, RegisterWindowMessageA("QorStandinFlush"), 0, 0);
    const std::string foreign_log = foreign + "standin.log";
    ASSERT_TRUE(WaitUntil([&] { return HasLine(ReadAll(foreign_log), foreign_pid, "flushed"); },
                          10000));
    EXPECT_EQ(ReadAll(foreign_log).find(" close "), std::string::npos) << ReadAll(foreign_log);

    // The next start keeps this run's log as QorSvc1.log.
    const std::string previous = SvcLog();
    ASSERT_EQ(RunSvc(bin, "-Start").code, 0u);
    ASSERT_TRUE(WaitForSvcLog("Monitoring...", 30000)) << SvcLog();
    EXPECT_EQ(ReadAll(bin + "QorSvc1.log"), previous);
    std::string now = SvcLog();
    EXPECT_NE(now.find(" QorSvc version 106 starting \n"), std::string::npos) << now;
    EXPECT_LT(now.find(" QorSvc version 106 starting \n"), now.find("Monitoring...")) << now;
    EXPECT_EQ(now.find("Adopted"), std::string::npos) << now;
    ASSERT_TRUE(WaitUntil([&] { return Starts(StandinLog()).size() == 4; }, 10000));
    EXPECT_EQ(Starts(StandinLog())[3].cmd, "\"" + bin + "qoragent.exe\"") << "no parameters";
    StopService();
}

// A Collector that sends no notices (on Windows: one not running as the local system
// account; under Wine: every one) is not watched, yet the stop still closes it. Codes that
// are not the Collector's are logged as unknown.
TEST_F(Svc, ClosesACollectorThatSentNoNotices) {
    ASSERT_EQ(RunSvc(bin, "-Install").code, 0u);
    ASSERT_EQ(RunSvc(bin, "-Start foreign").code, 0u);
    ASSERT_TRUE(WaitUntil([&] { return Starts(StandinLog()).size() == 1; }, 30000)) << SvcLog();
    const DWORD pid = Starts(StandinLog())[0].pid;
    ASSERT_TRUE(WaitUntil([&] { return CollectorWindow(pid) != nullptr; }, 10000));
    {
        qfw::ServiceHandle scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
        qfw::ServiceHandle svc(
            OpenServiceA(scm.get(), "QorSvc", SERVICE_USER_DEFINED_CONTROL));
        SERVICE_STATUS status{};
        ASSERT_TRUE(ControlService(svc.get(), 131, &status));
    }
    ASSERT_TRUE(WaitForSvcLog("pService->OnUserControl(dwOpcode) error.dwOpcode=131", 10000))
        << SvcLog();
    EXPECT_NE(SvcLog().find("Unknow User cntrl code received: x83"), std::string::npos);
    StopService();
    EXPECT_TRUE(WaitUntil([&] { return HasLine(StandinLog(), pid, "close 51 51"); }, 10000))
        << StandinLog() << SvcLog();
    const std::string log = SvcLog();
    EXPECT_NE(log.find("Closing the Collector 1"), std::string::npos) << log;
    EXPECT_EQ(log.find("Broadcasting"), std::string::npos) << "never watched\n" << log;
    EXPECT_EQ(Starts(StandinLog()).size(), 1u);
}

// A Collector that ends soon after each start is started again at once the first time,
// then after 5 s, then after 10 s.
TEST_F(Svc, BacksOffACollectorThatKeepsDying) {
    ASSERT_EQ(RunSvc(bin, "-Install").code, 0u);
    ASSERT_EQ(RunSvc(bin, "-Start die").code, 0u);
    ASSERT_TRUE(WaitForSvcLog("next start in 10 s", 90000)) << SvcLog();
    std::string log = SvcLog();
    size_t five = log.find("next start in 5 s"), ten = log.find("next start in 10 s");
    ASSERT_NE(five, std::string::npos) << log;
    EXPECT_LT(five, ten);
    EXPECT_LT(log.find("Start #2"), five) << "the first quick end restarts at once\n" << log;
    EXPECT_LT(five, log.find("Start #3")) << log;
    EXPECT_LT(log.find("Start #3"), ten) << log;
    EXPECT_EQ(log.find("Start #4"), std::string::npos) << log;
    StopService();
    EXPECT_EQ(SvcLog().find("Start #4"), std::string::npos) << "stopped during the delay";
}

// The real Collector, as the service would run it on Windows: 129 at its start and 130
// at its close reach the service's handler, and after the grace passes it is started again.
TEST_F(Svc, RealCollectorNotices) {
    ASSERT_TRUE(CopyFileA(Built("qoragent_as_system.exe").c_str(), (bin + "qoragent.exe").c_str(),
                          FALSE));
    ASSERT_TRUE(CopyFileA(Built("QorHook.dll").c_str(), (bin + "QorHook.dll").c_str(), FALSE));
    const std::string agent_log = root + "log\\QorAgent.log";
    ASSERT_EQ(RunSvc(bin, "-Install").code, 0u);
    ASSERT_EQ(RunSvc(bin, "-Start").code, 0u);
    ASSERT_TRUE(WaitForSvcLog("Collector 'starting' notification received.", 60000)) << SvcLog();
    EXPECT_NE(SvcLog().find("pService->OnUserControl(dwOpcode) right.dwOpcode=129"),
              std::string::npos);
    EXPECT_TRUE(WaitUntil([&] {
        return ReadAll(agent_log).find("Service notified with: x81") != std::string::npos;
    }, 10000)) << ReadAll(agent_log);
    ASSERT_TRUE(WaitForSvcLog("Collector hwnd saved", 30000)) << SvcLog();

    HWND h = CollectorWindow(0);
    ASSERT_NE(h, nullptr);
    PostMessageA(h, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitForSvcLog("Collector 'stopping' notification received.", 30000)) << SvcLog();
    EXPECT_TRUE(WaitUntil([&] {
        return ReadAll(agent_log).find("Service notified with: x82") != std::string::npos;
    }, 10000)) << ReadAll(agent_log);
    ASSERT_TRUE(WaitForSvcLog("Start #2", 40000)) << SvcLog();
    std::string log = SvcLog();
    size_t stopping = log.find("'stopping' notification"),
           grace2 = log.find("collectorstate=2 in monitor()"),
           grace3 = log.find("collectorstate=3 in monitor()"),
           detected = log.find("Collector stop detected."), again = log.find("Start #2");
    EXPECT_LT(stopping, grace2) << log;
    EXPECT_LT(grace2, grace3) << log;
    EXPECT_LT(grace3, detected) << log;
    EXPECT_LT(detected, again) << log;

    ASSERT_TRUE(WaitForSvcLog("Collector 'starting' notification received.", 60000, 2)) << SvcLog();
    StopService();
    EXPECT_NE(SvcLog().find("Closing the Collector 1"), std::string::npos) << SvcLog();
    EXPECT_TRUE(WaitUntil([&] {
        return Count(ReadAll(agent_log), "Tarnex Collector has terminated...") == 2;
    }, 30000)) << ReadAll(agent_log);
}

} // namespace
