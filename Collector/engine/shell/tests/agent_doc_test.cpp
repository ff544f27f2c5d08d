// The document's life inside the Collector's own application object under Xvfb: creation
// from module files written by the module tool, reload, the real hook library and an
// incomplete one, the terminal option stand-in, the SAP reader stand-in, the close order,
// the terminal-server counts with a second process holding the lock, shut-down records,
// recycle and the service notices.
#include <winsock2.h>
#include <windows.h>

#include "agent_app.h"
#include "agent_data.h"
#include "agent_doc.h"
#include "agent_log_control.h"
#include "citrix_count.h"
#include "collector_engine.h"
#include "main_frame.h"
#include "shared_block.h"

#include "qorsapid_standin.h"

#include "bar_window.h"

#include "collector_profile.h"
#include "in_process_collector.h"
#include "manager_standin.h"
#include "process_launch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace collector_profile;

std::string ProgramFolder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p(path);
    return p.substr(0, p.find_last_of('\\') + 1);
}

std::string Relative(const char* rel) {
    std::string r = rel;
    for (char& c : r)
        if (c == '/')
            c = '\\';
    return ProgramFolder() + r;
}

std::string StandinDir() {
    return Relative(QOR_STANDIN_RELATIVE) + "\\";
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
        ++n;
    return n;
}

DWORD RunProgram(const std::string& command, const char* env_name = nullptr,
                 const char* env_value = nullptr) {
    if (env_name)
        SetEnvironmentVariableA(env_name, env_value);
    return test_process::RunToExit(command, 60000);
}

std::vector<std::string> g_boxes;
int RecordBox(HWND, const char* text, const char*, UINT) {
    g_boxes.push_back(text);
    return IDOK;
}

bool g_system = false;
bool FakeSystem() {
    return g_system;
}

int g_counter = 0;

struct Doc : ::testing::Test {
    // The manager client the Collector of each case reports to.
    std::unique_ptr<manager_test::ManagerStandIn> manager;
    qtest::InProcessCollector app;
    std::string work;
    char home[MAX_PATH] = "";

    void SetUp() override {
        ClearProfile();
        GetCurrentDirectoryA(sizeof home, home);
        char temp[MAX_PATH] = "";
        GetTempPathA(sizeof temp, temp);
        work = std::string(temp) + "qor_doc_" + std::to_string(GetCurrentProcessId()) + "_" +
               std::to_string(++g_counter);
        // Process ids come round again under Wine: a folder of an earlier run goes first.
        std::error_code ec;
        std::filesystem::remove_all(work, ec);
        CreateDirectoryA(work.c_str(), nullptr);
        CreateDirectoryA((work + "\\TC").c_str(), nullptr);
        SetCurrentDirectoryA(work.c_str());
        CAgentDoc::SetLibraryFolder(StandinDir());
        CAgentDoc::SetBoxFunction(RecordBox);
        g_boxes.clear();
        g_system = false;
        CAgentApp::SetSystemAccountCheck(FakeSystem);
        manager = std::make_unique<manager_test::ManagerStandIn>();
        ASSERT_TRUE(manager->listening());
        qor::AgentRunState().mgrClientPortOverride = manager->port();
    }
    void TearDown() override {
        Close();
        qor::AgentRunState().mgrClientPortOverride = 0;
        manager.reset();
        SetCurrentDirectoryA(home);
        std::error_code ec;
        std::filesystem::remove_all(work, ec);
        CAgentApp::SetSystemAccountCheck(nullptr);
        ClearProfile();
    }
    // Writes TC\name.dat with the module tool from a plain text.
    void Pack(const std::string& name, const std::string& text) {
        std::string plain = work + "\\" + name + ".txt";
        std::ofstream(plain, std::ios::binary) << text;
        std::string dat = work + "\\TC\\" + name + ".dat";
        ASSERT_EQ(RunProgram("\"" + Relative(QOR_TCPACK_RELATIVE) + "\" \"" + plain + "\" \"" +
                             dat + "\""),
                  0u);
    }
    void Unpack(const std::string& name) { DeleteFileA((work + "\\TC\\" + name + ".dat").c_str()); }

    bool Begin(int state = 1) {
        SetProfileInt("Running Mode", "State", static_cast<DWORD>(state));
        return app.Start(MODE_HIDDEN, [](CAgentApp& a) { Configure(a); });
    }
    static void Configure(CAgentApp& a) {
        // A settings word while the sign-on thread may be reading the record.
        auto set = [&a](int index, int32_t value) {
            a.settings().Update([&](qor::SettingsRecord& r) { r.word[index] = value; });
        };
        set(qor::sw::HOOK_TRACE_LEVEL, 2);
        set(qor::sw::HOOK_AREA_MASK, 0x13);
        set(qor::sw::TRACED_MODULE_COUNT, 2);
        std::snprintf(a.settings().Record().TracedModuleBytes(0), 32, "NOTEPAD.EXE");
        std::snprintf(a.settings().Record().TracedModuleBytes(1), 32, "CALC.EXE");
        set(qor::sw::UPDATE_SYMPATHY_TIME, 310);
        set(qor::sw::SIZEMOVE_SYMPATHY_TIME, 320);
        set(qor::sw::FOCUS_SYMPATHY_TIME, 330);
        set(qor::sw::TITLE_STYLE, 1033);
        set(qor::sw::SAP_GUI_ID_DISABLE, 0);
        // Every line of the document, whatever its level.
        qor::AgentLog().traceLevel = 4;
        qor::AgentLog().areaMask = 0xFF;
    }
    void Close() { app.Close(); }
    std::string NewLog() { return app.NewLog(); }
    CAgentDoc* doc() { return app->ActiveDoc(); }
    // A settings word while the sign-on thread may be reading the record.
    void SetWord(int index, int32_t value) {
        app->settings().Update([&](qor::SettingsRecord& r) { r.word[index] = value; });
    }
    void Pump() { app.Pump(); }
};

const char kNotepad[] = "MODULE = NOTEPAD.EXE\r\nAPP_NAME = Notepad\r\nAPP_ID = 90\r\n"
                        "LANGUAGE = EN\r\nTIMEOUT = 120000\r\nSTART = 0x0111\r\nEND = 0x0121\r\n"
                        "REGISTER_TN3270_OPTION = TRUE\r\n";
const char kCalc[] = "MODULE = CALC.EXE\r\nSTART = 0x0100\r\nUPDATE = 0x000F\r\n";
const char kWordpad[] = "MODULE = WORDPAD.EXE\r\nAPP_NAME = Wordpad\r\nSTART = 0x0102\r\n";

uint32_t Word(const void* base, size_t offset) {
    return *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(base) + offset);
}

TEST_F(Doc, CreationFillsTheSharedBlockAndSetsTheRealHooks) {
    Pack("a", kNotepad);
    Pack("b", kCalc);
    ASSERT_TRUE(Begin());
    ASSERT_NE(doc(), nullptr);
    EXPECT_FALSE(doc()->incomplete());
    qor::SharedMemory* m = qor::SharedView();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Word(m, 393352), 2u);
    std::string names[2] = {m->Applications[0].ModuleName, m->Applications[1].ModuleName};
    int n = names[0] == "NOTEPAD.EXE" ? 0 : 1;
    EXPECT_EQ(names[n], "NOTEPAD.EXE");
    EXPECT_EQ(names[1 - n], "CALC.EXE");
    EXPECT_STREQ(m->Applications[n].AppName, "Notepad");
    EXPECT_STREQ(m->Applications[1 - n].AppName, "Custom");
    EXPECT_EQ(m->Applications[n].Start[0].Message, 0x0111u);
    EXPECT_EQ(m->Applications[n].Timeout, 120000);
    EXPECT_EQ(m->Applications[1 - n].Update[0].Message, 0x000Fu);
    // Settings words and trace names at their offsets.
    EXPECT_EQ(Word(m, 0), 310u);
    EXPECT_EQ(Word(m, 4), 320u);
    EXPECT_EQ(Word(m, 8), 330u);
    EXPECT_EQ(m->Notification.TitlesInZOrder, 1);
    EXPECT_EQ(Word(m, 395252), 2u);
    EXPECT_EQ(Word(m, 395256), 0x13u);
    EXPECT_EQ(Word(m, 395260), 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(m) + 395264, "NOTEPAD.EXE");
    EXPECT_STREQ(reinterpret_cast<const char*>(m) + 395264 + 32, "CALC.EXE");
    EXPECT_STREQ(reinterpret_cast<const char*>(m) + 12, qor::AgentLog().folder);
    EXPECT_EQ(Word(m, 540), static_cast<uint32_t>(qor::AgentLog().sizeLimitKb));
    // The real hook library's two hooks, their handles in the block.
    EXPECT_TRUE(doc()->hooks_set());
    ASSERT_NE(CAgentDoc::CallWndProcHook(), nullptr);
    ASSERT_NE(CAgentDoc::GetMessageHook(), nullptr);
    EXPECT_EQ(Word(m, 544),
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(CAgentDoc::CallWndProcHook())));
    EXPECT_EQ(Word(m, 548),
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(CAgentDoc::GetMessageHook())));
    EXPECT_NE(GetModuleHandleA((StandinDir() + "QorHook.dll").c_str()), nullptr);
    std::string log = NewLog();
    for (const char* line :
         {"QOR Version V2.0.3 running", "Setting hooks...", "Current state is Active...",
          "Tn3270 not started, SDS not installed", "SDS is not installed. Cannot load the LX2API",
          "Successfully loaded QorSapId.DLL; Version: 2.0.0", "Running in hidden mode...",
          "Include/Exclude/Alias functions are enabled..."})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_TRUE(doc()->sap_loaded());
}

LRESULT CALLBACK CountingProc(HWND w, UINT m, WPARAM wp, LPARAM lp);
UINT g_refresh = 0;
int g_refreshes = 0;
LRESULT CALLBACK CountingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (g_refresh && m == g_refresh)
        ++g_refreshes;
    return DefWindowProcA(w, m, wp, lp);
}

HWND RefreshListener() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QorDocTestRefresh";
    RegisterClassA(&wc);
    g_refresh = RegisterWindowMessageA("WM_QOR_REFRESH");
    g_refreshes = 0;
    return CreateWindowA("QorDocTestRefresh", "refresh listener", WS_OVERLAPPED, 0, 0, 10, 10,
                         nullptr, nullptr, wc.hInstance, nullptr);
}

TEST_F(Doc, ReloadResetsChangedRecordsBroadcastsAndSetsTheHooksAgain) {
    Pack("a", kNotepad);
    Pack("b", kCalc);
    ASSERT_TRUE(Begin());
    qor::SharedMemory* m = qor::SharedView();
    int calc = std::string(m->Applications[0].ModuleName) == "CALC.EXE" ? 0 : 1;
    int notepad = 1 - calc;
    m->Applications[calc].LastPid = 55;
    m->Applications[notepad].LastPid = 66;
    HWND listener = RefreshListener();
    ASSERT_NE(listener, nullptr);
    // calc's place goes to another module.
    Unpack("b");
    Pack("b", kWordpad);
    app.MarkLog();
    ASSERT_TRUE(doc()->LoadApplicationData());
    Pump();
    EXPECT_EQ(g_refreshes, 1);
    EXPECT_EQ(m->ApplicationCount, 2u);
    int wordpad = std::string(m->Applications[0].ModuleName) == "WORDPAD.EXE" ? 0 : 1;
    EXPECT_STREQ(m->Applications[wordpad].ModuleName, "WORDPAD.EXE");
    EXPECT_EQ(m->Applications[wordpad].LastPid, 0u);
    EXPECT_EQ(m->Applications[wordpad].Update[0].Message, 0u);
    EXPECT_STREQ(m->Applications[1 - wordpad].ModuleName, "NOTEPAD.EXE");
    if (1 - wordpad == notepad) {
        EXPECT_EQ(m->Applications[notepad].LastPid, 66u);
    }
    EXPECT_TRUE(doc()->hooks_set());
    EXPECT_NE(m->CallWndProcHook, 0u);
    std::string log = NewLog();
    // Released before the reload and once more by the re-set; set by the reload and by it.
    EXPECT_EQ(Count(log, "Releasing hooks..."), 2) << log;
    EXPECT_EQ(Count(log, "SendMessageHookProc@ 0x"), 2) << log;
    char line[80];
    std::snprintf(line, sizeof line, "Refreshing application data..Msg(%04X).", g_refresh);
    EXPECT_NE(log.find(line), std::string::npos) << log;
    DestroyWindow(listener);
}

TEST_F(Doc, ReloadWhileIdleSetsNothingAndBroadcastsNothing) {
    Pack("a", kNotepad);
    ASSERT_TRUE(Begin(0));
    EXPECT_FALSE(doc()->hooks_set());
    EXPECT_EQ(CAgentDoc::CallWndProcHook(), nullptr);
    HWND listener = RefreshListener();
    app.MarkLog();
    ASSERT_TRUE(doc()->LoadApplicationData());
    Pump();
    EXPECT_EQ(g_refreshes, 0);
    EXPECT_EQ(CAgentDoc::CallWndProcHook(), nullptr);
    std::string log = NewLog();
    EXPECT_EQ(log.find("Refreshing application data"), std::string::npos);
    EXPECT_NE(log.find("Current state is Idle..."), std::string::npos);
    DestroyWindow(listener);
}

struct HookFailureCase {
    const char* folder; // below the stand-ins' folder; null: an empty folder
    const char* line;
    const char* box; // null: no box
    bool errorRecord;
};

TEST_F(Doc, MissingOrIncompleteHookLibraryEndsStartUp) {
    const HookFailureCase cases[] = {
        {nullptr, "QorHook.Dll is not loaded. Cannot set hooks... Terminating...", nullptr, false},
        {"hookparts", "ERROR 11 AgentDoc.SetHooks() SendMessageHookProc not found, terminating!",
         "Cannot set Send Message Hook. Press enter to terminate application.", true},
    };
    for (const HookFailureCase& c : cases) {
        Pack("a", kNotepad);
        CAgentDoc::SetLibraryFolder(c.folder ? StandinDir() + c.folder : work);
        g_boxes.clear();
        EXPECT_FALSE(Begin()) << c.line;
        std::string log = NewLog();
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        if (c.box) {
            ASSERT_EQ(g_boxes.size(), 1u);
            EXPECT_EQ(g_boxes[0], c.box);
        } else {
            EXPECT_TRUE(g_boxes.empty());
        }
        // Nothing of the refused document is left: no view, no hooks, no library.
        EXPECT_EQ(qor::SharedView(), nullptr);
        EXPECT_EQ(CAgentDoc::CallWndProcHook(), nullptr);
        EXPECT_EQ(app->collector_event(), nullptr);
        app->ExitInstance();
        app.reset();
        // No sign-on ran; the shut-down adds its error, settings and OFF records.
        const size_t expected = c.errorRecord ? 4 : 3;
        ASSERT_TRUE(manager->WaitForRecords(expected, 10000));
        EXPECT_FALSE(manager->WaitForRecords(expected + 1, 2000));
        const std::vector<std::string> texts = manager->Texts();
        ASSERT_EQ(texts.size(), expected);
        EXPECT_EQ(texts[0] == "#ERROR,5,", c.errorRecord) << texts[0];
        EXPECT_EQ(texts[expected - 3], "#ERROR,4,");
        manager = std::make_unique<manager_test::ManagerStandIn>();
        qor::AgentRunState().mgrClientPortOverride = manager->port();
    }
}

struct OptionCase {
    int32_t traceIo, buffer, rule, taskbar, language;
    const char* tail;
};

TEST_F(Doc, TerminalOptionLineStartAndClose) {
    Pack("a", kNotepad);
    ASSERT_TRUE(Begin());
    const OptionCase cases[] = {
        {0, 0, 0, 1007, 25, "Dov3270.exe /E NOTEPAD.EXE   /C 037"},
        {0, 0, 0, 1008, 0, "Dov3270.exe /E NOTEPAD.EXE   /I /C 273"},
        {1, 0, 1, 1009, 8, "Dov3270.exe /E NOTEPAD.EXE  /T IO RULE /IM /C 871"},
        {0, 1, 0, 1007, 17, "Dov3270.exe /E NOTEPAD.EXE  /T BUFFER  /C 285"},
    };
    for (const OptionCase& c : cases) {
        SetWord(qor::sw::TN3270_TRACE_IO, c.traceIo);
        SetWord(qor::sw::TN3270_BUFFER, c.buffer);
        SetWord(qor::sw::TN3270_RULE, c.rule);
        SetWord(qor::sw::TASKBAR_ICON, c.taskbar);
        SetWord(qor::sw::TN_3270_HOST_LANGUAGE, c.language);
        EXPECT_EQ(doc()->BuildTn3270CommandLine(), c.tail);
    }
    SetWord(qor::sw::DISABLE_TN3270, 1);
    EXPECT_EQ(doc()->BuildTn3270CommandLine(), "");
    SetWord(qor::sw::DISABLE_TN3270, 0);

    std::string out = work + "\\dov3270.log";
    SetEnvironmentVariableA("QOR_DOV3270_LOG", out.c_str());
    app.MarkLog();
    doc()->StartTn3270Option();
    ASSERT_TRUE(doc()->option_running());
    HWND option = nullptr;
    for (int i = 0; i < 500 && !option; ++i) {
        option = FindWindowA("DOV3270", "Tarnex TN3270 Option");
        if (!option)
            Sleep(20);
    }
    ASSERT_NE(option, nullptr);
    EXPECT_TRUE(doc()->IsTn3270Running());
    std::string line = ReadFile(out);
    EXPECT_NE(line.find("Dov3270.exe\" /E NOTEPAD.EXE  /T BUFFER  /C 285"), std::string::npos)
        << line;
    EXPECT_EQ(line.find('"'), 0u) << line;
    // Started once only.
    doc()->StartTn3270Option();
    doc()->StopTn3270Option();
    HANDLE p =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, doc()->option_process_id());
    if (p) {
        EXPECT_EQ(WaitForSingleObject(p, 30000), WAIT_OBJECT_0);
        CloseHandle(p);
    }
    EXPECT_FALSE(doc()->IsTn3270Running());
    EXPECT_FALSE(doc()->option_running());
    std::string after = ReadFile(out);
    EXPECT_EQ(Count(after, "Dov3270.exe"), 1);
    EXPECT_NE(after.find("closed"), std::string::npos);
    std::string log = NewLog();
    EXPECT_NE(log.find("Executing: Dov3270.exe Dov3270.exe /E NOTEPAD.EXE"), std::string::npos);
    EXPECT_NE(log.find("Terminating Dov3270.exe..."), std::string::npos);
    EXPECT_NE(log.find("Dov3270.exe terminated with RC=0"), std::string::npos) << log;
    SetEnvironmentVariableA("QOR_DOV3270_LOG", nullptr);
}

TEST_F(Doc, SapIdentificationRequestsAndRetries) {
    ASSERT_TRUE(Begin());
    ASSERT_TRUE(doc()->sap_loaded());
    HMODULE sap = GetModuleHandleA((StandinDir() + "QorSapId.dll").c_str());
    ASSERT_NE(sap, nullptr);
    auto answer = reinterpret_cast<StandinSapAnswerFn>(
        reinterpret_cast<void*>(GetProcAddress(sap, "StandinSapAnswer")));
    auto calls = reinterpret_cast<StandinSapCallsFn>(
        reinterpret_cast<void*>(GetProcAddress(sap, "StandinSapCalls")));
    ASSERT_TRUE(answer && calls);
    struct Case {
        int32_t selection, first, later;
        bool ok;
        int32_t request, callCount;
        const char* code;
    } cases[] = {
        {1083, 0, 0, true, 1, 1, "01"},  {1088, 0, 0, true, 6, 1, "06"},
        {1090, 0, 0, true, 5, 1, "05"},  {1084, 1, 0, true, 2, 2, "02"},
        {1085, 1, 7, false, 3, 2, "03"},
    };
    for (const Case& c : cases) {
        SetWord(qor::sw::SAP_GUI_ID_SELECTION, c.selection);
        doc()->ReadSettings();
        answer(c.first, c.later, "PRD");
        char out[256] = "";
        app.MarkLog();
        EXPECT_EQ(doc()->GetSapId(nullptr, out), c.ok) << c.selection;
        int32_t request = 0, wait = 0;
        EXPECT_EQ(calls(&request, &wait), c.callCount);
        EXPECT_EQ(request, c.request);
        EXPECT_EQ(wait, 30);
        EXPECT_STREQ(doc()->sap_code(), c.code);
        if (c.ok)
            EXPECT_STREQ(out, "PRD");
        else
            EXPECT_NE(NewLog().find("Error getting SAP ID info; Rc = 7"), std::string::npos);
    }
    // Disabled: no call at all.
    SetWord(qor::sw::SAP_GUI_ID_DISABLE, 1);
    app.MarkLog();
    doc()->ReadSettings();
    EXPECT_NE(NewLog().find("The R/3 ID Collection has been disabled."), std::string::npos);
    answer(0, 0, "X");
    char out[256] = "";
    EXPECT_FALSE(doc()->GetSapId(nullptr, out));
    EXPECT_EQ(calls(nullptr, nullptr), 0);
}

// The reader library itself (beside a copy of the hook library) names an SAP GUI
// transaction from a status bar of this process; a notification of another process that
// names the bar does not get it asked.
TEST_F(Doc, SapGuiTransactionIsNamedThroughTheReaderLibrary) {
    const std::string lib = work + "\\lib\\";
    CreateDirectoryA(lib.c_str(), nullptr);
    ASSERT_TRUE(
        CopyFileA((StandinDir() + "QorHook.dll").c_str(), (lib + "QorHook.dll").c_str(), FALSE));
    ASSERT_TRUE(
        CopyFileA(Relative(QOR_SAPID_RELATIVE).c_str(), (lib + "QorSapId.dll").c_str(), FALSE));
    CAgentDoc::SetLibraryFolder(lib);
    Pack("a", "MODULE = SAPLOGON.EXE\r\nAPP_NAME = SAP Logon\r\nAPP_ID = 3\r\n"
              "START = 0x0111\r\nUPDATE = 0x000F\r\n");
    ASSERT_TRUE(Begin());
    ASSERT_TRUE(doc()->sap_loaded());
    ASSERT_NE(GetModuleHandleA((lib + "QorSapId.dll").c_str()), nullptr);
    qor::SharedMemory* m = qor::SharedView();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->Applications[0].AppId, 3);

    sapid_test::BarPicture picture(*qor::sapid::LayoutForHeight(22), "QA2 (1) 100 INS 12", 400, 12);
    sapid_test::BarState state;
    state.picture = &picture;
    HWND host = sapid_test::CreateBarHost(400);
    HWND bar = sapid_test::CreateBar(host, 400, 22, 59393, state);
    ASSERT_NE(bar, nullptr);
    const uint32_t self = GetCurrentProcessId();
    // The same bar, named in a notification of another process and of its own.
    struct Case {
        uint32_t pid;
        const char* id;
        const char* selection;
        std::vector<WPARAM> commands;
    } const cases[] = {
        {self + 4, "N/A", "07", {}},
        {self, "QA2", "05", {2205}},
    };
    m->Applications[0].StatusBarWindow = uint32_t(reinterpret_cast<uintptr_t>(bar));
    for (const Case& c : cases) {
        qor::NotificationCopy n;
        n.entry = 0;
        n.block.Pid = c.pid;
        n.block.Tid = 7;
        n.block.EntryIndex = 0;
        n.block.ApplicationType = 3;
        std::snprintf(n.block.Exe, sizeof n.block.Exe, "saplogon.exe");
        std::snprintf(n.block.Trans, sizeof n.block.Trans, "Orders");
        n.code = qor::QOR_CUSTOM_ACTIVATE;
        doc()->engine()->OnCustomActivate(n);
        n.code = qor::QOR_CUSTOM_UPDATE;
        doc()->engine()->OnCustomUpdate(n);
        const qor::ViewData* r = doc()->store()->GetDataPointer({c.pid, 7, false});
        ASSERT_NE(r, nullptr) << c.pid;
        EXPECT_STREQ(r->SapId, c.id) << c.pid;
        EXPECT_STREQ(r->SapSelection, c.selection) << c.pid;
        // What the reader posted is queued by the time it returns.
        sapid_test::DrainQueue();
        EXPECT_EQ(state.commands, c.commands) << c.pid;
        state.commands.clear();
    }
    DestroyWindow(host);
}

TEST_F(Doc, CloseReleasesHooksBeforeTheViewAndEmptiesTheStore) {
    Pack("a", kNotepad);
    ASSERT_TRUE(Begin());
    qor::CAgentData* store = doc()->store();
    ASSERT_NE(store, nullptr);
    // One finished and one unfinished transaction.
    store->MAPCreateData(101, 1, 9, 0.0f, false);
    store->MAPCreateData(102, 2, 2, 0.0f, false);
    ASSERT_EQ(store->Count(), 2u);
    app.MarkLog();
    Close();
    std::string log = NewLog();
    size_t release = log.find("Releasing hooks...");
    size_t freed = log.find("ViewData freed @ 0x");
    size_t unloaded = log.find("QorHook.DLL unloaded");
    ASSERT_NE(release, std::string::npos) << log;
    ASSERT_NE(freed, std::string::npos) << log;
    EXPECT_LT(release, freed);
    EXPECT_LT(unloaded, freed);
    EXPECT_EQ(Count(log, "ViewData freed @ 0x"), 2);
    EXPECT_EQ(qor::SharedView(), nullptr);
    EXPECT_EQ(CAgentDoc::CallWndProcHook(), nullptr);
    EXPECT_EQ(CAgentDoc::GetMessageHook(), nullptr);
    EXPECT_EQ(GetModuleHandleA((StandinDir() + "QorHook.dll").c_str()), nullptr);
}

TEST_F(Doc, CitrixCloseRuleWithUseCountTwo) {
    ASSERT_TRUE(Begin());
    qor::SharedMemory* m = qor::SharedView();
    m->CitrixFlag = 1;
    m->CitrixUseCount = 2;
    app.MarkLog();
    EXPECT_FALSE(doc()->CanCloseFrame(app->MainFrame()));
    EXPECT_EQ(m->CitrixUseCount, 1);
    EXPECT_TRUE(doc()->CanCloseFrame(app->MainFrame()));
    EXPECT_EQ(m->CitrixUseCount, 0);
    std::string log = NewLog();
    EXPECT_NE(log.find("CanCloseFrame() Citrix use count 1, cannot close"), std::string::npos);
    EXPECT_NE(log.find("CanCloseFrame() Citrix use count 0, closing Collector."),
              std::string::npos);
    // A second instance's start adds one use.
    m->CitrixUseCount = 1;
    app->CheckCitrixStart();
    EXPECT_EQ(m->CitrixUseCount, 2);
    m->CitrixFlag = 0;
    app->CheckCitrixStart();
    EXPECT_EQ(m->CitrixUseCount, 2);
}

TEST_F(Doc, CitrixUserCountFile) {
    ASSERT_TRUE(Begin());
    std::string path = work + "\\CitrixUsers";
    qor::CitrixUserCount count(path);
    count.SetLockRetries(3, 10);
    app.MarkLog();
    // No file: created with 1.
    EXPECT_EQ(count.Increment(2), qor::CitrixUserCount::Start::Counted);
    EXPECT_EQ(ReadFile(path), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(count.Increment(2), qor::CitrixUserCount::Start::Counted);
    EXPECT_EQ(count.Read(), 2u);
    // Limit reached.
    EXPECT_EQ(count.Increment(2), qor::CitrixUserCount::Start::Refused);
    EXPECT_EQ(count.Read(), 2u);
    EXPECT_NE(NewLog().find("Citrix Global user count 2 exceeded user 3 not started."),
              std::string::npos);
    // A lock held by another process past the retries.
    std::string tag = std::to_string(GetCurrentProcessId());
    std::string ready_name = "QorDocTestReady" + tag, quit_name = "QorDocTestQuit" + tag;
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, ready_name.c_str());
    HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, quit_name.c_str());
    std::string command = "\"" + ProgramFolder() + "doc_test_helper.exe\" lock \"" + path + "\" " +
                          ready_name + " " + quit_name;
    const test_process::Proc holder = test_process::Launch(command);
    ASSERT_NE(holder.process, nullptr);
    ASSERT_EQ(WaitForSingleObject(ready, 30000), WAIT_OBJECT_0);
    app.MarkLog();
    EXPECT_EQ(count.Increment(5), qor::CitrixUserCount::Start::Refused);
    EXPECT_FALSE(count.Decrement());
    std::string log = NewLog();
    EXPECT_NE(log.find("Unable to lock Citrix Global user count, cannot update, abort start."),
              std::string::npos);
    EXPECT_NE(log.find("Cannot lock Citrix Global user count, cannot update!"), std::string::npos);
    SetEvent(quit);
    holder.Ended(30000);
    CloseHandle(holder.process);
    CloseHandle(ready);
    CloseHandle(quit);
    EXPECT_EQ(count.Read(), 2u);
    // Down to 0 and it stays there.
    EXPECT_TRUE(count.Decrement());
    EXPECT_TRUE(count.Decrement());
    EXPECT_TRUE(count.Decrement());
    EXPECT_EQ(ReadFile(path), std::string("\0\0\0\0", 4));
    // Maximum 0 refuses even a count of 0.
    EXPECT_EQ(count.Increment(0), qor::CitrixUserCount::Start::Refused);
    EXPECT_TRUE(count.Delete());
    EXPECT_EQ(count.Read(), 0u);
    // The application counts down only what it counted up.
    app->SetCitrixUserCountPath(path);
    app->DecrementCitrixUserCount();
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(app->IncrementCitrixUserCount());
    EXPECT_TRUE(app->citrix_counted());
    app->DecrementCitrixUserCount();
    app->DecrementCitrixUserCount();
    EXPECT_EQ(app->ReadCitrixUserCount(), 0u);
    EXPECT_FALSE(app->citrix_counted());
}

struct ShutCase {
    bool byCommand;
    std::vector<std::string> heads; // the records' beginnings after the sign-on's two
};

TEST_F(Doc, ShutDownRecordsInOrder) {
    const char kOff[] = "QOR_STATUS^5001^V2.0.3^81^-hidden^NULL^NULL^NULL^OFF^-nosilent\n";
    const ShutCase cases[] = {
        {false, {"#ERROR,4,", "QOR_SETTINGS^MAX_DISPLAY_LINES=25^", kOff}},
        {true, {"QOR_SETTINGS^MAX_DISPLAY_LINES=25^", kOff}},
    };
    for (const ShutCase& c : cases) {
        ASSERT_TRUE(Begin());
        app->set_stopped_by_command(c.byCommand);
        // The sign-on's status and settings first.
        ASSERT_TRUE(manager->WaitForRecords(2, 10000));
        for (int i = 0; i < 100 && app->signon_state() != qor::kSignOnEnded; ++i)
            Sleep(50);
        ASSERT_EQ(app->signon_state(), qor::kSignOnEnded);
        PostMessageA(app->main_hwnd(), WM_CLOSE, 0, 0);
        app->Run();
        app.MarkLog();
        app->ExitInstance();
        ASSERT_TRUE(manager->WaitForRecords(2 + c.heads.size(), 10000));
        EXPECT_FALSE(manager->WaitForRecords(3 + c.heads.size(), 2000)) << "a record after OFF";
        const std::vector<std::string> texts = manager->Texts();
        ASSERT_EQ(texts.size(), 2 + c.heads.size());
        EXPECT_EQ(texts[0].compare(0, 11, "QOR_STATUS^"), 0) << texts[0];
        EXPECT_NE(texts[0].find("^ON^"), std::string::npos) << texts[0];
        EXPECT_EQ(texts[1].compare(0, 13, "QOR_SETTINGS^"), 0) << texts[1];
        for (size_t i = 0; i < c.heads.size(); ++i)
            EXPECT_EQ(texts[2 + i].compare(0, c.heads[i].size(), c.heads[i]), 0)
                << i << ": " << texts[2 + i];
        EXPECT_EQ(texts.back(), kOff);
        EXPECT_EQ(texts[texts.size() - 2], texts[1]) << "settings unchanged since the sign-on";
        std::string log = NewLog();
        EXPECT_NE(log.find("SDS Manager not shutdown, another instance of Tarnex active"),
                  std::string::npos);
        EXPECT_NE(log.find("Tarnex Collector has terminated..."), std::string::npos);
        app.reset();
        // The instance mutex is free again.
        HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, kInstanceMutexName);
        if (mutex) {
            EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
            ReleaseMutex(mutex);
            CloseHandle(mutex);
        }
        manager = std::make_unique<manager_test::ManagerStandIn>();
        qor::AgentRunState().mgrClientPortOverride = manager->port();
    }
}

TEST_F(Doc, RecycleRestartsWithTheNewMode) {
    ASSERT_TRUE(Begin());
    std::string out = work + "\\restart.txt";
    SetEnvironmentVariableA("QOR_ECHO_OUT", out.c_str());
    std::string probe = ProgramFolder() + "doc_test_helper.exe";
    app->set_recycle(true);
    app->set_new_mode("normal");
    app->set_restart_program(probe);
    PostMessageA(app->main_hwnd(), WM_CLOSE, 0, 0);
    app->Run();
    app->ExitInstance();
    // The program by its quoted path; this run's own arguments follow with the new mode.
    const std::string& command = app->restart_command();
    EXPECT_EQ(command.rfind("\"" + probe + "\" ", 0), 0u) << command;
    ASSERT_GE(command.size(), 8u);
    EXPECT_EQ(command.substr(command.size() - 8), " -normal") << command;
    std::string line;
    for (int i = 0; i < 500 && line.empty(); ++i) {
        line = ReadFile(out);
        if (line.empty())
            Sleep(20);
    }
    EXPECT_EQ(line, command);
    app.reset();
    SetEnvironmentVariableA("QOR_ECHO_OUT", nullptr);
}

TEST_F(Doc, ServiceNoticesOnlyAsTheSystemAccount) {
    ASSERT_TRUE(Begin());
    struct Case {
        bool system;
        bool logged;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        g_system = c.system;
        app.MarkLog();
        app->NotifyQorSvc(kSvcCollectorStopping);
        app->StopQorSvc();
        std::string log = NewLog();
        // No QorSvc is installed here: the service manager answers that it does not exist.
        EXPECT_EQ(log.find("Cannot OpenService for user codes rc=1060") != std::string::npos,
                  c.logged)
            << log;
        EXPECT_EQ(log.find("Cannot OpenService rc=1060") != std::string::npos, c.logged) << log;
    }
    g_system = false;
}

} // namespace
