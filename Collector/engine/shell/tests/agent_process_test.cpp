// QorAgent.exe as its own process: single instance, the abandoned mutex, notifications
// from a writer process reaching the document's handlers, the end of the session, and the
// sign-on to the manager client with its records.
#include <gtest/gtest.h>

#include "agent_process_fixture.h"

#include <windows.h>

#include "agent_settings.h"
#include "scrambled_file.h"

#include <regex>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace agent_process;

// How long a Collector must go on running for a check that nothing ended it.
constexpr DWORD kUntouchedWindowMs = 1000;

TEST_F(Agent, SecondStartShowsTheBoxOnlyWhenNotHidden) {
    collector_profile::DeleteProfileSection("Running Mode");
    Proc first = StartAgent(); // no switch, nothing stored: hidden
    HWND main = WaitForWindow(first, nullptr, "Tarnex Collector");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog("QorMsgQueue TID="));
    EXPECT_FALSE(IsWindowVisible(main));
    struct Case {
        const char* args;
        bool box;
    };
    for (Case c :
         {Case{"/normal", true}, Case{"", false}, Case{"-admin", true}, Case{"/p", false}}) {
        Proc second = StartAgent(c.args);
        std::string text;
        int boxes = 0;
        HWND last = nullptr;
        for (int i = 0; i < 300 && !second.Ended(50); ++i) {
            HWND box = FindWindowOf(second.pid, "#32770", nullptr);
            if (box && box != last) {
                ++boxes;
                last = box;
                // The box may still be filling its controls.
                for (int k = 0; k < 100 && text.empty(); ++k) {
                    EnumChildWindows(box, StaticText, reinterpret_cast<LPARAM>(&text));
                    if (text.empty())
                        Sleep(20);
                }
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
        }
        bool saw_box = boxes > 0;
        EXPECT_LE(boxes, 1) << c.args;
        ASSERT_TRUE(second.Ended(30000)) << "the second Collector kept running";
        EXPECT_EQ(saw_box, c.box) << "switch " << c.args;
        if (c.box) {
            EXPECT_EQ(text, "The Tarnex Collector is already running or is not yet terminated...");
        }
        EXPECT_EQ(FindWindowOf(second.pid, nullptr, "Tarnex Collector"), nullptr);
        // Still running a while after the second one ended.
        EXPECT_FALSE(first.Ended(kUntouchedWindowMs)) << "the first Collector must be untouched";
        EXPECT_TRUE(IsWindow(main));
    }
    Close(first, main);
    // The first one's sign-on (status, settings) and shut-down (error 4, settings, OFF),
    // and error 7 from each second start that showed the box.
    ASSERT_TRUE(manager.WaitForRecords(7, 10000));
    int sevens = 0;
    for (const std::string& t : manager.Texts())
        sevens += t == "#ERROR,7," ? 1 : 0;
    EXPECT_EQ(sevens, 2);
}

// The records as the manager client sees them.
std::string StatusOf(const char* mode, const std::string& date, const char* onOff) {
    return std::string("QOR_STATUS^5001^V2.0.3^81^") + mode + "^" + (date.empty() ? "NULL" : date) +
           "^NULL^NULL^" + onOff + "^-nosilent\n";
}

std::string SettingsOf(int32_t maxDisplayLines) {
    qor::SettingsRecord r;
    qor::FillSettingsDefaults(r, false);
    r.word[qor::sw::MAX_DISPLAY_LINES] = maxDisplayLines;
    qor::SettingsTextContext c;
    c.behaviourStoreExists = true;
    return qor::RenderSettingsText(r, 1, c);
}

std::string StoredSettingsDate() {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER,
                      collector_profile::ProfileSection("RemoteSettings").c_str(), 0, KEY_READ,
                      &k) != ERROR_SUCCESS)
        return "";
    char text[64] = {};
    DWORD size = sizeof text - 1, type = 0;
    LONG rc = RegQueryValueExA(k, "LastSettingsDate", nullptr, &type, reinterpret_cast<BYTE*>(text),
                               &size);
    RegCloseKey(k);
    return rc == ERROR_SUCCESS && type == REG_SZ ? text : "";
}

int32_t StoredWord(const std::string& bin, int word) {
    qor::AgentSettings s;
    s.ReadConfigFile((bin + "QorAgent.Set").c_str());
    return s.Word(word);
}

TEST_F(Agent, SignsOnTakesALowerCaseAnswerAndSendsOffLast) {
    manager.Queue(manager_test::Answer::Text, "yes^max_display_lines=30^");
    Proc p;
    HWND main = StartWithWindow(0, &p);
    ASSERT_NE(main, nullptr);
    // Status, settings (already with the answer's value), and the sign-on again.
    ASSERT_TRUE(manager.WaitForRecords(4, 20000)) << Log();
    ASSERT_TRUE(WaitForLog("The SignOnThread has ended..."));
    const std::string date = StoredSettingsDate();
    EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d\d/\d\d/20\d\d \d\d:\d\d)"))) << date;
    EXPECT_EQ(StoredWord(bin, qor::sw::MAX_DISPLAY_LINES), 30);
    EXPECT_NE(Log().find("App::Send() - New settings received at start up. Changing settings..."),
              std::string::npos);
    Close(p, main);
    ASSERT_TRUE(manager.WaitForRecords(7, 10000));
    const std::vector<std::string> expected = {
        StatusOf("-hidden", "", "ON"),
        SettingsOf(30),
        StatusOf("-hidden", date, "ON"),
        SettingsOf(30),
        "#ERROR,4,",
        SettingsOf(30),
        StatusOf("-hidden", date, "OFF"),
    };
    const std::vector<std::string> texts = manager.Texts();
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(texts[i], expected[i]) << "record " << i;
    // The Collector has ended: nothing more can come after OFF.
}

TEST_F(Agent, ClosedWhileTheManagerStillOwesItsAnswerOffIsLast) {
    struct Case {
        manager_test::Answer answer;
        DWORD delayMs;
    } cases[] = {{manager_test::Answer::None, 0},
                 {manager_test::Answer::Late, 1200},
                 {manager_test::Answer::Late, 1800}};
    for (const Case& c : cases) {
        manager_test::ManagerStandIn late;
        ASSERT_TRUE(late.listening());
        manager_port = late.port();
        late.SetDefault(manager_test::Answer::None);
        late.Queue(c.answer, "YES^MAX_DISPLAY_LINES=33^", c.delayMs);
        Proc p;
        HWND main = StartWithWindow(0, &p);
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(late.WaitForAccepted(1, 15000));
        Close(p, main); // while the sign-on waits for the answer
        // The Collector has ended: whatever it sent is accepted within the window.
        ASSERT_TRUE(late.WaitForRecordWith("^OFF^", 10000));
        ASSERT_TRUE(late.WaitForAllComplete(10000));
        const size_t n = late.Records().size();
        EXPECT_FALSE(late.WaitForAccepted(n + 1, 2000)) << "a record after OFF";
        const std::vector<std::string> texts = late.Texts();
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[0].compare(0, 11, "QOR_STATUS^"), 0) << texts[0];
        EXPECT_NE(texts[0].find("^ON^"), std::string::npos) << texts[0];
        EXPECT_EQ(texts.back().find("^OFF^"), texts.back().rfind("^OFF^")) << texts.back();
        EXPECT_NE(texts.back().find("^OFF^"), std::string::npos) << "OFF last: " << texts.back();
        for (size_t i = 1; i < texts.size(); ++i)
            EXPECT_EQ(texts[i].find("^ON^"), std::string::npos) << "a second sign-on: " << i;
        DeleteFileA(log_path.c_str());
    }
}

TEST_F(Agent, AManagerThatAlwaysSendsSettingsGetsThreeRounds) {
    manager.SetDefault(manager_test::Answer::Text, "YES^MAX_DISPLAY_LINES=31^");
    Proc p;
    HWND main = StartWithWindow(0, &p);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(manager.WaitForRecords(6, 30000)) << Log();
    // A fourth round would follow at once.
    EXPECT_FALSE(manager.WaitForRecords(7, 3000));
    EXPECT_TRUE(WaitForLog("The SignOnThread has ended..."));
    const std::vector<std::string> texts = manager.Texts();
    ASSERT_EQ(texts.size(), 6u);
    for (size_t i = 0; i < texts.size(); i += 2) {
        EXPECT_EQ(texts[i].compare(0, 11, "QOR_STATUS^"), 0) << i << texts[i];
        EXPECT_EQ(texts[i + 1], SettingsOf(31)) << i;
    }
    Close(p, main);
}

TEST_F(Agent, ASilentManagerGetsTheSettingsAfterTheAnswersWait) {
    manager.SetDefault(manager_test::Answer::None);
    Proc p;
    HWND main = StartWithWindow(0, &p);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(manager.WaitForRecords(2, 20000));
    const std::vector<manager_test::Record> r = manager.Records();
    EXPECT_EQ(r[0].bytes, StatusOf("-hidden", "", "ON"));
    EXPECT_EQ(r[1].bytes, SettingsOf(25));
    // Not before the answer's wait ran out (Wine's timer may round a little).
    EXPECT_GE(r[1].acceptedTick - r[0].acceptedTick, 1900u);
    Close(p, main);
}

TEST_F(Agent, TheStopEndsTheSignOnsWaitBeforeTheShutDownGoesOn) {
    manager_port = manager_test::UnusedPort(); // nobody listens: the sign-on waits 30 s
    Proc p;
    HWND main = StartWithWindow(0, &p);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog("App::Send() - Cannot connect to Client: connect() failed:"));
    Close(p, main);
    const std::string log = Log();
    const size_t ended = log.find("The SignOnThread has ended...");
    const size_t terminated = log.find("Tarnex Collector has terminated...");
    ASSERT_NE(ended, std::string::npos) << log;
    ASSERT_NE(terminated, std::string::npos) << log;
    EXPECT_LT(ended, terminated);
}

TEST_F(Agent, AnAbandonedInstanceMutexDoesNotKeepTheNextStartOut) {
    // A process takes "Collector" and dies holding it.
    Proc holder = Launch("\"" + WriterHelper() + "\" none none Collector holdmutex", "");
    ASSERT_NE(holder.process, nullptr);
    procs.push_back(holder);
    ASSERT_TRUE(holder.Ended(30000));
    ASSERT_EQ(holder.ExitCode(), 0u);
    SetStoredMode(0);
    Proc p = StartAgent();
    HWND main = WaitForWindow(p, nullptr, "Tarnex Collector");
    ASSERT_NE(main, nullptr) << "the start was refused";
    EXPECT_FALSE(IsWindowVisible(main));
    Close(p, main);
}

TEST_F(Agent, NotificationsFromAWriterProcessReachTheDocumentsHandlers) {
    SetStoredMode(1);
    Proc p = StartAgent();
    HWND main = WaitForWindow(p, nullptr, "Tarnex Collector");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog("Collector event Name=QOREVENT Opened!"));
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_NE(GetDlgItem(main, 59393), nullptr);
    Proc w = Launch(
        "\"" + WriterHelper() + "\" QORAGENT.DAT QOREVENT QORMUTEX codes 8,9,26,10,13,35", "");
    ASSERT_NE(w.process, nullptr);
    procs.push_back(w);
    ASSERT_TRUE(w.Ended(30000));
    EXPECT_EQ(w.ExitCode(), 0u);
    const std::string pid = "pid=" + std::to_string(w.pid);
    struct Case {
        const char* line;
        bool present;
    };
    // Without modules every entry is unknown: the completion says so (the only line of
    // the transaction handlers at the default trace level), the rest change nothing.
    const Case cases[] = {
        {"OnCustomComplete(WM_QOR_CUSTOM_COMPLETE) pid=", true},
        {"QorMsgQueue dropped notification code 26", true},
        {"QorMsgQueue dropped notification code 13", true},
    };
    // The reader logged its drops before it took the last code; the window thread logs
    // the completion when it handles it.
    EXPECT_TRUE(WaitForMailboxFree());
    const std::string completion = "OnCustomComplete(WM_QOR_CUSTOM_COMPLETE) " + pid + " ";
    EXPECT_TRUE(WaitForLog(completion.c_str()));
    std::string log = Log();
    for (const Case& c : cases) {
        size_t at = log.find(c.line);
        EXPECT_EQ(at != std::string::npos, c.present) << c.line << "\n" << log;
    }
    const size_t complete = log.find(completion);
    ASSERT_NE(complete, std::string::npos) << log;
    EXPECT_NE(log.find("Trans=trans-10-3 ", complete), std::string::npos);
    Close(p, main);
    log = Log();
    EXPECT_NE(log.find("The Tarnex Collector is terminating..."), std::string::npos);
}

TEST_F(Agent, TheDebuggingLibraryIsAskedABoundedNumberOfTimes) {
    ASSERT_TRUE(CopyFileA(DebugHookStandIn().c_str(), (bin + "Debughook.dll").c_str(), FALSE))
        << DebugHookStandIn();
    struct Case {
        const char* answer_at;
        int calls;
        const char* line;
    };
    const Case cases[] = {{"3", 3, "Debughook.dll implemented."},
                          {"1", 1, "Debughook.dll implemented."},
                          {"0", 10, "Debughook.dll SetHHGlobalHook did not answer."}};
    for (const Case& c : cases) {
        std::string record = root + "debughook_" + c.answer_at + ".txt";
        DeleteFileA(record.c_str());
        DeleteFileA(log_path.c_str());
        SetEnvironmentVariableA("QOR_DEBUGHOOK_RECORD", record.c_str());
        SetEnvironmentVariableA("QOR_DEBUGHOOK_ANSWER_AT", c.answer_at);
        Proc p = StartAgent();
        HWND main = WaitForWindow(p, nullptr, "Tarnex Collector");
        SetEnvironmentVariableA("QOR_DEBUGHOOK_RECORD", nullptr);
        SetEnvironmentVariableA("QOR_DEBUGHOOK_ANSWER_AT", nullptr);
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(WaitForLog("QorMsgQueue TID="));
        std::string log = Log();
        size_t loaded = log.find("Debughook.dll loaded");
        size_t outcome = log.find(c.line);
        EXPECT_NE(loaded, std::string::npos) << log;
        EXPECT_NE(outcome, std::string::npos) << c.answer_at << "\n" << log;
        EXPECT_LT(loaded, outcome);
        std::ifstream f(record);
        std::string line;
        int calls = 0;
        while (std::getline(f, line)) {
            ++calls;
            EXPECT_EQ(line, "SetHHGlobalHook " + std::to_string(calls) + " handle");
        }
        EXPECT_EQ(calls, c.calls) << c.answer_at;
        Close(p, main);
    }
    DeleteFileA((bin + "Debughook.dll").c_str());
}

TEST_F(Agent, EndOfTheSessionClosesTheCollectorFirst) {
    SetStoredMode(1);
    Proc p = StartAgent();
    HWND main = WaitForWindow(p, nullptr, "Tarnex Collector");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog("QorMsgQueue TID="));
    char sys[MAX_PATH] = {};
    GetSystemDirectoryA(sys, sizeof sys);
    Proc boot = Launch(std::string("\"") + sys + "\\wineboot.exe\" --end-session", "");
    ASSERT_NE(boot.process, nullptr);
    procs.push_back(boot);
    EXPECT_TRUE(boot.Ended(60000));
    EXPECT_TRUE(p.Ended(30000));
    std::string log = Log();
    size_t asked = log.find("Workstation shutdown requested.");
    size_t closing = log.find("The Tarnex Collector is terminating...");
    ASSERT_NE(asked, std::string::npos) << log;
    ASSERT_NE(closing, std::string::npos) << log;
    EXPECT_LT(asked, closing);
}

TEST_F(Agent, WithTheDefaultModuleItRunsActiveWithTheHooksAndClosesInOrder) {
    std::string module = DefaultModule();
    ASSERT_NE(module.find("MODULE"), std::string::npos);
    PackModule(bin, "NOTEPAD", module);
    SetStoredMode(3); // hidden: no window in the way
    Proc p = StartAgent();
    HWND main = WaitForWindow(p, nullptr, "Tarnex Collector");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog("QorMsgQueue TID="));
    std::string log = Log();
    for (const char* line : {"Setting hooks...", "Current state is Active...",
                             "SendMessageHookProc@ 0x", "GetMessageHookProc@ 0x"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // The block as the hook library sees it from another process.
    HANDLE map = OpenFileMappingA(FILE_MAP_READ, FALSE, "QORAGENT.DAT");
    ASSERT_NE(map, nullptr);
    const uint8_t* v = static_cast<const uint8_t*>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(v + 393352), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(v + 552), "NOTEPAD.EXE");
    EXPECT_NE(*reinterpret_cast<const uint32_t*>(v + 544), 0u);
    EXPECT_NE(*reinterpret_cast<const uint32_t*>(v + 548), 0u);
    UnmapViewOfFile(v);
    CloseHandle(map);
    Close(p, main);
    log = Log();
    size_t released = log.find("GetMsgHookProc Released...");
    size_t ended = log.find("Tarnex Collector has terminated...");
    ASSERT_NE(released, std::string::npos) << log;
    ASSERT_NE(ended, std::string::npos) << log;
    EXPECT_LT(released, ended);
}

TEST_F(Agent, WithoutTheHookLibraryStartUpEnds) {
    ASSERT_TRUE(DeleteFileA((bin + "QorHook.dll").c_str()));
    SetStoredMode(3);
    Proc p = StartAgent();
    EXPECT_TRUE(p.Ended(30000));
    EXPECT_NE(Log().find("QorHook.Dll is not loaded. Cannot set hooks... Terminating..."),
              std::string::npos)
        << Log();
}

TEST_F(Agent, AWritersTransactionReachesTheDayFile) {
    PackModule(bin, "NOTEPAD", DefaultModule());
    SetStoredMode(3);
    Proc p = StartAgent();
    HWND main = WaitForWindow(p, nullptr, "Tarnex Collector");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog("QorMsgQueue TID="));
    // Activation, an update 300 ms later (the response time) and the completion.
    Proc w = Launch("\"" + WriterHelper() +
                        "\" QORAGENT.DAT QOREVENT QORMUTEX transaction 0 90 300 8,9,10",
                    "");
    ASSERT_NE(w.process, nullptr);
    procs.push_back(w);
    ASSERT_TRUE(w.Ended(30000));
    EXPECT_EQ(w.ExitCode(), 0u);
    // The last code was posted to the window thread; the close queues behind it.
    EXPECT_TRUE(WaitForMailboxFree());
    Close(p, main);
    // The closing store writes the completed transaction.
    char key[32];
    snprintf(key, sizeof key, "^%3.3x-", unsigned(w.pid));
    std::vector<std::string> records = DayFileRecords(root + "Log\\");
    std::string found;
    for (const std::string& r : records)
        if (r.find(key) != std::string::npos)
            found = r;
    ASSERT_FALSE(found.empty()) << records.size() << " records\n" << Log();
    std::vector<std::string> f;
    std::stringstream s(found);
    for (std::string item; std::getline(s, item, '^');)
        f.push_back(item);
    ASSERT_GT(f.size(), 10u) << found;
    EXPECT_EQ(f[0], "NPV203");
    EXPECT_EQ(f[3], "writer.exe");
    EXPECT_EQ(f[5], "09");             // completed
    EXPECT_NE(f[6], "0.000") << found; // the response time the update measured
    EXPECT_EQ(f[20], "Notepad") << found;
}

} // namespace
