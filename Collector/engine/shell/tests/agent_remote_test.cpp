// QorAgent.exe managed by a remote controller of the test over TCP on this machine: the
// settings, the mode, the stop and the recycle.
#include <gtest/gtest.h>

#include "agent_process_fixture.h"
#include "remote_controller.h"

#include "agent_settings.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace {

using namespace agent_process;
using remote_test::Exchange;

int32_t StoredWord(const std::string& bin, int word) {
    qor::AgentSettings s;
    s.ReadConfigFile((bin + "QorAgent.Set").c_str());
    return s.Word(word);
}

struct Remote : Agent {
    HWND main = nullptr;
    Proc p;
    void StartListening(DWORD mode) {
        main = StartWithWindow(mode, &p);
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(WaitForLog("QorListenThread has started...")) << Log();
    }
    std::string Ask(const std::string& request) { return Exchange(listen_port, request, 10000); }
    // Bounded wait for cond.
    template <class Cond> bool Within(DWORD ms, Cond cond) {
        for (DWORD waited = 0; waited < ms; waited += 50) {
            if (cond())
                return true;
            Sleep(50);
        }
        return cond();
    }
};

TEST_F(Remote, ModeNormalSilentShowsTheWindowIdle) {
    StartListening(0);
    EXPECT_FALSE(IsWindowVisible(main));
    EXPECT_EQ(Ask("QOR_MODE^5002^-NORMAL -SILENT\r\n"), "#OK\n");
    EXPECT_TRUE(Within(10000, [&] {
        return IsWindowVisible(main) &&
               collector_profile::GetProfileIntRaw("Running Mode", "Mode", -1) == 1 &&
               collector_profile::GetProfileIntRaw("Running Mode", "State", -1) == 0;
    })) << Log();
    Close(p, main);
}

TEST_F(Remote, NewSettingsAreStoredAndReportedBack) {
    StartListening(0);
    const std::string reply = Ask("QOR_NEWSETTINGS^5002^MAX_DISPLAY_LINES=30^");
    EXPECT_TRUE(std::regex_match(reply, std::regex(R"(#OK\^\d\d/\d\d/20\d\d \d\d:\d\d\n)"))) << reply;
    EXPECT_EQ(StoredWord(bin, qor::sw::MAX_DISPLAY_LINES), 30);
    EXPECT_NE(Ask("QOR_CURRENTSETTINGS^5002^").find("MAX_DISPLAY_LINES=30"), std::string::npos);
    Close(p, main);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(Remote, NewAndMovedModulesAreReloaded) {
    StartListening(0);
    const char* reading = "Reading behavior modules...";
    const size_t loads = Count(Log(), reading);
    {
        remote_test::Controller c(listen_port);
        ASSERT_TRUE(c.Send("QOR_BEHV_NEW^5002^"));
        EXPECT_EQ(c.ReadSome(5000), "#OK^To receive data files.\n");
        c.Send("REMOTE.dat^4");
        EXPECT_EQ(c.ReadSome(5000), "#OK^\n");
        c.Send("data");
    }
    EXPECT_TRUE(Within(10000, [&] { return Count(Log(), reading) == loads + 1; })) << Log();
    {
        std::ifstream f(bin + "TC\\REMOTE.dat", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "data");
    }
    EXPECT_EQ(Ask("QOR_BEHV_LIST^5002^"), "#OK^REMOTE.dat%ON^\n");
    EXPECT_EQ(Ask("QOR_BEHV_DELETE^5002^REMOTE.dat%"), "#OK^\n");
    EXPECT_TRUE(Within(10000, [&] { return Count(Log(), reading) == loads + 2; })) << Log();
    EXPECT_EQ(Ask("QOR_BEHV_LIST^5002^"), "#OK^^REMOTE.dat%OFF\n");
    Close(p, main);
}

TEST_F(Remote, StopEndsTheCollectorWithoutTheUnaskedEndRecord) {
    StartListening(0);
    EXPECT_EQ(Ask("QOR_STOP^5002^"), "#OK\n");
    ASSERT_TRUE(p.Ended(30000)) << Log();
    EXPECT_EQ(p.ExitCode(), 0u);
    ASSERT_TRUE(manager.WaitForAllComplete(10000));
    for (const std::string& t : manager.Texts())
        EXPECT_NE(t, "#ERROR,4,");
    EXPECT_NE(Log().find("QOR_STOP command received..."), std::string::npos);
}

TEST_F(Remote, RecycleRestartsTheCollectorWithItsNewMode) {
    StartListening(0);
    EXPECT_EQ(Ask("QOR_MODE^5002^-NORMAL\r\n"), "#OK\n");
    EXPECT_EQ(Ask("QOR_RECYCLE^5002^"), "#OK\n");
    ASSERT_TRUE(p.Ended(30000)) << Log();
    // The next Collector signs on in the new mode and listens on the same port.
    ASSERT_TRUE(manager.WaitForRecordWith("^-normal^NULL^NULL^NULL^ON^", 30000)) << Log();
    std::string reply;
    EXPECT_TRUE(Within(20000, [&] { return (reply = Ask("CHECKCOLLECTOR\r\n")) == "#OK\n"; }));
    HWND next = FindWindowA(nullptr, "Tarnex Collector");
    ASSERT_NE(next, nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(next, &pid);
    EXPECT_NE(pid, p.pid);
    Proc second{OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, pid),
                pid};
    procs.push_back(second);
    Close(second, next);
}

} // namespace
