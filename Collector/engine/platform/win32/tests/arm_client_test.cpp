// The ARM client with the real adapter library over the recording ARM library stand-in.
#include "agent_data.h"
#include "arm_adapter.h"
#include "process_launch.h"
#include "store_doubles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

using namespace qor;
using namespace qor_test;

namespace {

std::string ProgramFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.find_last_of('\\'));
}

std::string TempFolder(const char* tag) {
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    std::string dir =
        std::string(tmp) + "qorarmc_" + tag + "_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

struct StandIn {
    HMODULE arm = nullptr;
    void (*Reset)() = nullptr;
    void (*Fail)(const char*, int, int32_t) = nullptr;
    int (*Count)() = nullptr;
    int (*Call)(int, char*, int) = nullptr;
    int (*Violations)() = nullptr;
    bool Bind() {
        arm = GetModuleHandleA("Libarm4.dll");
        if (!arm)
            return false;
        auto get = [&](const char* n) { return reinterpret_cast<void*>(GetProcAddress(arm, n)); };
        Reset = reinterpret_cast<decltype(Reset)>(get("Libarm4StandinReset"));
        Fail = reinterpret_cast<decltype(Fail)>(get("Libarm4StandinFail"));
        Count = reinterpret_cast<decltype(Count)>(get("Libarm4StandinCallCount"));
        Call = reinterpret_cast<decltype(Call)>(get("Libarm4StandinCall"));
        Violations = reinterpret_cast<decltype(Violations)>(get("Libarm4StandinViolations"));
        return Reset && Fail && Count && Call && Violations;
    }
    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        char buf[8192];
        for (int i = 0; i < Count(); ++i) {
            Call(i, buf, sizeof buf);
            out.push_back(buf);
        }
        return out;
    }
    int CountOf(const std::string& prefix) {
        int n = 0;
        for (const std::string& c : Calls())
            n += c.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
};

class ArmClient : public ::testing::Test {
protected:
    CArmAdapter arm;
    StandIn standIn;
    void SetUp() override {
        ClearLog();
        ASSERT_TRUE(arm.Load(ProgramFolder(), 1, 0, ProgramFolder()));
        ASSERT_TRUE(standIn.Bind());
        // Keep the stand-in loaded past the adapter's unload, so its record can be read.
        pinned = LoadLibraryA("Libarm4.dll");
        standIn.Reset();
    }
    void TearDown() override {
        if (standIn.Violations) {
            EXPECT_EQ(standIn.Violations(), 0);
        }
        arm.Unload();
        if (pinned)
            FreeLibrary(pinned);
    }
    HMODULE pinned = nullptr;
};

TRAN_DATA Data(int32_t connect, int32_t download) {
    TRAN_DATA d{};
    d.windowTitle = "T";
    d.uri = "U";
    d.logonId = "L";
    d.startTimeUTC = 1144191143;
    d.responseTime = 2500;
    d.clientTime = 100;
    d.networkTime = 100;
    d.applicationTime = 2300;
    d.connectTime = connect;
    d.downloadTime = download;
    return d;
}

TEST(ArmLoad, MissingAdapterOrEntry) {
    ClearLog();
    const std::string empty = TempFolder("empty");
    {
        CArmAdapter arm;
        EXPECT_FALSE(arm.Load(empty, 1, 0, empty));
        EXPECT_TRUE(LogHas("ARM not initialized. Cannot load QorArm4.dll"));
        arm.ReportTransaction(0, "x", Data(1, 1)); // nothing to report through
        EXPECT_FALSE(arm.Loaded());
    }
    const std::string partial = TempFolder("partial");
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\QorArm4Missing.dll").c_str(),
                          (partial + "\\QorArm4.dll").c_str(), FALSE));
    {
        CArmAdapter arm;
        EXPECT_FALSE(arm.Load(partial, 1, 0, partial));
        EXPECT_TRUE(LogHas("Error loading functions in the QorArm4.dll."));
    }
    DeleteFileA((partial + "\\QorArm4.dll").c_str());
    RemoveDirectoryA(partial.c_str());
    RemoveDirectoryA(empty.c_str());
}

TEST(ArmLoad, MissingArmLibrary) {
    // A program folder with the adapter but without the ARM library.
    const std::string dir = TempFolder("nolib");
    const std::string exe = dir + "\\arm_load_helper.exe";
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\arm_load_helper.exe").c_str(), exe.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\QorArm4.dll").c_str(),
                          (dir + "\\QorArm4.dll").c_str(), FALSE));
    auto run = [&] { return test_process::RunToExit("\"" + exe + "\"", 60000, dir); };
    EXPECT_EQ(run(), 10u);
    // With the library beside it the same program loads.
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\Libarm4.dll").c_str(),
                          (dir + "\\Libarm4.dll").c_str(), FALSE));
    EXPECT_EQ(run(), 0u);
    for (const char* n : {"arm_load_helper.exe", "QorArm4.dll", "Libarm4.dll"})
        DeleteFileA((dir + "\\" + n).c_str());
    RemoveDirectoryA(dir.c_str());
}

TEST_F(ArmClient, FirstTransactionFixesTheKind) {
    arm.ReportTransaction(3, "Web", Data(120, 340));
    EXPECT_EQ(arm.Class(3).Flags, TRAN_CLASS_INITIALISED | TRAN_CLASS_BROWSER);
    arm.ReportTransaction(3, "Web", Data(0, 0)); // custom-style, same class
    EXPECT_EQ(arm.Class(3).Flags, TRAN_CLASS_INITIALISED | TRAN_CLASS_BROWSER);
    EXPECT_EQ(standIn.CountOf("register_application"), 1);
    EXPECT_EQ(standIn.CountOf("register_transaction name=Connect Time"), 1);
    EXPECT_EQ(standIn.CountOf("register_transaction name=Client Time"), 0);
    EXPECT_EQ(standIn.CountOf("report_transaction tran=Download Time"), 2);
    arm.ReportTransaction(4, "App", Data(0, 340));
    EXPECT_EQ(arm.Class(4).Flags, TRAN_CLASS_INITIALISED | TRAN_CLASS_CUSTOM);
    // Indexes past the old table of 25 have classes; past 39 nothing is reported.
    arm.ReportTransaction(39, "Last", Data(0, 1));
    EXPECT_EQ(arm.Class(39).Flags & TRAN_CLASS_INITIALISED, TRAN_CLASS_INITIALISED);
    const int before = standIn.Count();
    arm.ReportTransaction(40, "Out", Data(0, 1));
    arm.ReportTransaction(-1, "Out", Data(0, 1));
    EXPECT_EQ(standIn.Count(), before);
}

TEST_F(ArmClient, FailedInitIsRetried) {
    standIn.Fail("register_application", 1, -33);
    arm.ReportTransaction(5, "Retry", Data(120, 340));
    EXPECT_TRUE(LogHas("Error -33 initializing ARM transaction class, reason 102"));
    EXPECT_EQ(arm.Class(5).Flags & TRAN_CLASS_INITIALISED, 0u);
    EXPECT_EQ(arm.LastResult(), -33);
    EXPECT_EQ(standIn.CountOf("report_transaction"), 0);
    arm.ReportTransaction(5, "Retry", Data(0, 0)); // this one decides the kind
    EXPECT_EQ(arm.Class(5).Flags, TRAN_CLASS_INITIALISED | TRAN_CLASS_CUSTOM);
    EXPECT_EQ(standIn.CountOf("report_transaction"), 4);
}

TEST_F(ArmClient, ReportFailuresCarryTheReason) {
    arm.ReportTransaction(6, "R", Data(0, 0));
    standIn.Fail("report_transaction", 3, -44);
    arm.ReportTransaction(6, "R", Data(0, 0));
    EXPECT_TRUE(LogHas("Error -44 reporting ARM transaction class, reason 114"));
    standIn.Fail("generate_correlator", 1, -45);
    arm.ReportTransaction(6, "R", Data(0, 0));
    EXPECT_TRUE(LogHas("Error -45 reporting ARM transaction class, reason 111"));
    arm.ReportTransaction(6, "R", Data(0, 0)); // reporting goes on
    EXPECT_EQ(arm.LastResult(), 0);
}

TEST_F(ArmClient, UnloadEndsOnlyInitialisedClasses) {
    arm.ReportTransaction(1, "A", Data(1, 1));
    arm.ReportTransaction(2, "B", Data(0, 0));
    standIn.Fail("register_application", 1, -5);
    arm.ReportTransaction(7, "C", Data(0, 0)); // stays uninitialised
    standIn.Fail("destroy_application", 2, -6);
    arm.Unload();
    EXPECT_FALSE(arm.Loaded());
    EXPECT_TRUE(LogHas("Error -6 closing ARM transaction class, reason 119"));
    EXPECT_EQ(standIn.CountOf("stop_application"), 2);
    EXPECT_EQ(standIn.CountOf("destroy_application name=RUX A"), 1);
    EXPECT_EQ(standIn.CountOf("destroy_application name="), 1);
    EXPECT_EQ(standIn.CountOf("destroy_application FAILED -6"), 1);
}

TEST_F(ArmClient, StoreReportsCompletedTransactions) {
    FakeClock clock;
    RecordingRows rows;
    StoreEnvironment env;
    env.Clock = &clock;
    env.Rows = &rows;
    env.Arm = &arm;
    StoreSettings settings;
    CAgentData store(env, settings);
    store.MAPCreateData(8, 9, ACTIVE, 0.0f, false);
    store.SetTransactionTitle(8, 9, "Trans", "Title", false, "t", 0);
    clock.Advance(2200);
    store.GetDownloadTime({8, 9, false});
    store.SetClientNetworkTime({8, 9, false}, 100, 250.7f);
    store.ReportToArm({8, 9, false}, 10, "Orders", 4); // custom: title from the transaction
    std::vector<std::string> calls = standIn.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_NE(calls[calls.size() - 5].find("value=Trans uri=Title"), std::string::npos);
    EXPECT_EQ(standIn.CountOf("report_transaction tran=Network Time status=0 response=250000000"),
              1);
    EXPECT_EQ(standIn.CountOf("report_transaction tran=Orders status=0 response=2200000000"), 1);
    standIn.Reset();
    store.ReportToArm({8, 9, false}, 10, "Orders", 1); // a browser: swapped
    EXPECT_EQ(standIn.CountOf("generate_correlator tran=Orders flags=4 sub3 user=jdoe sub105 "
                              "value=Title uri=Trans"),
              1);
    // Nothing measured: only the log line.
    store.MAPCreateData(8, 10, ACTIVE, 0.0f, false);
    standIn.Reset();
    store.ReportToArm({8, 10, false}, 10, "Orders", 4);
    EXPECT_EQ(standIn.Count(), 0);
    EXPECT_TRUE(LogHas("Failed segmentation test: NetworkTime 0.000000 ConnectTime 0.000000 "
                       "DownloadTime 0.000000 "));
}

TEST(ArmLoadSwitches, AgentAreaMaskTurnsTheAdapterLogOn) {
    struct Case {
        uint32_t mask;
        bool logged;
    } cases[] = {{8, true}, {0, false}, {7, false}, {0xFF, true}};
    size_t nameLength = 200;
    for (const Case& c : cases) {
        const std::string dir = TempFolder("log");
        const std::string log = dir + "\\QorArm.log";
        DeleteFileA(log.c_str());
        {
            CArmAdapter arm;
            ASSERT_TRUE(arm.Load(ProgramFolder(), 1, c.mask, dir));
            TRAN_DATA d{};
            // A name too long for the adapter is refused with a level 1 line.
            arm.ReportTransaction(0, std::string(nameLength++, 'n').c_str(), d);
        }
        EXPECT_EQ(GetFileAttributesA(log.c_str()) != INVALID_FILE_ATTRIBUTES, c.logged) << c.mask;
        DeleteFileA(log.c_str());
        RemoveDirectoryA(dir.c_str());
    }
}

} // namespace
