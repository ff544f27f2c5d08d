// Programs that report their own transactions through the real ZytApi.dll, timed by the
// real QorAgent.exe: the history records of its day file and the calls that reached the
// ARM library stand-in loaded inside it.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include "agent_process_fixture.h"
#include "child_process.h"
#include "line_io.h"

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace agent_process;

// The caller's exports by ordinal.
enum Api { kComplete = 1, kStart = 2, kStop = 3, kUpdate = 4 };

constexpr char kOrdersModule[] = "* A program that reports its own transactions.\n"
                                 "MODULE = ORDERS.EXE\n"
                                 "APP_NAME = Orders\n"
                                 "APP_ID = 90\n"
                                 "LANGUAGE = EN\n"
                                 "TIMEOUT = 120000\n"
                                 "START = 0x0111\n"
                                 "END = 0x0121\n";

struct ApiRoad : Agent {
    std::string armCalls;
    qor::apitest::Child caller;

    void SetUp() override {
        Agent::SetUp();
        if (HasFatalFailure())
            return;
        // The ARM client loads QorArm4.dll beside the Collector, which loads the library.
        const std::string arm = Folder() + "..\\..\\armbin\\";
        for (const char* dll : {"QorArm4.dll", "Libarm4.dll"})
            ASSERT_TRUE(CopyFileA((arm + dll).c_str(), (bin + dll).c_str(), FALSE)) << arm + dll;
        armCalls = root + "arm_calls.txt";
        DeleteFileA(armCalls.c_str());
        SetEnvironmentVariableA("QOR_LIBARM4_RECORD", armCalls.c_str());
    }
    void TearDown() override {
        caller.Quit();
        Agent::TearDown();
        SetEnvironmentVariableA("QOR_LIBARM4_RECORD", nullptr);
    }

    int Call(Api api, int pid, int tid, const std::string& trans, const std::string& exe) {
        caller.Send("call " + std::to_string(int(api)) + " " + std::to_string(pid) + " " +
                    std::to_string(tid) + " " + qor::apitest::Hex(trans) + " " +
                    qor::apitest::Hex(exe));
        const std::string r = caller.NextWith("R ");
        return r.empty() ? -1 : std::stoi(r.substr(2));
    }

    std::vector<std::string> ArmLines() {
        std::vector<std::string> out;
        std::ifstream f(armCalls, std::ios::binary);
        for (std::string line; std::getline(f, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            out.push_back(line);
        }
        return out;
    }
};

// "tran=X status=S response=N" of a reported transaction, or "" for any other call.
std::string ReportOf(const std::string& call) {
    const std::string head = "report_transaction ";
    if (call.rfind(head, 0) != 0)
        return "";
    return call.substr(head.size(), call.find(" stop=") - head.size());
}

TEST_F(ApiRoad, ProgramsTransactionsReachTheDayFileAndTheArmLibrary) {
    PackModule(bin, "ORDERS", kOrdersModule);
    SetStoredMode(3);
    Proc p = StartAgent();
    HWND main = WaitForWindow(p, nullptr, "Tarnex Collector");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog("QorMsgQueue TID="));
    ASSERT_TRUE(WaitForLog("Collector event Name=QOREVENT Opened!"));
    ASSERT_TRUE(caller.Start("..\\..\\api\\zyt_api_caller.exe"));
    ASSERT_EQ(caller.Next(), "READY");

    // One step: the call, then a pause once the Collector has it, so that the next
    // step's time is measured from this one.
    struct Step {
        Api api;
        int pid, tid;
        const char* trans;
        const char* exe;
        DWORD pauseMs;
    };
    const Step steps[] = {
        // No module: keyed by the process alone, measured all the same, never reported.
        {kStart, 5001, 7, "Lookup", "nomod.exe", 300},
        {kComplete, 5001, 7, "Lookup", "nomod.exe", 0},
        // Two starts with a module: the first is stopped and reported, then the second
        // completes with its split and a later stop changes nothing.
        {kStart, 5002, 7, "Pay", "orders.exe", 300},
        {kUpdate, 5002, 7, "Pay", "orders.exe", 0},
        {kStart, 5002, 7, "Ship", "orders.exe", 300},
        {kComplete, 5002, 7, "Ship", "orders.exe", 0},
        {kStop, 5002, 7, "Ship", "orders.exe", 0},
        // A stop after an update: reported with the update's times.
        {kStart, 5003, 7, "Quit", "orders.exe", 300},
        {kUpdate, 5003, 7, "Quit", "orders.exe", 0},
        {kStop, 5003, 7, "Quit", "orders.exe", 0},
        // No module, a second thread's start stops the process's transaction.
        {kStart, 5004, 7, "One", "nomod.exe", 300},
        {kUpdate, 5004, 7, "One", "nomod.exe", 0},
        {kStart, 5004, 8, "Two", "nomod.exe", 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.trans) + " " + std::to_string(int(s.api)));
        ASSERT_EQ(Call(s.api, s.pid, s.tid, s.trans, s.exe), 0);
        ASSERT_TRUE(WaitForMailboxFree());
        if (s.pauseMs)
            Sleep(s.pauseMs); // the user's time between the steps
    }
    Close(p, main); // behind the last step's notification

    // History: one record per finished transaction; "Two" was still active at the close.
    struct Want {
        const char* key;
        const char* trans;
        const char* exe;
        const char* appName;
    };
    const Want wants[] = {
        {"1389-007", "Lookup", " ", " "},
        {"138a-007", "Pay", "ORDERS.EXE", "Orders"},
        {"138a-007", "Ship", "ORDERS.EXE", "Orders"},
        {"138b-007", "Quit", "ORDERS.EXE", "Orders"},
        {"138c-007", "One", " ", " "},
    };
    std::map<std::string, long long> responseOf; // by transaction name
    std::vector<std::vector<std::string>> records;
    for (const std::string& r : DayFileRecords(root + "Log\\")) {
        std::vector<std::string> f = RecordFields(r);
        if (f.size() > 26 && f[2] == "90")
            records.push_back(f);
    }
    ASSERT_EQ(records.size(), std::size(wants)) << Log();
    for (const Want& w : wants) {
        SCOPED_TRACE(w.trans);
        const std::vector<std::string>* found = nullptr;
        for (const auto& f : records)
            if (f[10] == w.trans)
                found = &f;
        ASSERT_NE(found, nullptr);
        const std::vector<std::string>& f = *found;
        EXPECT_EQ(f[3], w.exe);
        EXPECT_EQ(f[4], w.key);
        EXPECT_EQ(f[5], "09"); // completed
        EXPECT_EQ(f[9], "N/A");
        EXPECT_EQ(f[20], w.appName);
        // Measured: the response time is the download time; with the response-time split
        // on and no socket data it is all application time.
        const long long response = Millis(f[6]);
        EXPECT_GT(response, 0);
        EXPECT_EQ(Millis(f[19]), response);
        EXPECT_EQ(Millis(f[24]), 0); // client
        EXPECT_EQ(Millis(f[25]), 0); // network
        EXPECT_EQ(Millis(f[26]), response);
        responseOf[w.trans] = response;
    }

    // ARM: the three transactions with a module, in order, each with its three parts.
    std::vector<std::string> reports;
    for (const std::string& call : ArmLines()) {
        EXPECT_EQ(call.rfind("VIOLATION", 0), std::string::npos) << call;
        const std::string r = ReportOf(call);
        if (!r.empty())
            reports.push_back(r);
    }
    std::vector<std::string> want;
    for (const char* t : {"Pay", "Ship", "Quit"}) {
        const std::string ns = std::to_string(responseOf[t] * 1000000);
        want.push_back("tran=Orders status=0 response=" + ns);
        want.push_back("tran=Client Time status=0 response=0");
        want.push_back("tran=Network Time status=0 response=0");
        want.push_back("tran=Application Time status=0 response=" + ns);
    }
    EXPECT_EQ(reports, want);

    // The split's warning of a zero part, for the transaction without a module too.
    const std::string log = Log();
    EXPECT_NE(log.find("OnPellamComplete() PID=5001 TID=7 ClientTime=0 NetworkTime=0.000"),
              std::string::npos)
        << log;
}

} // namespace
