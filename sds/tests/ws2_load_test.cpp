// Where the client library and the manager load the system's socket library from. Each
// program runs from a case folder that also holds a stand-in WS2_32.DLL recording its loads,
// with the loader told to prefer a native copy of ws2_32: a load by bare name then finds the
// stand-in in the program's folder, a load from the system folder the system's library.
#include "sds_protocol.h"
#include "sds_test_support.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sdstest;

namespace {

// Sets an environment variable of this process (and so of its children) while it lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        SetEnvironmentVariableA(name, value.c_str());
    }
    ~ScopedVariable() { SetEnvironmentVariableA(name_, nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
};

// Wine: how a program loads is set per program name under HKCU\Software\Wine\AppDefaults
// (a WINEDLLOVERRIDES set by a Wine process does not reach its children). Here the loader
// prefers a native ws2_32 found on the search path to Wine's own, and, when asked, the
// program is told it runs on Windows 95, the only system where the manager looks for the
// socket library.
class WineProgramSettings {
public:
    WineProgramSettings(const char* program, bool windows95)
        : key_(std::string("Software\\Wine\\AppDefaults\\") + program) {
        ok_ = Set("DllOverrides", "ws2_32", "native,builtin") &&
              (!windows95 || Set("", "Version", "win95"));
    }
    ~WineProgramSettings() {
        RegDeleteKeyA(HKEY_CURRENT_USER, (key_ + "\\DllOverrides").c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str());
    }
    WineProgramSettings(const WineProgramSettings&) = delete;
    WineProgramSettings& operator=(const WineProgramSettings&) = delete;
    bool ok() const { return ok_; }

private:
    bool Set(const std::string& sub, const char* name, const std::string& value) {
        const std::string path = sub.empty() ? key_ : key_ + "\\" + sub;
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            return false;
        const LONG rc =
            RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1));
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }

    std::string key_;
    bool ok_ = false;
};

const char kClient[] = "ws2_load_client.exe";
// The manager under a name of its own, so that its settings reach no other test's manager.
const char kManagerCopy[] = "ws2_load_lx2mgr.exe";

class Ws2Load : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.ok());
        for (const char* file : {kClient, "lx2API.dll"})
            ASSERT_TRUE(CopyFileA((BinFolder() + file).c_str(), (dir + file).c_str(), FALSE))
                << file;
        ASSERT_TRUE(
            CopyFileA((BinFolder() + "lx2mgr.exe").c_str(), (dir + kManagerCopy).c_str(), FALSE));
        ASSERT_TRUE(CopyFileA((BinFolder() + WS2_STANDIN "\\WS2_32.DLL").c_str(),
                              (dir + "WS2_32.DLL").c_str(), FALSE));
    }

    // Runs the client in the case folder; its one output line, or "" when it failed.
    std::string RunClient(const char* mode) {
        const std::string out = dir + mode + ".out";
        Child client;
        if (!client.Start("\"" + dir + kClient + "\" " + mode + " \"" + out + "\"", "", dir))
            return "";
        const long code = client.WaitExit(30000);
        EXPECT_EQ(code, 0) << mode;
        const std::vector<std::string> lines = ReadLines(out);
        return lines.size() == 1 ? lines[0] : "";
    }

    std::vector<std::string> Loads() const { return ReadLines(record); }

    test_folders::ScratchFolder folder{"ws2load"};
    const std::string dir = folder.path() + "\\";
    const std::string record = dir + "loads.txt";
    ScopedVariable recording{"QOR_WS2_STANDIN_RECORD", record};
    WineProgramSettings client{kClient, false};
    ManagerProcess manager; // ended before the folder goes
};

// The set-up itself: a load by bare name gets the stand-in beside the program.
TEST_F(Ws2Load, ABareNameLoadFindsTheStandInBesideTheProgram) {
    // Loaded, without the system library's entry points.
    EXPECT_EQ(RunClient("bare"), "bare 1 0");
    EXPECT_EQ(Loads(), std::vector<std::string>{"loaded by " + dir + kClient});
}

TEST_F(Ws2Load, ClientLibraryLoadsTheSystemsSocketLibrary) {
    ASSERT_TRUE(manager.Start()) << "manager did not come up";
    // A session of socket type opens only after the socket library was loaded.
    EXPECT_EQ(RunClient("session"), "session 1 0");
    EXPECT_EQ(Loads(), std::vector<std::string>{});
}

TEST_F(Ws2Load, ManagerOnWindows95LoadsTheSystemsSocketLibrary) {
    WineProgramSettings win95(kManagerCopy, true);
    ASSERT_TRUE(win95.ok());
    ASSERT_TRUE(manager.Start("", dir + kManagerCopy)) << "manager did not come up";
    // The first line is written after the load; "2.0" says a socket library was found.
    EXPECT_TRUE(WaitForText(dir + "lx2mgr.log",
                            "Socket Data Service Manager on Windows 95 WinSock 2.0 ...", 10000))
        << ReadText(dir + "lx2mgr.log");
    EXPECT_EQ(Loads(), std::vector<std::string>{});
}

} // namespace
