// The Win32 host under Wine: registered message ids shared with another process, registry
// values naming modules, the folder listing.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "process_launch.h"
#include "reading.h"

namespace {

std::string HelperPath() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    return p.substr(0, p.rfind('\\') + 1) + "register_message_helper.exe";
}

// The id that another process gets for the name.
DWORD IdInAnotherProcess(const std::string& name) {
    return test_process::RunToExit("\"" + HelperPath() + "\" " + name, INFINITE);
}

class RegistryKey {
public:
    RegistryKey(HKEY root, const char* path) : root_(root), path_(path) {
        ok_ = RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr) ==
              ERROR_SUCCESS;
    }
    ~RegistryKey() {
        if (ok_) {
            RegCloseKey(key_);
            RegDeleteKeyA(root_, path_.c_str());
        }
    }
    bool Ok() const { return ok_; }
    bool Set(const char* name, const std::string& value) {
        return RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              DWORD(value.size() + 1)) == ERROR_SUCCESS;
    }

private:
    HKEY root_;
    std::string path_;
    HKEY key_ = nullptr;
    bool ok_ = false;
};

} // namespace

TEST(Win32Behaviour, RegisteredMessageMatchesAnotherProcess) {
    Reading r("w32msg");
    r.ReadOne("MODULE=IEXPLORE.EXE\r\nSTART=&WM_ZYT_ON_DOCUMENTCOMPLETE\r\n"
              "END=&WM_QOR_BEHAVIOUR_TEST_OTHER\r\n");
    const DWORD other = IdInAnotherProcess("WM_ZYT_ON_DOCUMENTCOMPLETE");
    ASSERT_GE(other, 0xC000u);
    ASSERT_LE(other, 0xFFFFu);
    const qor::ModuleRecord* m = r.Store.Record(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Start[0].Message, other);
    EXPECT_EQ(m->Start[0].Message, RegisterWindowMessageA("WM_ZYT_ON_DOCUMENTCOMPLETE"));
    // Names differ in case only: the module text is read upper-cased, and the system
    // compares message names without regard to case.
    EXPECT_EQ(m->End[0].Message, IdInAnotherProcess("wm_qor_behaviour_test_other"));
    EXPECT_NE(m->End[0].Message, m->Start[0].Message);
}

TEST(Win32Behaviour, ModuleNamedByRegistryValue) {
    const char* keyPath = "Software\\QorBehaviourTest\\Paths";
    RegistryKey machine(HKEY_LOCAL_MACHINE, keyPath);
    ASSERT_TRUE(machine.Ok()) << "HKEY_LOCAL_MACHINE is not writable in this prefix";
    ASSERT_TRUE(machine.Set("Editor", "  notepad.exe  "));
    ASSERT_TRUE(machine.Set("Short", "x"));
    ASSERT_TRUE(machine.Set("Long", std::string(300, 'L')));
    // A user's own value never names a module: machine-wide behaviour is not his to set.
    RegistryKey user(HKEY_CURRENT_USER, keyPath);
    ASSERT_TRUE(user.Ok());
    ASSERT_TRUE(user.Set("UserOnly", "calc.exe"));
    ASSERT_TRUE(user.Set("Editor", "wordpad.exe"));
    struct Case {
        const char* line;
        const char* name;
    } cases[] = {
        {"MODULE=Software\\QorBehaviourTest\\Paths;Editor", "NOTEPAD.EXE"},
        {"MODULE=Software\\QorBehaviourTest\\Paths;  Editor  ", "NOTEPAD.EXE"},
        {"MODULE=Software\\QorBehaviourTest\\Paths;Short", "SOFTWARE\\QORBEHAVIOURTEST\\PAT"},
        {"MODULE=Software\\QorBehaviourTest\\Paths;Long", "SOFTWARE\\QORBEHAVIOURTEST\\PAT"},
        {"MODULE=Software\\QorBehaviourTest\\Paths;Missing", "SOFTWARE\\QORBEHAVIOURTEST\\PAT"},
        {"MODULE=Software\\QorBehaviourTest\\Paths;UserOnly", "SOFTWARE\\QORBEHAVIOURTEST\\PAT"},
        {"MODULE=Software\\QorBehaviourTest\\None;Editor", "SOFTWARE\\QORBEHAVIOURTEST\\NON"},
    };
    for (const Case& c : cases) {
        Reading r("w32reg");
        r.ReadOne(std::string(c.line) + "\r\n");
        EXPECT_EQ(r.Store.GetModuleName(0), c.name) << c.line;
    }
    Reading r("w32reglm");
    EXPECT_EQ(r.Store.ReadRegistryString(keyPath, "Editor"), "notepad.exe");
    EXPECT_EQ(r.Store.ReadRegistryString(keyPath, "UserOnly"), "");
}

TEST(Win32Behaviour, FolderListing) {
    Reading r("w32list");
    r.Folder.WriteModule("one.dat", "MODULE=ONE.EXE\r\n");
    r.Folder.WriteModule("two.DAT", "MODULE=TWO.EXE\r\n");
    r.Folder.WriteModule("three.txt", "MODULE=THREE.EXE\r\n");
    r.Folder.MakeModuleSubfolder("sub.dat");
    ASSERT_EQ(r.Read(), 1);
    ASSERT_EQ(r.Store.GetModuleCount(), 2);
    std::string names = r.Store.GetModuleName(0) + " " + r.Store.GetModuleName(1);
    EXPECT_TRUE(names == "ONE.EXE TWO.EXE" || names == "TWO.EXE ONE.EXE") << names;
    EXPECT_EQ(CountLoggedContaining("sub.dat"), 0);
    r.Folder.RemoveModuleFolder();
    EXPECT_EQ(r.Read(), 0);
    EXPECT_TRUE(WasLogged("Error: Task Control (\\TC) Directory [" + r.Folder.Root() +
                          "\\TC\\] not found"));
}

TEST(Win32Behaviour, PlatformCurrentDirectory) {
    char buffer[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, buffer);
    EXPECT_EQ(qor::PlatformBehaviorHost().CurrentDirectory(), buffer);
}
