// CNetInfo against our stand-ins of the echo library and the MetaFrame library, loaded
// from disk through the library-folder seam exactly as the product loads the real ones.
#include "net_info.h"
#include "recording_log.h"

#include "icmp_standin.h"
#include "wfapi_standin.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string StandinFolder() {
    char exe[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string path(exe, n);
    path = path.substr(0, path.find_last_of("\\/") + 1) + QOR_STANDIN_RELATIVE;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    char full[MAX_PATH];
    GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return full;
}

uint32_t Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    uint8_t bytes[4] = {a, b, c, d};
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

template <typename Fn> Fn Bind(HMODULE m, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

// The stand-ins stay loaded for the whole program, so their state carries between
// CNetInfo objects; every test configures what it needs first.
class NetInfoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = StandinFolder();
        icmp = LoadLibraryA((folder + "\\ICMP.DLL").c_str());
        wfapi = LoadLibraryA((folder + "\\WFAPI.DLL").c_str());
        ASSERT_NE(icmp, nullptr) << folder;
        ASSERT_NE(wfapi, nullptr) << folder;
        icmpConfigure = Bind<IcmpStandinConfigureFn>(icmp, "IcmpStandinConfigure");
        icmpLastEcho = Bind<IcmpStandinLastEchoFn>(icmp, "IcmpStandinLastEcho");
        icmpOpenHandles = Bind<IcmpStandinOpenHandlesFn>(icmp, "IcmpStandinOpenHandles");
        wfReset = Bind<WfStandinResetFn>(wfapi, "WfStandinReset");
        wfAnswer = Bind<WfStandinAnswerFn>(wfapi, "WfStandinAnswer");
        wfQueries = Bind<WfStandinQueriesFn>(wfapi, "WfStandinQueries");
        wfOutstanding = Bind<WfStandinOutstandingFn>(wfapi, "WfStandinOutstanding");
        wfLastCall = Bind<WfStandinLastCallFn>(wfapi, "WfStandinLastCall");
        ASSERT_TRUE(icmpConfigure && icmpLastEcho && icmpOpenHandles && wfReset && wfAnswer &&
                    wfQueries && wfOutstanding && wfLastCall);
    }

    void SetUp() override {
        CNetInfo::SetLibraryFolder(folder.c_str());
        icmpConfigure(0, ICMP_STANDIN_REPLY, 0, 5, 0);
        wfReset();
        testlog::Clear();
    }
    void TearDown() override { CNetInfo::SetLibraryFolder(""); }

    static void AnswerSession(uint32_t id) { wfAnswer(qor::WF_SESSION_ID, 1, &id, sizeof id, 0); }
    static void AnswerText(int infoClass, const std::string& text, bool terminated = true) {
        wfAnswer(infoClass, 1, text.c_str(), uint32_t(text.size() + (terminated ? 1 : 0)), 0);
    }
    static void AnswerClientAddress(uint32_t address, uint32_t family = 2) {
        qor::WfClientAddress a = {};
        a.addressFamily = family;
        std::memcpy(&a.address[2], &address, 4);
        wfAnswer(qor::WF_CLIENT_ADDRESS, 1, &a, sizeof a, 0);
    }
    static IcmpStandinEcho LastEcho() {
        IcmpStandinEcho e;
        icmpLastEcho(&e);
        return e;
    }

    static std::string folder;
    static HMODULE icmp, wfapi;
    static IcmpStandinConfigureFn icmpConfigure;
    static IcmpStandinLastEchoFn icmpLastEcho;
    static IcmpStandinOpenHandlesFn icmpOpenHandles;
    static WfStandinResetFn wfReset;
    static WfStandinAnswerFn wfAnswer;
    static WfStandinQueriesFn wfQueries;
    static WfStandinOutstandingFn wfOutstanding;
    static WfStandinLastCallFn wfLastCall;
};
std::string NetInfoTest::folder;
HMODULE NetInfoTest::icmp, NetInfoTest::wfapi;
IcmpStandinConfigureFn NetInfoTest::icmpConfigure;
IcmpStandinLastEchoFn NetInfoTest::icmpLastEcho;
IcmpStandinOpenHandlesFn NetInfoTest::icmpOpenHandles;
WfStandinResetFn NetInfoTest::wfReset;
WfStandinAnswerFn NetInfoTest::wfAnswer;
WfStandinQueriesFn NetInfoTest::wfQueries;
WfStandinOutstandingFn NetInfoTest::wfOutstanding;
WfStandinLastCallFn NetInfoTest::wfLastCall;

TEST_F(NetInfoTest, SessionQueryFailureClearsTheCitrixByte) {
    uint8_t citrix = 1;
    {
        CNetInfo net(citrix);
        net.Init();
        EXPECT_EQ(citrix, 0);
        EXPECT_FALSE(net.IsCitrix());
        EXPECT_TRUE(testlog::Contains("Unable to query session ID, metaframe aborted!"));
        EXPECT_EQ(wfQueries(qor::WF_SESSION_ID), 1u);
        WfStandinCall call;
        wfLastCall(&call);
        EXPECT_EQ(call.server, 0u);
        EXPECT_EQ(call.session, 0xFFFFFFFFu);

        // Later questions no longer go to the MetaFrame library, and no index is measured.
        AnswerText(qor::WF_CLIENT_NAME, "client7");
        EXPECT_STRNE(net.GetHostName(), "client7");
        EXPECT_EQ(wfQueries(qor::WF_CLIENT_NAME), 0u);
        net.threshold = 1;
        EXPECT_EQ(net.GetPerformanceIndex(), 0.0f);
        EXPECT_EQ(LastEcho().echoes, 0u);
    }
    EXPECT_EQ(icmpOpenHandles(), 0) << "the echo handle must be closed";
}

TEST_F(NetInfoTest, SessionQuerySuccessKeepsTheCitrixByte) {
    AnswerSession(7);
    uint8_t citrix = 1;
    CNetInfo net(citrix);
    net.Init();
    EXPECT_EQ(citrix, 1);
    EXPECT_TRUE(testlog::Contains("Monitoring session ID 7."));
    EXPECT_EQ(wfOutstanding(), 0);
}

TEST_F(NetInfoTest, MissingLibrariesLeaveUsableDefaults) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string empty = std::string(temp) + "qor_netinfo_empty";
    CreateDirectoryA(empty.c_str(), nullptr);
    CNetInfo::SetLibraryFolder(empty.c_str());
    uint8_t citrix = 1;
    CNetInfo net(citrix);
    net.Init();
    EXPECT_TRUE(testlog::Contains("Library WFAPI not found, not metaframe!"));
    EXPECT_EQ(testlog::CountPrefix("Unable to load ICMP dll rc = "), 1u);
    EXPECT_EQ(citrix, 1) << "an absent library is not a failed session query";
    net.threshold = 1;
    EXPECT_EQ(net.GetPerformanceIndex(), 0.0f);
    EXPECT_EQ(net.GetRoundTripTime(Address(10, 0, 0, 1), 64, 500), 0u);
    EXPECT_EQ(LastEcho().echoes, 0u);
    // On Citrix without the library the identity comes from the workstation itself.
    EXPECT_STRNE(net.GetLogonName(), "");
    RemoveDirectoryA(empty.c_str());
}

TEST_F(NetInfoTest, EchoHandleThatCannotBeOpenedSwitchesEchoesOff) {
    icmpConfigure(1, ICMP_STANDIN_REPLY, 0, 5, 0);
    AnswerSession(1);
    uint8_t citrix = 1;
    CNetInfo net(citrix);
    net.Init();
    EXPECT_TRUE(testlog::Contains("pIcmpCreateFile failed rc = 8, function unavailable"));
    net.threshold = 1;
    EXPECT_EQ(net.GetPerformanceIndex(), 0.0f);
    EXPECT_EQ(net.GetRoundTripTime(Address(10, 0, 0, 1), 64, 500), 0u);
    EXPECT_EQ(LastEcho().echoes, 0u);
}

TEST_F(NetInfoTest, OffCitrixTheIndexIsZeroAndNothingIsSent) {
    AnswerSession(3);
    uint8_t citrix = 0;
    CNetInfo net(citrix);
    net.Init();
    for (uint32_t threshold : {0u, 1u, 3u}) {
        net.threshold = threshold;
        EXPECT_EQ(net.GetPerformanceIndex(), 0.0f);
    }
    EXPECT_EQ(LastEcho().echoes, 0u);
    EXPECT_EQ(testlog::Count("GetPerformanceIndex() return default 0.00"), 3u);
}

TEST_F(NetInfoTest, IndexEchoAnswersTimeoutsAndZeroRoundTrips) {
    const struct {
        int32_t mode;
        uint32_t roundTrip;
        float index;
    } cases[] = {
        {ICMP_STANDIN_REPLY, 42, 42.0f},
        {ICMP_STANDIN_REPLY, 0, 1.0f},
        {ICMP_STANDIN_NO_ANSWER, 0, 6000.0f},
    };
    for (const auto& c : cases) {
        icmpConfigure(0, c.mode, 0, c.roundTrip, qor::kIcmpRequestTimedOut);
        AnswerSession(1);
        testlog::Clear();
        uint8_t citrix = 1;
        CNetInfo net(citrix);
        net.Init();
        net.threshold = 1;
        EXPECT_EQ(net.GetPerformanceIndex(), c.index) << c.mode << " " << c.roundTrip;
        IcmpStandinEcho e = LastEcho();
        EXPECT_EQ(e.echoes, 1u);
        EXPECT_EQ(e.destination, Address(127, 0, 0, 1));
        EXPECT_EQ(e.requestSize, 1024u);
        EXPECT_TRUE(e.payloadWellFormed);
        EXPECT_FALSE(e.optionsGiven);
        EXPECT_EQ(e.replySize, 2u * 1024 + 96);
        EXPECT_EQ(e.timeoutMs, 6000u);
        EXPECT_TRUE(e.handleKnown);
        if (c.mode == ICMP_STANDIN_NO_ANSWER) {
            EXPECT_TRUE(testlog::Contains("GetPerformanceIndex() failed Error: 11010"));
        }
    }
}

TEST_F(NetInfoTest, IndexIsMeasuredOncePerThresholdStarts) {
    AnswerSession(1);
    uint8_t citrix = 1;
    CNetInfo net(citrix);
    net.Init();
    net.threshold = 3;
    const char* expected = "MKKMKKM";
    std::string got;
    for (int i = 0; i < 7; ++i) {
        icmpConfigure(0, ICMP_STANDIN_REPLY, 0, uint32_t(10 + i), 0);
        float index = net.GetPerformanceIndex();
        bool measured = LastEcho().echoes == 1;
        got += measured ? 'M' : 'K';
        // A kept value is the one measured at the last measuring start.
        int lastMeasured = i - i % 3;
        EXPECT_EQ(index, float(10 + lastMeasured)) << "start " << i + 1;
    }
    EXPECT_EQ(got, expected);
}

TEST_F(NetInfoTest, EchoSizeFromSettingsIsClamped) {
    const struct {
        uint32_t messageSize, sent;
    } cases[] = {{0, 1}, {1, 1}, {32, 32}, {65500, 65500}, {70000, 65500}, {0xFFFFFFFFu, 65500}};
    for (const auto& c : cases) {
        AnswerSession(1);
        icmpConfigure(0, ICMP_STANDIN_REPLY, 0, 3, 0);
        uint8_t citrix = 1;
        CNetInfo net(citrix);
        net.Init();
        net.threshold = 1;
        net.messageSize = c.messageSize;
        EXPECT_EQ(net.GetPerformanceIndex(), 3.0f);
        IcmpStandinEcho e = LastEcho();
        EXPECT_EQ(e.requestSize, c.sent) << c.messageSize;
        EXPECT_TRUE(e.payloadWellFormed) << c.messageSize;
        EXPECT_EQ(e.replySize, 2 * c.sent + 96) << c.messageSize;
    }
}

TEST_F(NetInfoTest, RoundTripTimes) {
    const struct {
        int32_t mode;
        uint32_t status, roundTrip, error, result;
        const char* failure; // log line expected, or nullptr
    } cases[] = {
        {ICMP_STANDIN_REPLY, 0, 17, 0, 17, nullptr},
        {ICMP_STANDIN_REPLY, 0, 0, 0, 1, nullptr},
        {ICMP_STANDIN_REPLY, 11003, 9, 0, 0, "RTT 10.20.30.40 200 failed Error: 11003"},
        {ICMP_STANDIN_NO_ANSWER, 0, 0, 11010, 0, "RTT 10.20.30.40 200 failed Error: 11010"},
    };
    AnswerSession(1);
    uint8_t citrix = 0;
    CNetInfo net(citrix);
    net.Init();
    for (const auto& c : cases) {
        icmpConfigure(0, c.mode, c.status, c.roundTrip, c.error);
        testlog::Clear();
        EXPECT_EQ(net.GetRoundTripTime(Address(10, 20, 30, 40), 200, 1500), c.result);
        IcmpStandinEcho e = LastEcho();
        EXPECT_EQ(e.destination, Address(10, 20, 30, 40));
        EXPECT_EQ(e.requestSize, 200u);
        EXPECT_EQ(e.replySize, 496u);
        EXPECT_EQ(e.timeoutMs, 1500u);
        EXPECT_TRUE(testlog::Contains("RTT Requested from 10.20.30.40 for 200 bytes within 1.500 "
                                      "seconds Min=36 BufSz=496 Max=1024"));
        EXPECT_TRUE(testlog::Contains("RTT 10.20.30.40 for 200 bytes is " +
                                      std::to_string(c.result) + " milliseconds"));
        if (c.failure) {
            EXPECT_TRUE(testlog::Contains(c.failure)) << c.failure;
        } else {
            EXPECT_EQ(testlog::CountPrefix("RTT 10.20.30.40 200 failed"), 0u);
        }
    }
}

TEST_F(NetInfoTest, CitrixIdentityFromTheSession) {
    AnswerSession(2);
    AnswerText(qor::WF_CLIENT_NAME, "ab");
    AnswerText(qor::WF_USER_NAME, "jdoe");
    AnswerClientAddress(Address(127, 0, 0, 1));
    uint8_t citrix = 1;
    CNetInfo net(citrix);
    net.Init();
    EXPECT_STREQ(net.GetHostName(), "ab");
    std::string network = net.GetNetworkName();
    EXPECT_NE(network, "N/A");
    EXPECT_FALSE(network.empty());
    EXPECT_TRUE(testlog::Contains("clientEnt successful"));
    EXPECT_STREQ(net.GetIpAddress(), "127.0.0.1");
    EXPECT_STREQ(net.GetLogonName(), "jdoe");
    EXPECT_EQ(wfQueries(qor::WF_CLIENT_NAME), 1u);
    EXPECT_EQ(wfQueries(qor::WF_CLIENT_ADDRESS), 2u);
    EXPECT_EQ(wfQueries(qor::WF_USER_NAME), 1u);
    EXPECT_EQ(wfOutstanding(), 0) << "every MetaFrame buffer must be freed";
}

TEST_F(NetInfoTest, CitrixTextsAreCutAndNeedNoTerminator) {
    AnswerSession(2);
    uint8_t citrix = 1;
    CNetInfo net(citrix);
    net.Init();
    const struct {
        std::string text;
        bool terminated;
        std::string expected;
    } cases[] = {
        {"ab", false, "ab"},
        {"ab", true, "ab"},
        {std::string(300, 'c'), true, std::string(259, 'c')},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        AnswerText(qor::WF_CLIENT_NAME, c.text, c.terminated);
        AnswerText(qor::WF_USER_NAME, c.text, c.terminated);
        EXPECT_EQ(std::string(net.GetHostName()), c.expected) << c.text.size();
        EXPECT_EQ(std::string(net.GetLogonName()), c.expected) << c.text.size();
    }
    EXPECT_EQ(wfOutstanding(), 0);
}

TEST_F(NetInfoTest, ClientAddressBecomesTheEchoTarget) {
    AnswerSession(2);
    AnswerClientAddress(Address(10, 1, 2, 3));
    icmpConfigure(0, ICMP_STANDIN_REPLY, 0, 8, 0);
    uint8_t citrix = 1;
    CNetInfo net(citrix);
    net.Init();
    net.threshold = 1;
    net.GetPerformanceIndex();
    EXPECT_EQ(LastEcho().destination, Address(127, 0, 0, 1));
    EXPECT_STREQ(net.GetIpAddress(), "10.1.2.3");
    net.GetPerformanceIndex();
    EXPECT_EQ(LastEcho().destination, Address(10, 1, 2, 3));
    EXPECT_TRUE(testlog::Contains(
        "GetPerformanceIndex() from 10.1.2.3 for 1024 bytes within 6.000 seconds"));
}

TEST_F(NetInfoTest, CitrixQueriesThatFailGiveNotAvailable) {
    AnswerSession(2); // every other class keeps failing with error 1
    uint8_t citrix = 1;
    CNetInfo net(citrix);
    net.Init();
    EXPECT_STREQ(net.GetHostName(), "N/A");
    EXPECT_STREQ(net.GetNetworkName(), "N/A");
    EXPECT_STREQ(net.GetIpAddress(), "N/A");
    EXPECT_STREQ(net.GetLogonName(), "N/A");
    EXPECT_EQ(testlog::Count("Error retrieving host name from Metaframe API, RC=1"), 2u);
    EXPECT_TRUE(testlog::Contains("Error retrieving IP Address from Metaframe API, RC=1"));
    EXPECT_TRUE(testlog::Contains("Error retrieving logon name from Metaframe API, RC=1"));

    // A client that is not on IPv4 has no address text either.
    AnswerClientAddress(Address(1, 2, 3, 4), 23);
    EXPECT_STREQ(net.GetIpAddress(), "N/A");
    EXPECT_STREQ(net.GetNetworkName(), "N/A");
    EXPECT_EQ(wfOutstanding(), 0);
}

TEST_F(NetInfoTest, WorkstationIdentityOffCitrix) {
    AnswerSession(2);
    AnswerText(qor::WF_CLIENT_NAME, "client-not-asked");
    uint8_t citrix = 0;
    CNetInfo net(citrix);
    net.Init();
    char host[260] = "";
    ASSERT_EQ(gethostname(host, sizeof host), 0);
    EXPECT_STREQ(net.GetHostName(), host);
    EXPECT_STRNE(net.GetNetworkName(), "N/A");
    std::string ip = net.GetIpAddress();
    EXPECT_NE(ip, "N/A");
    EXPECT_EQ(inet_addr(ip.c_str()) == INADDR_NONE, false) << ip;
    char user[260] = "";
    DWORD len = sizeof user;
    ASSERT_TRUE(GetUserNameA(user, &len));
    EXPECT_STREQ(net.GetLogonName(), user);
    EXPECT_EQ(wfQueries(qor::WF_CLIENT_NAME), 0u);
    EXPECT_EQ(wfQueries(qor::WF_USER_NAME), 0u);
}

TEST_F(NetInfoTest, ServerNamesAreLookedUpOncePerAddress) {
    uint8_t citrix = 0;
    CNetInfo net(citrix);
    net.Init();
    char text[260];
    net.ResolveServerName(Address(10, 9, 8, 7), text, sizeof text, 0);
    EXPECT_STREQ(text, "10.9.8.7");
    EXPECT_TRUE(testlog::Contains("SDS server name for 10.9.8.7 not requested."));

    testlog::Clear();
    net.ResolveServerName(Address(127, 0, 0, 1), text, sizeof text, 1);
    std::string first = text;
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(testlog::Contains("MAPServerName Entries = 0"));
    EXPECT_TRUE(testlog::Contains("SDS added to local table " + first + " = 127.0.0.1"));

    testlog::Clear();
    std::strcpy(text, "overwritten?");
    net.ResolveServerName(Address(127, 0, 0, 1), text, sizeof text, 1);
    EXPECT_EQ(std::string(text), first);
    EXPECT_TRUE(testlog::Contains("MAPServerName Entries = 1"));
    EXPECT_TRUE(testlog::Contains("SDS resloved from local table " + first + " = 127.0.0.1"));
    EXPECT_EQ(testlog::CountPrefix("SDS added to local table"), 0u);
}

TEST_F(NetInfoTest, UnresolvableServerIsCachedWithItsDottedAddress) {
    uint8_t citrix = 0;
    CNetInfo net(citrix);
    net.Init();
    // 0.0.0.0 has no name anywhere; the failed look-up must not be repeated.
    char text[260];
    net.ResolveServerName(0, text, sizeof text, 1);
    std::string first = text;
    size_t errors = testlog::CountPrefix("Error resolving server name, rc = ");
    net.ResolveServerName(0, text, sizeof text, 1);
    EXPECT_EQ(std::string(text), first);
    EXPECT_EQ(testlog::CountPrefix("Error resolving server name, rc = "), errors);
    EXPECT_EQ(testlog::CountPrefix("SDS added to local table"), 1u);
    EXPECT_EQ(testlog::CountPrefix("SDS resloved from local table"), 1u);
    if (errors == 1) {
        EXPECT_EQ(first, "0.0.0.0");
    }
}

} // namespace
