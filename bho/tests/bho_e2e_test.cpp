// End to end: a program hosting the real Zytbho.dll with a fake browser, the real
// QorHook.dll and QorAgent.exe, and a custom behaviour module that starts a transaction on
// the helper object's before-navigate message and ends it, with its time, on its
// document-complete message. The page load becomes one record of the day file.
// The fixture's winsock2.h must come before windows.h, which gtest.h brings.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "agent_process_fixture.h"
#include "settings_record.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace agent_process;

constexpr char kHostModule[] = "* A program hosting the browser helper object.\r\n"
                               "MODULE = BHO_HOST.EXE\r\n"
                               "APP_NAME = Helper host\r\n"
                               "APP_ID = 90\r\n"
                               "LANGUAGE = EN\r\n"
                               "TIMEOUT = 120000\r\n"
                               "START = &WM_ZYT_ON_BEFORENAVIGATE\r\n"
                               "END_UPDATE_TIME = &WM_ZYT_ON_DOCUMENTCOMPLETE\r\n";
// The host's pauses from its before-navigate to its document complete.
constexpr double kPageSeconds = 1.3;
// The Collector times a notification when its UI thread handles it, so the start can be
// taken a little after the host sent it. Timed from any later event of the page, the
// response would be at most 0.5 s and this margin.
constexpr double kHandlingMargin = 0.3;

// build\win32\Collector\engine\ -> build\win32\bho\...
std::string Built(const char* name) {
    return Folder() + "..\\..\\bho\\" + name;
}

// Default settings, with short transactions kept in the history and completions logged.
void WriteSettings(const std::string& path) {
    qor::SettingsRecord r;
    qor::FillSettingsDefaults(r, false);
    r.word[qor::sw::EXCLUDE_MSECS_FLAG] = 0;
    r.word[qor::sw::AGENT_TRACE_LEVEL] = 3;
    r.word[qor::sw::AGENT_AREA_MASK] = 0xFF;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&r), sizeof r);
}

TEST_F(Agent, APageLoadInAHelperObjectsBrowserReachesTheDayFile) {
    for (const char* f : {"bho_host.exe", "Zytbho.dll"})
        ASSERT_TRUE(CopyFileA(Built(f).c_str(), (bin + f).c_str(), FALSE)) << Built(f);
    PackModule(bin, "BHOHOST", kHostModule);
    WriteSettings(bin + "QorAgent.Set");
    SetStoredMode(3);
    Proc agent = StartAgent();
    HWND main = WaitForWindow(agent, nullptr, "Tarnex Collector");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog("QorMsgQueue TID=")) << Log();
    ASSERT_TRUE(WaitForLog("Current state is Active...")) << Log();

    Proc host = Launch("\"" + bin + "bho_host.exe\"", bin);
    ASSERT_NE(host.process, nullptr);
    procs.push_back(host);
    ASSERT_TRUE(host.Ended(60000));
    EXPECT_EQ(host.ExitCode(), 0u);
    // The close queues behind the page's last notification.
    EXPECT_TRUE(WaitForMailboxFree());
    Close(agent, main);

    char key[32];
    std::snprintf(key, sizeof key, "%3.3lx-", host.pid);
    std::vector<std::vector<std::string>> mine;
    std::string all;
    for (const std::string& r : DayFileRecords(root + "Log\\")) {
        all += r + "\n";
        std::vector<std::string> f = RecordFields(r);
        if (f.size() > 20 && f[4].rfind(key, 0) == 0)
            mine.push_back(f);
    }
    ASSERT_EQ(mine.size(), 1u) << key << "\n" << all << Log();
    const std::vector<std::string>& f = mine[0];
    EXPECT_EQ(f[2], "90");
    EXPECT_EQ(f[3], "BHO_HOST.EXE");
    EXPECT_EQ(f[5], "09"); // completed
    EXPECT_EQ(f[20], "Helper host");
    // Timed from the navigation to the document, not by any other message of the page.
    const double response = std::atof(f[6].c_str());
    EXPECT_GE(response, kPageSeconds - kHandlingMargin) << f[6];
    EXPECT_LT(response, kPageSeconds + 10.0) << f[6];
}

} // namespace
