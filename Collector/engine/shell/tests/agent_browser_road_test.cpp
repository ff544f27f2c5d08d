// A page load in a program that looks like built-in browser 1 to the real QorHook.dll:
// its status bar's texts go through the hook library's browser rules into the real
// QorAgent.exe, whose browser handlers time the page and write it to the day file.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include "agent_process_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace agent_process;

constexpr char kBrowserModule[] = "* Built-in browser 1.\n"
                                  "MODULE = BROWSER1.EXE\n"
                                  "APP_NAME = Browser\n"
                                  "APP_ID = 1\n"
                                  "LANGUAGE = EN\n"
                                  "TIMEOUT = 120000\n";

// Milliseconds of a history time field ("0.300").
long long Millis(const std::string& seconds) {
    return std::llround(std::stod(seconds) * 1000.0);
}

std::string BrowserTarget() {
    return Folder() + "..\\..\\hook\\browser_target.exe";
}

TEST_F(Agent, APageLoadInABrowserReachesTheDayFile) {
    PackModule(bin, "BROWSER1", kBrowserModule);
    ASSERT_TRUE(CopyFileA(BrowserTarget().c_str(), (bin + "browser1.exe").c_str(), FALSE))
        << BrowserTarget();
    SetStoredMode(3);
    Proc p = StartAgent();
    HWND main = WaitForWindow(p, nullptr, "Tarnex Collector");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog("QorMsgQueue TID="));
    ASSERT_TRUE(WaitForLog("Current state is Active..."));

    // The address field's new text becomes the application's URL. Each status text is set, then
    // repainted and asked for (posted messages reach the get hook); the pauses keep the repaints
    // apart from the paint throttle's window.
    std::string script;
    for (const char* text : {"Connecting_to_site_www.example.com",
                             "Opening_page_http%3A//www.example.com/index.htm", "Done"})
        script += std::string(" settext:status:") + text + " post:status:0x400:0:0 sleep:600";
    Proc b = Launch("\"" + bin +
                        "browser1.exe\" with:status with:url2 sleep:500 "
                        "settext:url2:http%3A//www.example.com/index.htm" +
                        script,
                    bin);
    ASSERT_NE(b.process, nullptr);
    procs.push_back(b);
    ASSERT_TRUE(b.Ended(60000));
    EXPECT_EQ(b.ExitCode(), 0u);
    // The close queues behind the browser's last notification.
    EXPECT_TRUE(WaitForMailboxFree());
    Close(p, main);

    char key[32];
    snprintf(key, sizeof key, "%3.3x-", unsigned(b.pid));
    std::vector<std::vector<std::string>> pages;
    for (const std::string& r : DayFileRecords(root + "Log\\")) {
        std::vector<std::string> f = RecordFields(r);
        if (f.size() > 20 && f[4].rfind(key, 0) == 0)
            pages.push_back(f);
    }
    ASSERT_EQ(pages.size(), 1u) << Log();
    const std::vector<std::string>& f = pages[0];
    EXPECT_EQ(f[2], "01"); // browser 1
    EXPECT_EQ(f[3], "BROWSER1.EXE");
    EXPECT_EQ(f[5], "09"); // completed
    EXPECT_EQ(f[9], "Example Page - Browser");
    EXPECT_EQ(f[10], "http://www.example.com/index.htm");
    EXPECT_EQ(f[20], "Browser");
    // Connecting until the page opened, downloading until it was done.
    const long long connect = Millis(f[18]), download = Millis(f[19]);
    EXPECT_GT(connect, 0);
    EXPECT_GT(download, 0);
    EXPECT_EQ(Millis(f[6]), connect + download);
}

} // namespace
