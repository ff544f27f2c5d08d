// lx2lspin.exe as a process: each command line in folders with and without the stand-ins of
// the installer library and the provider, by exit code, output and the calls recorded.
#include "provider_test_support.h"
#include "sds_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace providertest;

namespace {

const char kUsage[] =
    "Invalid usage: lx2lspin /[install, uninstall, checkOS, starttrace, stoptrace] ";
const char kNoInstaller[] = "Unable to find layered service provider installation dll";
const char kInstallEnds[] = "Zelmor layered service provider installation terminating";

enum Folder { kFull, kBare, kInstallerOnly, kEmpty };

CaseFolder Make(Folder f) {
    switch (f) {
    case kFull:
        return MakeCaseFolder("lspin_full", {"recording\\LX2LSPIN.DLL", "recording\\LX2LSP.DLL"});
    case kBare:
        return MakeCaseFolder("lspin_bare", {"bare\\LX2LSPIN.DLL", "bare\\LX2LSP.DLL"});
    case kInstallerOnly:
        return MakeCaseFolder("lspin_installer", {"recording\\LX2LSPIN.DLL"});
    case kEmpty:
        break;
    }
    return MakeCaseFolder("lspin_empty", {});
}

struct Outcome {
    long exitCode;
    std::vector<std::string> output;
    std::vector<std::string> calls;
};

Outcome RunIn(const CaseFolder& f, const std::string& args, const std::string& dir = "") {
    const std::string out = f.path + "out.txt";
    sdstest::Child child;
    Outcome r{-2, {}, {}};
    if (!child.Start("\"" + f.path + "lx2lspin.exe\"" + args, out, dir))
        return r;
    r.exitCode = child.WaitExit(20000);
    r.output = sdstest::ReadLines(out);
    r.calls = Calls(f);
    return r;
}

TEST(Lx2lspin, CommandLinesAgainstStandinFolders) {
    struct Case {
        const char* args;
        Folder folder;
        long exitCode;
        std::vector<std::string> output;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {" /install", kFull, 0, {}, {"InstallLSP"}},
        {" /uninstall", kFull, 0, {}, {"UninstInitialize 0 0 0"}},
        {" /checkOS", kFull, 0, {}, {"CheckOSLevel"}},
        {" /starttrace", kFull, 0, {}, {"SDSStartTrace"}},
        {" /stoptrace", kFull, 0, {}, {"SDSStopTrace"}},
        {" /INSTALL", kFull, 4, {kUsage}, {}},
        {" /checkos", kFull, 4, {kUsage}, {}},
        {"", kFull, 4, {kUsage}, {}},
        {" /install /uninstall", kFull, 4, {kUsage}, {}},
        {" /install", kEmpty, 1, {kNoInstaller, kInstallEnds}, {}},
        {" /uninstall", kEmpty, 1, {kNoInstaller, kInstallEnds}, {}},
        {" /starttrace", kEmpty, 1, {kNoInstaller, kInstallEnds}, {}},
        {" /INSTALL", kEmpty, 4, {kUsage}, {}},
        {" /install",
         kBare,
         4,
         {"Unable to load required installation dll entry point", kInstallEnds},
         {}},
        {" /uninstall",
         kBare,
         4,
         {"Unable to load required uninstall dll entry point",
          "Zelmor layered service provider uninstall terminating"},
         {}},
        {" /checkOS",
         kBare,
         4,
         {"Unable to load required check OS dll entry point",
          "Zelmor layered service provider OS check terminating"},
         {}},
        {" /starttrace",
         kBare,
         4,
         {"Unable to load required library to StartTrace",
          "Zelmor layered service provider StartTrace terminating"},
         {}},
        {" /stoptrace",
         kInstallerOnly,
         4,
         {"Unable to load required library to StopTrace",
          "Zelmor layered service provider StopTrace terminating"},
         {}},
        {" /starttrace",
         kInstallerOnly,
         4,
         {"Unable to load required library to StartTrace",
          "Zelmor layered service provider StartTrace terminating"},
         {}},
        {" /install", kInstallerOnly, 0, {}, {"InstallLSP"}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        const CaseFolder f = Make(c.folder);
        const Outcome r = RunIn(f, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << "row " << i << ":" << c.args;
        EXPECT_EQ(r.output, c.output) << "row " << i << ":" << c.args;
        EXPECT_EQ(r.calls, c.calls) << "row " << i << ":" << c.args;
    }
}

TEST(Lx2lspin, TheCurrentFolderIsNotSearchedForTheLibraries) {
    const CaseFolder planted = Make(kFull);
    const CaseFolder empty = Make(kEmpty);
    // The run records into the planted folder's file: any call would show there.
    SetEnvironmentVariableA("QOR_LX2LSP_RECORD", planted.Calls().c_str());
    const Outcome r = RunIn(empty, " /install", planted.path);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, (std::vector<std::string>{kNoInstaller, kInstallEnds}));
    EXPECT_TRUE(Calls(planted).empty());
}

} // namespace
