// The remote controller's grammar, lock, mode plan, file names, transfer header and the
// allowed-controllers rule, as tables.
#include <gtest/gtest.h>

#include "allowed_controllers.h"
#include "remote_request.h"

#include <string>
#include <vector>

namespace {

using namespace qor;

struct CodeCase {
    const char* request;
    int32_t code;
    int32_t port;
};

TEST(RemoteRequest, WordsCodesAndPorts) {
    const CodeCase cases[] = {
        {"CHECKCOLLECTOR\r\n", kRqCheckCollector, 0},
        {"CHECKCOLLECTOR\n", kRqCheckCollector, 0},
        {"CHECKCOLLECTOR", kRqCheckCollector, 0},
        {"checkcollector^5002^", kRqCheckCollector, 5002},
        {"QOR_MODE^5002^-NORMAL -SILENT\r\n", kRqMode, 5002},
        {"QOR_MODE^5002\r\n", kRqMode, 5002},
        {"QOR_MODE^5002\n", kRqMode, 5002},
        {"QOR_MODE^5002", kRqMode, 0},          // the port must end at ^, CR or LF
        {"QOR_MODE^0^", kRqMode, 0},            // outside 1-65535
        {"QOR_MODE^65536^", kRqMode, 0},
        {"QOR_MODE^65535^", kRqMode, 65535},
        {"QOR_MODE^1234567890^", kRqMode, 0},   // ten characters
        {"QOR_MODE^-1^", kRqMode, 0},
        {"QOR_MODE^12ab^", kRqMode, 0},
        {"QOR_MODE^^", kRqMode, 0},
        {"QOR_MODEX^5002^", kRqNone, 5002},     // whole words only
        {"QOR_MOD^5002^", kRqNone, 5002},
        {"QOR_STOP^1^", kRqStop, 1},
        {"QOR_SHUTDOWN^1^", kRqShutdown, 1},
        {"QOR_BEHV_NEXT^1^", kRqBehvNext, 1},
        {"GET / HTTP/1.1\r\n", kRqHttp, 0},
        {"get / http/1.1\r\nHost: x\r\n", kRqHttp, 0},
        {"GET / HTTP/1.0\r\n", kRqNone, 0},
        {"", kRqNone, 0},
        {"\r\n", kRqNone, 0},
        {"^5002^", kRqNone, 5002},
        {"QOR_IEA_DELETE^7^a.iea%", kRqIeaDelete, 7},
        {"QOR_IEA_ACTIVATE^7^a.iea%", kRqIeaActivate, 7},
        {"QOR_TN3270_ACTIVATE^9^", kRqTn3270Activate, 9},
    };
    for (const CodeCase& c : cases) {
        EXPECT_EQ(GetCommandCode(c.request), c.code) << c.request;
        EXPECT_EQ(GetControllerPort(c.request), c.port) << c.request;
    }
}

TEST(RemoteRequest, KindsKeepInertWordsAwayFromTheLock) {
    EXPECT_EQ(ClassifyCode(kRqCheckCollector), RequestKind::Lockless);
    EXPECT_EQ(ClassifyCode(kRqZoom), RequestKind::Lockless);
    for (int32_t code : {int32_t{kRqNone}, int32_t{kRqShutdown}, int32_t{kRqBehvNext}, int32_t{kRqHttp}, int32_t{999}})
        EXPECT_EQ(ClassifyCode(code), RequestKind::Ignored) << code;
    for (RemoteCode code : {kRqCurrentSettings, kRqNewSettings, kRqRecycle, kRqMode, kRqStop,
                         kRqBehvList, kRqBehvActivate, kRqBehvDelete, kRqBehvNew, kRqIeaList,
                         kRqIeaActivate, kRqIeaDelete, kRqIeaNew, kRqTn3270New, kRqTn3270List,
                         kRqTn3270Delete, kRqTn3270Activate})
        EXPECT_EQ(ClassifyCode(code), RequestKind::Locked) << code;
}

TEST(RemoteRequest, Fields) {
    EXPECT_EQ(GetField("a^b^c", '^', 0), "a");
    EXPECT_EQ(GetField("a^b^c", '^', 2), "c");
    EXPECT_EQ(GetField("a^b^c", '^', 3), "");
    EXPECT_EQ(GetField("a^^c", '^', 1), "");
    EXPECT_EQ(SplitNames("x.dat"), std::vector<std::string>{"x.dat"});
    EXPECT_EQ(SplitNames("x.dat%y.dat%"), (std::vector<std::string>{"x.dat", "y.dat"}));
    EXPECT_EQ(SplitNames("x.dat%y.dat"), std::vector<std::string>{"x.dat"});
    EXPECT_EQ(FormatFileList("a.dat%ON", ""), "#OK^a.dat%ON^\n");
    EXPECT_EQ(FormatFileList(std::string(1500, 'a'), "b").size(), 4 + 1020 + 1 + 1 + 1u);
}

struct LockCase {
    const char* name;
    const char* last;    // LastRemote before
    ControllerId caller;
    int probeAnswer;     // -1: must not be asked
    int result;
    const char* after;   // LastRemote after
};

TEST(RemoteRequest, LockDecisions) {
    const LockCase cases[] = {
        {"none recorded", "", {"hostA", 5002, "10.0.0.1"}, -1, 0, "hostA^5002^10.0.0.1"},
        {"same host and port", "HOSTA^5002^10.0.0.1", {"hosta", 5002, "10.0.0.9"}, -1, 0,
         "hosta^5002^10.0.0.9"},
        {"same host other port, holder answers", "hostA^5002^10.0.0.1",
         {"hostA", 5003, "10.0.0.1"}, 1, 1, "hostA^5002^10.0.0.1"},
        {"other host same ip", "hostA^5002^10.0.0.1", {"hostB", 6000, "10.0.0.1"}, -1, 0,
         "hostB^6000^10.0.0.1"},
        {"other host, holder answers", "hostA^5002^10.0.0.1", {"hostB", 5002, "10.0.0.2"}, 1, 1,
         "hostA^5002^10.0.0.1"},
        {"other host, holder silent", "hostA^5002^10.0.0.1", {"hostB", 5002, "10.0.0.2"}, 0, 0,
         "hostB^5002^10.0.0.2"},
        {"no port given", "hostA^0^10.0.0.1", {"hostA", 0, "10.0.0.1"}, -1, 0, "hostA^0^10.0.0.1"},
        {"unreadable record", "garbage", {"hostB", 1, "10.0.0.2"}, -1, 0, "hostB^1^10.0.0.2"},
        {"host with a caret", "a^b^5002^10.0.0.1", {"hostB", 1, "10.0.0.2"}, 1, 1,
         "a^b^5002^10.0.0.1"},
    };
    for (const LockCase& c : cases) {
        MemoryProfile profile;
        if (c.last[0])
            profile.WriteString("RemoteSettings", "LastRemote", c.last);
        int asked = 0;
        ControllerId probed;
        const int result = CheckControllerLock(profile, c.caller, [&](const ControllerId& h) {
            ++asked;
            probed = h;
            return c.probeAnswer == 1;
        });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(asked, c.probeAnswer < 0 ? 0 : 1) << c.name;
        EXPECT_EQ(GetLastRemote(profile), c.after) << c.name;
    }
}

TEST(RemoteRequest, TheProbeIsAskedAboutTheRecordedAddress) {
    MemoryProfile profile;
    profile.WriteString("RemoteSettings", "LastRemote", "hostA^5002^10.0.0.1");
    ControllerId probed;
    std::string holder;
    EXPECT_EQ(CheckControllerLock(profile, {"hostB", 1, "10.0.0.2"},
                                  [&](const ControllerId& h) {
                                      probed = h;
                                      return true;
                                  },
                                  &holder),
              1);
    EXPECT_EQ(probed.ip, "10.0.0.1");
    EXPECT_EQ(probed.port, 5002);
    EXPECT_EQ(holder, "hostA^5002^10.0.0.1");
}

struct ModeCase {
    const char* request;
    std::vector<uint32_t> messages;
    const char* lastModeText; // the text recorded last, "" none
};

TEST(RemoteRequest, ModePlans) {
    const ModeCase cases[] = {
        {"QOR_MODE^5002^-NORMAL -SILENT", {1145, 1148}, "silent"},
        {"QOR_MODE^5002^-debug", {1147}, "debug"},
        {"QOR_MODE^5002^-admin -nosilent", {1146, 1149}, "nosilent"},
        {"QOR_MODE^5002^-hidden", {1144}, "hidden"},
        {"QOR_MODE^5002^-STOP", {}, ""},
        {"QOR_MODE^5002^-normal -stop", {1145}, "normal"},
        {"QOR_MODE^5002^", {}, ""},
    };
    for (const ModeCase& c : cases) {
        std::vector<uint32_t> messages;
        std::string last;
        for (const ModeStep& s : PlanChangeMode(c.request)) {
            if (s.message)
                messages.push_back(s.message);
            if (s.modeText)
                last = s.modeText;
        }
        EXPECT_EQ(messages, c.messages) << c.request;
        EXPECT_EQ(last, c.lastModeText) << c.request;
    }
    const std::vector<ModeStep> stop = PlanChangeMode("QOR_MODE^1^-stop");
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_EQ(stop[0].log, "Stopping Collector...");
    EXPECT_EQ(PlanChangeMode("x -NORMAL")[0].log, "Changing Mode to -normal...");
}

TEST(RemoteRequest, FileNames) {
    struct NameCase {
        const char* name;
        FileKind kind;
        bool ok;
    };
    const NameCase cases[] = {
        {"NOTEPAD.dat", FileKind::Module, true},
        {"a-b_c.1.DAT", FileKind::Module, true},
        {"x.iea", FileKind::Iea, true},
        {"TN3270.RUL", FileKind::Rules, true},
        {"x.iea", FileKind::Module, false},
        {"QorAgent.exe", FileKind::Rules, false},
        {"..\\x.dat", FileKind::Module, false},
        {"../x.dat", FileKind::Module, false},
        {"a..dat", FileKind::Module, false},
        {"C:x.dat", FileKind::Module, false},
        {"sub/x.dat", FileKind::Module, false},
        {"x.dat:stream", FileKind::Module, false},
        {"x.dat::$DATA", FileKind::Module, false},
        {".dat", FileKind::Module, false},
        {".x.dat", FileKind::Module, false},
        {"", FileKind::Module, false},
        {"CON.dat", FileKind::Module, false},
        {"nul.iea", FileKind::Iea, false},
        {"com1.dat", FileKind::Module, false},
        {"LPT9.x.dat", FileKind::Module, false},
        {"COM.dat", FileKind::Module, true},
        {"console.dat", FileKind::Module, true},
        {"x y.dat", FileKind::Module, false},
        {"x.dat ", FileKind::Module, false},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(IsRemoteFileName(c.name, c.kind), c.ok) << c.name;
    EXPECT_TRUE(IsRemoteFileName(std::string(60, 'a') + ".dat", FileKind::Module));
    EXPECT_FALSE(IsRemoteFileName(std::string(61, 'a') + ".dat", FileKind::Module));
}

TEST(RemoteRequest, TransferHeaders) {
    struct HeaderCase {
        const char* header;
        bool ok;
        const char* name;
        uint32_t size;
    };
    const HeaderCase cases[] = {
        {"x.dat^100", true, "x.dat", 100},
        {"x.dat^0", true, "x.dat", 0},
        {"x.dat^1048576\r\n", true, "x.dat", 1048576},
        {"x.dat^1048577", false, "", 0},
        {"x.dat^99999999999", false, "", 0},
        {"x.dat^-1", false, "", 0},
        {"x.dat^12abc", false, "", 0},
        {"x.dat^", false, "", 0},
        {"x.dat^ 12", false, "", 0},
        {"x.dat", false, "", 0},
        {"x.dat^12^", false, "", 0},
    };
    for (const HeaderCase& c : cases) {
        std::string name;
        uint32_t size = 7;
        EXPECT_EQ(ParseTransferHeader(c.header, &name, &size), c.ok) << c.header;
        if (c.ok) {
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(size, c.size);
        }
    }
}

uint32_t Ip(const char* text) {
    uint32_t a = 0;
    EXPECT_TRUE(ParseDottedAddress(text, &a)) << text;
    return a;
}

TEST(RemoteRequest, AllowedControllers) {
    const std::vector<uint32_t> local{Ip("192.168.5.7")};
    struct AllowCase {
        const char* value;
        const char* peer;
        bool allowed;
        int bad;
    };
    const AllowCase cases[] = {
        {"", "127.0.0.1", true, 0},
        {"", "127.200.1.1", true, 0},
        {"", "192.168.5.7", true, 0},
        {"", "192.168.5.8", false, 0},
        {"10.1.2.3", "10.1.2.3", true, 0},
        {"10.1.2.3", "10.1.2.4", false, 0},
        {"10.1.2.0/24, 172.16.0.0/12", "10.1.2.200", true, 0},
        {"10.1.2.0/24;172.16.0.0/12", "172.31.255.1", true, 0},
        {"10.1.2.0/24 172.16.0.0/12", "172.32.0.1", false, 0},
        {"10.1.2.9/24", "10.1.2.1", true, 0},
        {"0.0.0.0/0", "8.8.8.8", true, 0},
        {"*", "8.8.8.8", true, 0},
        {"10.1.2.3/33 host.example 300.1.1.1 1.2.3 1.2.3.4.5 *x", "10.1.2.3", false, 6},
        {"10.1.2.3/", "10.1.2.3", false, 1},
    };
    for (const AllowCase& c : cases) {
        int bad = -1;
        const AllowedControllers list = AllowedControllers::Parse(c.value, &bad);
        EXPECT_EQ(list.Allows(Ip(c.peer), local), c.allowed) << c.value << " / " << c.peer;
        EXPECT_EQ(bad, c.bad) << c.value;
    }
    const AllowedControllers none = AllowedControllers::Parse("10.0.0.0/8");
    EXPECT_FALSE(none.Allows(Ip("127.0.0.1"), {}, false));
    EXPECT_TRUE(none.Allows(Ip("10.9.9.9"), {}, false));
    uint32_t a = 0;
    for (const char* wrong : {"", "1.2.3.", "01234.1.1.1", "1.2.3.256", " 1.2.3.4", "1.2.3.4 "})
        EXPECT_FALSE(ParseDottedAddress(wrong, &a)) << wrong;
}

} // namespace
