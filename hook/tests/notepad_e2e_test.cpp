// End to end: the real Collector with the shipped notepad module, Wine's notepad.exe driven
// through the X server by xdotool, and the transactions read back from the day file.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <commctrl.h>

#include "agent_process_fixture.h"
#include "settings_record.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace agent_process;

constexpr int kRounds = 3;
constexpr double kModuleTimeoutSeconds = 120.0; // TIMEOUT of the module
// Columns of the Collector's list.
constexpr int kListStatus = 0, kListExecutable = 13, kListKey = 14;

// Bounded wait for a condition; false when it never held.
template <class F> bool WaitUntil(F done, int limit_ms = 30000) {
    for (int waited = 0; waited < limit_ms; waited += 50) {
        if (done())
            return true;
        Sleep(50);
    }
    return done();
}

// The X window under a top-level window: the key events go there.
unsigned long XWindowOf(HWND h) {
    return static_cast<unsigned long>(
        reinterpret_cast<uintptr_t>(GetPropA(h, "__wine_x11_whole_window")));
}

// Starts xdotool on the X server the session runs on. Wine starts the Unix program but
// gives no handle to wait on: callers wait for the effect instead.
bool Xdotool(const std::string& args) {
    return test_process::StartDetached(std::string(QOR_XDOTOOL) + " " + args);
}

std::string WindowText(HWND h) {
    char t[260] = {};
    GetWindowTextA(h, t, sizeof t);
    return t;
}

// Default settings, with two changes the test needs: fast dialogs are kept in the history
// (the short-transaction exclusion is off) and completions are logged (agent trace level 3).
void WriteSettings(const std::string& path) {
    qor::SettingsRecord r;
    qor::FillSettingsDefaults(r, false);
    r.word[qor::sw::EXCLUDE_MSECS_FLAG] = 0;
    r.word[qor::sw::AGENT_TRACE_LEVEL] = 3;
    r.word[qor::sw::AGENT_AREA_MASK] = 0xFF;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&r), sizeof r);
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

BOOL CALLBACK FindList(HWND h, LPARAM lp) {
    char cls[32] = {};
    GetClassNameA(h, cls, sizeof cls);
    if (std::strcmp(cls, WC_LISTVIEWA) != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(lp) = h;
    return FALSE;
}

// The Collector's transaction list, read from the test's side: the item and its text
// buffer live in the Collector's own memory, where the list control can fill them.
struct RemoteList {
    HWND list = nullptr;
    HANDLE process = nullptr;
    char* remote = nullptr;
    static constexpr SIZE_T kSize = 4096;

    RemoteList(HWND frame, HANDLE p) : process(p) {
        EnumChildWindows(frame, FindList, reinterpret_cast<LPARAM>(&list));
        remote = static_cast<char*>(
            VirtualAllocEx(process, nullptr, kSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
    ~RemoteList() {
        if (remote)
            VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    int Rows() const { return int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }
    std::string Text(int row, int column) const {
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = remote + sizeof item;
        item.cchTextMax = int(kSize - sizeof item);
        if (!WriteProcessMemory(process, remote, &item, sizeof item, nullptr))
            return "<unwritable>";
        SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(row), LPARAM(remote));
        char text[512] = {};
        if (!ReadProcessMemory(process, remote + sizeof item, text, sizeof text - 1, nullptr))
            return "<unreadable>";
        return text;
    }
};

struct NotepadProcess {
    Proc p;
    ~NotepadProcess() {
        if (!p.process)
            return;
        if (!p.Ended()) {
            if (HWND h = FindWindowOf(p.pid, "Notepad", nullptr))
                PostMessageA(h, WM_CLOSE, 0, 0);
            if (!p.Ended(10000))
                TerminateProcess(p.process, 1);
        }
        CloseHandle(p.process);
    }
};

TEST_F(Agent, NotepadDialogsBecomeTransactionsInTheDayFile) {
    ASSERT_TRUE(DayFileRecords(root + "Log\\").empty());
    PackModule(bin, "NOTEPAD", DefaultModule());
    WriteSettings(bin + "QorAgent.Set");
    SetStoredMode(3); // hidden: the Collector's window stays out of notepad's way
    Proc agent = StartAgent();
    HWND main = WaitForWindow(agent, nullptr, "Tarnex Collector");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog("QorMsgQueue TID=")) << Log();

    char sys[MAX_PATH] = {};
    GetSystemDirectoryA(sys, sizeof sys);
    NotepadProcess np;
    np.p = Launch(std::string("\"") + sys + "\\notepad.exe\"", root);
    ASSERT_NE(np.p.process, nullptr);
    HWND frame = WaitForWindow(np.p, "Notepad", nullptr);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(frame) && XWindowOf(frame) != 0; }));
    std::vector<std::string> texts{WindowText(frame)};
    auto visible = [&](const char* cls) {
        HWND h = FindWindowOf(np.p.pid, cls, nullptr);
        return h && IsWindowVisible(h) ? h : nullptr;
    };

    char completed[64];
    std::snprintf(completed, sizeof completed, "OnCustomComplete() Status=Complete Pid=%lu ",
                  np.p.pid);
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The menu posts its command (a start); a key shortcut would send it (no start).
        // The X server refuses the focus while the window is not yet viewable, and then no
        // key arrives: try again, closing a menu that stayed open.
        HWND dialog = nullptr;
        for (int attempt = 0; attempt < 3 && !dialog; ++attempt) {
            if (visible("#32768")) {
                ASSERT_TRUE(Xdotool("key Escape Escape"));
                WaitUntil([&] { return !visible("#32768"); }, 5000);
            }
            ASSERT_TRUE(Xdotool("windowfocus --sync " + std::to_string(XWindowOf(frame)) +
                                " key --delay 100 alt+f o"));
            WaitUntil([&] { return (dialog = visible("#32770")) != nullptr; }, 10000);
        }
        ASSERT_NE(dialog, nullptr) << "no dialog came up";
        texts.push_back(WindowText(dialog));
        // The dialog waiting for the user ends the transaction.
        ASSERT_TRUE(WaitUntil([&] { return Count(Log(), completed) >= size_t(round); })) << Log();
        for (int attempt = 0; attempt < 3 && IsWindow(dialog); ++attempt) {
            ASSERT_TRUE(
                Xdotool("windowfocus --sync " + std::to_string(XWindowOf(dialog)) + " key Escape"));
            WaitUntil([&] { return !IsWindow(dialog); }, 10000);
        }
        ASSERT_FALSE(IsWindow(dialog)) << "the dialog stayed open";
    }
    EXPECT_EQ(Count(Log(), completed), size_t(kRounds)) << Log();

    // The list shows the transactions while the Collector runs.
    {
        RemoteList rows(main, agent.process);
        ASSERT_NE(rows.list, nullptr);
        ASSERT_NE(rows.remote, nullptr);
        const std::string key = std::to_string(np.p.pid) + " "; // "pid tid"
        int listed = 0;
        for (int i = 0; i < rows.Rows(); ++i) {
            if (rows.Text(i, kListKey).rfind(key, 0) != 0)
                continue;
            ++listed;
            EXPECT_EQ(rows.Text(i, kListStatus), "Completed") << i;
            EXPECT_EQ(rows.Text(i, kListExecutable), "NOTEPAD.EXE") << i;
        }
        EXPECT_EQ(listed, kRounds);
    }

    // The closing store writes the last transaction.
    Close(agent, main);
    char key[32];
    std::snprintf(key, sizeof key, "^%3.3lx-", np.p.pid);
    std::vector<std::vector<std::string>> mine;
    for (const std::string& r : DayFileRecords(root + "Log\\"))
        if (r.find(key) != std::string::npos)
            mine.push_back(RecordFields(r));
    ASSERT_EQ(mine.size(), size_t(kRounds)) << Log();
    for (const std::vector<std::string>& f : mine) {
        ASSERT_GT(f.size(), 20u);
        EXPECT_EQ(f[0], "NPV203");
        EXPECT_EQ(f[2], "90");
        EXPECT_EQ(f[3], "NOTEPAD.EXE");
        EXPECT_EQ(f[5], "09"); // completed
        const double response = std::atof(f[6].c_str());
        EXPECT_GT(response, 0.0) << f[6];
        EXPECT_LT(response, kModuleTimeoutSeconds) << f[6];
        EXPECT_EQ(f[20], "Notepad"); // APP_NAME
        // Transaction and title are named after notepad's own windows.
        bool named = false;
        for (const std::string& t : texts)
            named = named || (!t.empty() && (f[9] == t || f[10] == t));
        EXPECT_TRUE(named) << f[9] << " / " << f[10];
    }
}

} // namespace
