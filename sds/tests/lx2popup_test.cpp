// lx2popup.exe as a process. Quiet mode on catalogues set up in the registry: nothing runs
// for an intact one, a damaged one is repaired by the two runs of lx2lspin (or not, and says
// so); popup mode through its warning box and its menu commands.
//
// WINE DIFFERS: Wine's WSCEnumProtocols answers seven fixed base entries, and its
// WSCInstallProvider and WSCDeInstallProvider change nothing. So the catalogue's registry
// half is this fixture, the enumeration is Wine's own, and damage that only the
// enumeration shows (chain lengths, the provider entry's place) is checked on native tables
// in catalogue_rules_test.
#include "provider_test_support.h"
#include "resource.h"
#include "sds_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace providertest;

namespace {

const char kBase[] = "%SystemRoot%\\system32\\mswsock.dll";
const char kCaption[] = "Zelmor SDS Warning";
const char kWarning[] =
    "Zelmor Tarnex has detected a change in the communications protocol.\n\nPlease CLOSE all "
    "your network applications so that Tarnex can resolve the issue.\n\n\nClose your network "
    "applications and then click OK.\n";

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line)
            return true;
    return false;
}

std::string Dump(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += "  " + l + "\n";
    return s;
}

class Popup : public ::testing::Test {
protected:
    void SetUp() override { RemoveRepairFiles(); }
    void TearDown() override {
        for (auto& p : running)
            Close(*p);
        RemoveRepairFiles();
        SetEnvironmentVariableA("QOR_LX2LSP_DELAY_MS", nullptr);
    }

    sdstest::Child& Start(const CaseFolder& f) {
        running.push_back(std::make_unique<sdstest::Child>());
        sdstest::Child& c = *running.back();
        EXPECT_TRUE(c.Start("\"" + f.path + "lx2popup.exe\""));
        return c;
    }

    HWND MainWindow(sdstest::Child& c) {
        return WaitForWindowOf(c.Pid(), "LX2POPUP", nullptr, 20000);
    }

    // The last line of a check or repair; false when it did not come within `ms`.
    bool WaitForLogLine(const std::string& line, DWORD ms = 40000) {
        return sdstest::WaitUntil([&] { return HasLine(RepairLogLines(), line); }, ms);
    }

    // Waits for the warning box, keeps its text in `text` when given, and answers it with
    // `button`; false when no box came or it stayed.
    bool AnswerWarning(sdstest::Child& c, int button, std::string* text = nullptr) {
        HWND box = WaitForWindowOf(c.Pid(), "#32770", kCaption, 20000);
        if (!box)
            return false;
        if (text)
            *text = BoxText(box);
        PostMessageA(box, WM_COMMAND, button, 0);
        return sdstest::WaitUntil([&] { return !IsWindow(box); }, 10000);
    }

    // Asks for Check SDS, then for the warning. Posted messages come in order, so the first
    // box up tells whether Check SDS ran, and whatever an earlier message started has run by
    // then. Returns that box's caption and cancels the box.
    std::string FirstBoxAfterCheckSds(sdstest::Child& c) {
        HWND w = MainWindow(c);
        PostMessageA(w, WM_COMMAND, IDM_CHECK_SDS, 0);
        PostMessageA(w, WM_COMMAND, IDM_DISPLAY_MESSAGE, 0);
        HWND box = WaitForWindowOf(c.Pid(), "#32770", nullptr, 20000);
        if (!box)
            return "(no box)";
        char caption[64] = {};
        GetWindowTextA(box, caption, sizeof caption);
        PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(sdstest::WaitUntil([&] { return !IsWindow(box); }, 10000));
        return caption;
    }

    void Close(sdstest::Child& c) {
        if (!c.Running())
            return;
        if (HWND w = FindWindowOf(c.Pid(), "LX2POPUP", nullptr))
            PostMessageA(w, WM_CLOSE, 0, 0);
        EXPECT_EQ(c.WaitExit(20000), 0) << "lx2popup did not end on WM_CLOSE";
        c.End();
    }

    CatalogueFixture catalogue;
    std::vector<std::unique_ptr<sdstest::Child>> running;
};

CaseFolder Recording(const char* name) {
    return MakeCaseFolder(name, {"recording\\LX2LSPIN.DLL", "recording\\LX2LSP.DLL"});
}

TEST_F(Popup, QuietCheckOfAnIntactCatalogueRunsNothing) {
    catalogue.SetPopup("NO");
    catalogue.SetProviderKey(true);
    catalogue.SetEntries({kBase, kBase, "%systemroot%\\system32\\rsvpsp.dll"});
    const CaseFolder f = Recording("popup_intact");
    sdstest::Child& c = Start(f);
    HWND w = MainWindow(c);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitForLogLine("SDS is ok")) << Dump(RepairLogLines());
    EXPECT_FALSE(IsWindowVisible(w)) << "quiet mode shows no window";
    char title[64] = {};
    GetWindowTextA(w, title, sizeof title);
    EXPECT_STREQ(title, kCaption);
    // The check is over with its last line; the program ending settles that nothing follows.
    Close(c);
    EXPECT_EQ(RepairLogLines(), (std::vector<std::string>{"SDS is ok"}));
    EXPECT_TRUE(Calls(f).empty());
    EXPECT_EQ(GetFileAttributesA(WindowsFile("lx2lspin.inp").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Popup, QuietCheckWithoutTheProviderKeyFindsTheStackOk) {
    catalogue.SetPopup("no");
    catalogue.SetProviderKey(false);
    catalogue.SetEntries({kBase});
    const CaseFolder f = Recording("popup_notinstalled");
    sdstest::Child& c = Start(f);
    ASSERT_TRUE(WaitForLogLine("SDS was not installed, protocol stack appears ok"))
        << Dump(RepairLogLines());
    Close(c);
    EXPECT_TRUE(Calls(f).empty());
}

TEST_F(Popup, QuietRepairOfAForeignPathUninstallsThenInstalls) {
    catalogue.SetPopup("No");
    catalogue.SetProviderKey(true);
    catalogue.SetEntries({kBase, "C:\\Vendor\\filter.dll", kBase});
    const CaseFolder f = Recording("popup_foreign");
    sdstest::Child& c = Start(f);
    ASSERT_TRUE(WaitForLogLine("SDS has been reinstalled")) << Dump(RepairLogLines());
    Close(c);
    const std::string program = f.path + "lx2lspin.exe";
    EXPECT_EQ(RepairLogLines(), (std::vector<std::string>{
                                    "Looking for %SystemRoot%\\ found C:\\Vendor\\filter.dll",
                                    "SDS MUST be reinstalled",
                                    "Process " + program + " /uninstall completed RC=0",
                                    "Process " + program + " /install completed RC=0",
                                    "SDS has been reinstalled",
                                }));
    EXPECT_EQ(Calls(f), (std::vector<std::string>{"UninstInitialize 0 0 0", "InstallLSP"}));
    EXPECT_EQ(GetFileAttributesA(WindowsFile("lx2lspin.inp").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the run's input file stays behind";
    EXPECT_NE(GetFileAttributesA(WindowsFile("lx2lspin.err").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Popup, QuietCheckWithoutAnEntryCountStopsWithTheFatalLine) {
    catalogue.SetPopup("no");
    catalogue.SetProviderKey(true);
    catalogue.SetEntries({"C:\\Vendor\\filter.dll"});
    catalogue.RemoveCount();
    const CaseFolder f = Recording("popup_nocount");
    sdstest::Child& c = Start(f);
    ASSERT_TRUE(WaitForLogLine(
        "Fatal Error: Cannot get value Num_Catalog_Entries from Protocol_Catalog9 key"))
        << Dump(RepairLogLines());
    Close(c);
    EXPECT_EQ(RepairLogLines().size(), 1u) << Dump(RepairLogLines());
    EXPECT_TRUE(Calls(f).empty());
}

TEST_F(Popup, QuietCheckOfAnItemLongerThanItReadsStopsWithEntryUnavailable) {
    catalogue.SetPopup("no");
    catalogue.SetProviderKey(true);
    catalogue.SetEntries({kBase, kBase, kBase});
    catalogue.SetOversizedItem(2);
    const CaseFolder f = Recording("popup_oversized");
    sdstest::Child& c = Start(f);
    const char line[] = "Fatal Error: Protocol_Catalog9\\Catalog_Entries\\PackedCatalogItem string "
                        "incorrect entry 2 of 3 unavailable";
    ASSERT_TRUE(WaitForLogLine(line)) << Dump(RepairLogLines());
    Close(c);
    EXPECT_EQ(RepairLogLines(), (std::vector<std::string>{line}));
    EXPECT_TRUE(Calls(f).empty());
}

TEST_F(Popup, AHangingUninstallIsKilledAndTheInstallSkipped) {
    catalogue.SetPopup("no");
    catalogue.SetProviderKey(true);
    catalogue.SetEntries({"D:\\elsewhere\\filter.dll"});
    const CaseFolder f = MakeCaseFolder("popup_hanging", {"hanging\\LX2LSPIN.DLL"});
    const DWORD start = GetTickCount();
    sdstest::Child& c = Start(f);
    const std::string program = f.path + "lx2lspin.exe";
    ASSERT_TRUE(WaitForLogLine("Command " + program + " /uninstall failed, rc=258", 60000))
        << Dump(RepairLogLines());
    const DWORD took = GetTickCount() - start;
    Close(c);
    EXPECT_GE(took, 29000u) << "killed before its 30 seconds";
    const std::vector<std::string> lines = RepairLogLines();
    EXPECT_TRUE(HasLine(lines, "Wait timeout for " + program + " /uninstall to complete, killed"))
        << Dump(lines);
    EXPECT_FALSE(HasLine(lines, "SDS has been reinstalled")) << Dump(lines);
    EXPECT_EQ(Calls(f), (std::vector<std::string>{"UninstInitialize 0 0 0"}));
    EXPECT_EQ(GetFileAttributesA(WindowsFile("lx2lspin.inp").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Popup, AMissingInstallerLibraryIsAFailedRepair) {
    catalogue.SetPopup("no");
    catalogue.SetProviderKey(false);
    catalogue.SetEntries({kBase, "lx2lsp.dll"});
    const CaseFolder f = MakeCaseFolder("popup_nolibrary", {});
    sdstest::Child& c = Start(f);
    const std::string program = f.path + "lx2lspin.exe";
    ASSERT_TRUE(WaitForLogLine("Command " + program + " /uninstall failed, rc=1"))
        << Dump(RepairLogLines());
    Close(c);
    // lx2lspin's own output lands in the same log, unstamped.
    EXPECT_EQ(RepairLogLines(),
              (std::vector<std::string>{
                  "Zelmor Layered Provider registry key not found, but lx2lsp.dll found in "
                  "protocol stack!",
                  "SDS MUST be reinstalled",
                  "Unable to find layered service provider installation dll",
                  "Zelmor layered service provider installation terminating",
                  "Process " + program + " /uninstall completed RC=1",
                  "Command " + program + " /uninstall failed, rc=1",
              }));
}

TEST_F(Popup, TwoRepairsAtOnceTakeTurns) {
    catalogue.SetPopup("no");
    catalogue.SetProviderKey(true);
    catalogue.SetEntries({"C:\\Vendor\\filter.dll"});
    const CaseFolder f = Recording("popup_twice");
    // Each call lasts a while, so that two unserialised repairs would overlap.
    SetEnvironmentVariableA("QOR_LX2LSP_DELAY_MS", "700");
    Start(f);
    Start(f);
    // Both repairs have ended, either way.
    ASSERT_TRUE(sdstest::WaitUntil(
        [&] {
            int ended = 0;
            for (const std::string& l : RepairLogLines())
                ended += l == "SDS has been reinstalled" || l.compare(0, 8, "Command ") == 0;
            return ended == 2;
        },
        60000))
        << Dump(RepairLogLines());
    const std::vector<std::string> calls = Calls(f);
    const std::vector<std::string> one = {"UninstInitialize 0 0 0", "UninstInitialize done",
                                          "InstallLSP", "InstallLSP done"};
    std::vector<std::string> twice = one;
    twice.insert(twice.end(), one.begin(), one.end());
    EXPECT_EQ(calls, twice) << Dump(calls);
    for (const std::string& l : RepairLogLines())
        EXPECT_EQ(l.find("failed"), std::string::npos) << Dump(RepairLogLines());
}

TEST_F(Popup, WarningBoxCancelRunsNothingAndCheckSdsStaysGreyed) {
    catalogue.SetPopup("yes");
    const CaseFolder f = Recording("popup_cancel");
    sdstest::Child& c = Start(f);
    std::string text;
    ASSERT_TRUE(AnswerWarning(c, IDCANCEL, &text)) << "no warning box";
    EXPECT_EQ(text, kWarning);
    HWND w = MainWindow(c);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(FirstBoxAfterCheckSds(c), kCaption) << "the greyed Check SDS ran";
    EXPECT_TRUE(Calls(f).empty());
    EXPECT_TRUE(RepairLogLines().empty()) << Dump(RepairLogLines());
    Close(c);
    EXPECT_TRUE(Calls(f).empty());
}

TEST_F(Popup, AltQuestionMarkAndAltSlashOpenAbout) {
    catalogue.SetPopup(nullptr);
    const CaseFolder f = Recording("popup_about");
    sdstest::Child& c = Start(f);
    ASSERT_TRUE(AnswerWarning(c, IDCANCEL)) << "no warning box";
    HWND w = MainWindow(c);
    ASSERT_NE(w, nullptr);
    for (const char* keys : {"alt+question", "alt+slash"}) {
        ASSERT_TRUE(TypeInto(w, keys)) << keys;
        HWND about = WaitForWindowOf(c.Pid(), "#32770", "About", 20000);
        ASSERT_NE(about, nullptr) << keys << " opened no About box";
        EXPECT_EQ(BoxText(about), "lx2popup Version 1.0|Tarnex SDS Notification") << keys;
        PostMessageA(about, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(sdstest::WaitUntil([&] { return !IsWindow(about); }, 10000)) << keys;
    }
    Close(c);
    EXPECT_TRUE(Calls(f).empty());
}

TEST_F(Popup, WarningBoxOkReinstallsAndEnablesCheckSds) {
    catalogue.SetPopup(nullptr);
    const CaseFolder f = Recording("popup_ok");
    sdstest::Child& c = Start(f);
    ASSERT_TRUE(AnswerWarning(c, IDOK)) << "no warning box";
    const std::string program = f.path + "lx2lspin.exe";
    ASSERT_TRUE(WaitForLogLine("Process " + program + " /install completed RC=0"))
        << Dump(RepairLogLines());
    EXPECT_EQ(Calls(f), (std::vector<std::string>{"UninstInitialize 0 0 0", "InstallLSP"}));
    HWND w = MainWindow(c);
    ASSERT_NE(w, nullptr);
    PostMessageA(w, WM_COMMAND, IDM_CHECK_SDS, 0);
    HWND check = WaitForWindowOf(c.Pid(), "#32770", "Check SDS", 20000);
    ASSERT_NE(check, nullptr) << "Check SDS stayed greyed";
    EXPECT_EQ(BoxText(check), "Winsock-2 passed the tests.");
    PostMessageA(check, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(sdstest::WaitUntil([&] { return !IsWindow(check); }, 10000));
    Close(c);
    EXPECT_EQ(RepairLogLines(), (std::vector<std::string>{
                                    "Process " + program + " /uninstall completed RC=0",
                                    "Process " + program + " /install completed RC=0",
                                }));
}

TEST_F(Popup, AFailedPopupReinstallLeavesCheckSdsGreyed) {
    catalogue.SetPopup(nullptr);
    const CaseFolder f = MakeCaseFolder("popup_failed", {"bare\\LX2LSPIN.DLL"});
    sdstest::Child& c = Start(f);
    ASSERT_TRUE(AnswerWarning(c, IDOK)) << "no warning box";
    const std::string program = f.path + "lx2lspin.exe";
    ASSERT_TRUE(WaitForLogLine("Command " + program + " /uninstall failed!"))
        << Dump(RepairLogLines());
    EXPECT_EQ(FirstBoxAfterCheckSds(c), kCaption) << "Check SDS was enabled by a failed reinstall";
    Close(c);
    EXPECT_FALSE(HasLine(RepairLogLines(), "Process " + program + " /install completed RC=0"));
}

} // namespace
