// QorArm4 loaded as the Collector loads it, over the recording ARM library stand-in.
#include "arm_records.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace qor;

namespace {

template <class F> F Bind(HMODULE h, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(h, name)));
}

struct Adapter {
    HMODULE dll = LoadLibraryA("QorArm4.dll");
    HMODULE arm = GetModuleHandleA("Libarm4.dll");
    int32_t (*Init)(const char*, TRAN_CLASS*) = Bind<decltype(Init)>(dll, "QorArm4Init");
    int32_t (*Report)(TRAN_CLASS*, const TRAN_DATA*) = Bind<decltype(Report)>(dll,
                                                                              "QorArm4ReportTran");
    int32_t (*End)(TRAN_CLASS*) = Bind<decltype(End)>(dll, "QorArm4End");
    uint8_t (*LogMe)(uint8_t) = Bind<decltype(LogMe)>(dll, "QorArm4LogMe");
    int32_t (*SetErrorLevel)(int32_t) = Bind<decltype(SetErrorLevel)>(dll, "QorArm4SetErrorLevel");
    void (*SetLogPath)(const char*) = Bind<decltype(SetLogPath)>(dll, "QorArm4SetLogPath");
    void (*Reset)() = Bind<decltype(Reset)>(arm, "Libarm4StandinReset");
    void (*Fail)(const char*, int, int32_t) = Bind<decltype(Fail)>(arm, "Libarm4StandinFail");
    int (*Count)() = Bind<decltype(Count)>(arm, "Libarm4StandinCallCount");
    int (*Call)(int, char*, int) = Bind<decltype(Call)>(arm, "Libarm4StandinCall");
    int (*Violations)() = Bind<decltype(Violations)>(arm, "Libarm4StandinViolations");

    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        std::vector<char> buf(20000);
        for (int i = 0; i < Count(); ++i) {
            Call(i, buf.data(), int(buf.size()));
            out.push_back(buf.data());
        }
        return out;
    }
};

Adapter& A() {
    static Adapter a;
    return a;
}

class QorArm4 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(A().dll, nullptr);
        ASSERT_NE(A().arm, nullptr);
        ASSERT_NE(A().Init, nullptr);
        ASSERT_NE(A().Reset, nullptr);
        A().Reset();
        A().LogMe(0);
    }
    void TearDown() override { EXPECT_EQ(A().Violations(), 0); }
    static std::vector<std::string> Calls() { return A().Calls(); }
    static std::string Find(const std::vector<std::string>& calls, const std::string& prefix,
                            int nth = 0) {
        for (const std::string& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0 && nth-- == 0)
                return c;
        return "";
    }
};

TRAN_DATA Data(int32_t response = 2200) {
    TRAN_DATA d{};
    d.windowTitle = "Order entry";
    d.uri = "http://host/orders";
    d.logonId = "jdoe";
    d.startTimeUTC = 1144191143;
    d.responseTime = response;
    d.clientTime = 300;
    d.networkTime = 200;
    d.applicationTime = response - 500;
    d.connectTime = 120;
    d.downloadTime = 340;
    d.totalBytes = 50000;
    return d;
}

TEST_F(QorArm4, InitRegistersACustomApplication) {
    TRAN_CLASS c{};
    ASSERT_EQ(A().Init("Orders", &c), 0);
    EXPECT_EQ(c.Flags, TRAN_CLASS_INITIALISED | TRAN_CLASS_CUSTOM);
    EXPECT_EQ(c.Reason, 0);
    const std::vector<std::string> calls = Calls();
    const std::vector<std::string> want = {
        "register_application name=RUX Orders",
        "register_metric name=Total Bytes format=4 usage=0 unit=Total Bytes Transferred",
        "register_transaction name=Orders sub106 binding0=Total Bytes sub104 context=Window Title",
        "register_transaction name=Client Time sub106 binding0=Total Bytes sub104 context=Window "
        "Title",
        "register_transaction name=Network Time sub106 binding0=Total Bytes sub104 "
        "context=Window Title",
        "register_transaction name=Application Time sub106 binding0=Total Bytes sub104 "
        "context=Window Title",
        "start_application app=RUX Orders group=Orders"};
    EXPECT_EQ(calls, want);
}

TEST_F(QorArm4, BrowserClassReportsConnectAndDownload) {
    TRAN_CLASS c{};
    c.Flags = TRAN_CLASS_BROWSER;
    ASSERT_EQ(A().Init("Web", &c), 0);
    EXPECT_EQ(Find(Calls(), "register_transaction name=Connect Time").empty(), false);
    EXPECT_EQ(Find(Calls(), "register_transaction name=Client Time"), "");
    A().Reset();
    TRAN_DATA d = Data(2200);
    ASSERT_EQ(A().Report(&c, &d), 0);
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "generate_correlator tran=Web flags=4 sub3 user=jdoe sub105 "
                        "value=Order entry uri=http://host/orders");
    // 2200 ms is more than 2^31 ns: the times travel in 64 bits.
    EXPECT_EQ(calls[1], "report_transaction tran=Web status=0 response=2200000000 "
                        "stop=1144191145200 parent=0 current=1 sub5 metric0=50000 sub3 user=jdoe "
                        "sub105 value=Order entry uri=http://host/orders");
    EXPECT_EQ(Find(calls, "report_transaction tran=Connect Time status=0 response=120000000 "
                          "stop=1144191145200 parent=1 current=0")
                  .empty(),
              false);
    EXPECT_EQ(
        Find(calls, "report_transaction tran=Download Time status=0 response=340000000 ").empty(),
        false);
}

TEST_F(QorArm4, CustomReportHasThreeSegments) {
    TRAN_CLASS c{};
    ASSERT_EQ(A().Init("Orders", &c), 0);
    A().Reset();
    TRAN_DATA d = Data(3000);
    ASSERT_EQ(A().Report(&c, &d), 0);
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_NE(calls[2].find("tran=Client Time status=0 response=300000000 stop=1144191146000 "
                            "parent=1"),
              std::string::npos);
    EXPECT_NE(calls[3].find("tran=Network Time status=0 response=200000000 "), std::string::npos);
    EXPECT_NE(calls[4].find("tran=Application Time status=0 response=2500000000 "),
              std::string::npos);
}

TEST_F(QorArm4, ArgumentResults) {
    TRAN_CLASS c{};
    TRAN_DATA d = Data();
    EXPECT_EQ(A().Init(nullptr, &c), ARM_ADAPTER_MISSING_ARGUMENT);
    EXPECT_EQ(A().Init("x", nullptr), ARM_ADAPTER_MISSING_ARGUMENT);
    EXPECT_EQ(A().Report(nullptr, &d), ARM_ADAPTER_MISSING_ARGUMENT);
    EXPECT_EQ(A().Report(&c, nullptr), ARM_ADAPTER_MISSING_ARGUMENT);
    EXPECT_EQ(A().End(nullptr), ARM_ADAPTER_MISSING_ARGUMENT);
    EXPECT_EQ(A().Report(&c, &d), ARM_ADAPTER_NOT_INITIALISED);
    EXPECT_EQ(A().End(&c), ARM_ADAPTER_NOT_INITIALISED);
    c.Flags = TRAN_CLASS_INITIALISED;
    EXPECT_EQ(A().Report(&c, &d), ARM_ADAPTER_NO_TYPE);
    TRAN_CLASS n123{}, n124{};
    EXPECT_EQ(A().Init(std::string(123, 'a').c_str(), &n123), 0);
    EXPECT_EQ(A().Init(std::string(124, 'a').c_str(), &n124), ARM_ADAPTER_NAME_TOO_LONG);
    EXPECT_EQ(n124.Flags & TRAN_CLASS_INITIALISED, 0u);
}

TEST_F(QorArm4, EachFailingStepLeavesItsReason) {
    struct Case {
        const char* function;
        int nth;
        bool atInit; // else at report (custom), or at end when browser is false below
        bool browser;
        int32_t reason;
    } cases[] = {
        {"register_application", 1, true, false, ARM_REASON_REGISTER_APP},
        {"register_metric", 1, true, false, ARM_REASON_REGISTER_METRIC},
        {"register_transaction", 1, true, false, ARM_REASON_REGISTER_MAIN},
        {"register_transaction", 2, true, false, ARM_REASON_REGISTER_CLIENT},
        {"register_transaction", 3, true, false, ARM_REASON_REGISTER_NETWORK},
        {"register_transaction", 4, true, false, ARM_REASON_REGISTER_APPLICATION},
        {"register_transaction", 2, true, true, ARM_REASON_REGISTER_CONNECT},
        {"register_transaction", 3, true, true, ARM_REASON_REGISTER_DOWNLOAD},
        {"start_application", 1, true, false, ARM_REASON_START_APP},
        {"generate_correlator", 1, false, false, ARM_REASON_CORRELATOR},
        {"report_transaction", 1, false, false, ARM_REASON_REPORT_MAIN},
        {"report_transaction", 2, false, false, ARM_REASON_REPORT_CLIENT},
        {"report_transaction", 3, false, false, ARM_REASON_REPORT_NETWORK},
        {"report_transaction", 4, false, false, ARM_REASON_REPORT_APPLICATION},
        {"report_transaction", 2, false, true, ARM_REASON_REPORT_CONNECT},
        {"report_transaction", 3, false, true, ARM_REASON_REPORT_DOWNLOAD},
        {"stop_application", 1, false, false, ARM_REASON_STOP_APP},
        {"destroy_application", 1, false, false, ARM_REASON_DESTROY_APP},
    };
    for (const Case& k : cases) {
        A().Reset();
        TRAN_CLASS c{};
        if (k.browser)
            c.Flags = TRAN_CLASS_BROWSER;
        const bool atEnd = std::string(k.function) == "stop_application" ||
                           std::string(k.function) == "destroy_application";
        if (k.atInit) {
            A().Fail(k.function, k.nth, -7);
            EXPECT_EQ(A().Init("App", &c), -7) << k.function << k.nth;
            EXPECT_EQ(c.Flags & TRAN_CLASS_INITIALISED, 0u);
        } else {
            ASSERT_EQ(A().Init("App", &c), 0);
            A().Fail(k.function, k.nth, -9);
            TRAN_DATA d = Data();
            if (atEnd) {
                EXPECT_EQ(A().End(&c), -9) << k.function;
            } else {
                EXPECT_EQ(A().Report(&c, &d), -9) << k.function << k.nth;
            }
        }
        EXPECT_EQ(c.Reason, k.reason) << k.function << k.nth;
    }
}

TEST_F(QorArm4, EndStopsAndDestroysAndLeavesTheFlags) {
    TRAN_CLASS c{};
    ASSERT_EQ(A().Init("Ends", &c), 0);
    A().Reset();
    EXPECT_EQ(A().End(&c), 0);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"stop_application", "destroy_application name=RUX Ends"}));
    EXPECT_EQ(c.Flags, TRAN_CLASS_INITIALISED | TRAN_CLASS_CUSTOM);
    // A report after the end reaches the ARM library with the stopped handle.
    TRAN_DATA d = Data();
    EXPECT_EQ(A().Report(&c, &d), -21);
    EXPECT_EQ(c.Reason, ARM_REASON_CORRELATOR);
}

TEST_F(QorArm4, TextsAreCutWithoutBrokenCharacters) {
    TRAN_CLASS c{};
    ASSERT_EQ(A().Init("Texts", &c), 0);
    const std::string ascii(300, 'T');
    TRAN_DATA d = Data();
    d.windowTitle = ascii.c_str();
    d.logonId = "";
    A().Reset();
    ASSERT_EQ(A().Report(&c, &d), 0);
    std::string corr = Calls()[0];
    EXPECT_NE(corr.find("value=" + std::string(252, 'T') + "... uri="), std::string::npos);
    EXPECT_NE(corr.find("sub3 user= sub105"), std::string::npos); // empty, not the default

    // A two-byte character in UTF-8 from the ANSI code page.
    char ansi[4] = {};
    if (WideCharToMultiByte(CP_ACP, 0, L"\u00e9", 1, ansi, sizeof ansi, nullptr, nullptr) != 1 ||
        uint8_t(ansi[0]) < 0x80)
        GTEST_SKIP() << "code page has no single-byte e acute";
    const std::string wide(200, ansi[0]);
    d.windowTitle = wide.c_str();
    d.logonId = nullptr;
    d.uri = nullptr;
    A().Reset();
    ASSERT_EQ(A().Report(&c, &d), 0);
    corr = Calls()[0];
    const size_t at = corr.find("value=") + 6;
    const size_t end = corr.find(" uri=", at);
    const std::string title = corr.substr(at, end - at);
    EXPECT_EQ(title.size(), 255u);
    EXPECT_EQ(title.substr(252), "...");
    for (size_t i = 0; i + 3 < title.size(); i += 2)
        EXPECT_EQ(title.substr(i, 2), "\xc3\xa9") << i;
    EXPECT_NE(corr.find("user=No LogonId Found"), std::string::npos);
    EXPECT_NE(corr.find("uri=Unknown"), std::string::npos);
}

TEST_F(QorArm4, OwnLogSkipsRepeatedLines) {
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    std::string dir = std::string(tmp) + "qorarm_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    const std::string log = dir + "\\QorArm.log";
    DeleteFileA(log.c_str());
    A().SetLogPath(dir.c_str());
    A().SetErrorLevel(1);
    EXPECT_EQ(A().LogMe(1), 1);
    TRAN_CLASS c{};
    A().Init(nullptr, &c);
    A().Init(nullptr, &c); // the same line again: written once
    A().Init("x", &c);     // level 2 lines: above the threshold
    A().Report(nullptr, nullptr);
    A().LogMe(0);
    A().Init(nullptr, nullptr); // switched off
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" QorArm4Init required parm(s) missing"), std::string::npos);
    EXPECT_NE(lines[1].find(" QorArm4RepTran required parm(s) missing"), std::string::npos);
    // "%014.3f %.19s (%s) [%04x] ..."
    EXPECT_EQ(lines[0][10], '.');
    EXPECT_EQ(lines[0][14], ' ');
    EXPECT_NE(lines[0].find(") ["), std::string::npos);
    in.close();
    DeleteFileA(log.c_str());
    RemoveDirectoryA(dir.c_str());
}

} // namespace
