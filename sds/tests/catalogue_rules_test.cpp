// The provider catalogue's check rules, the repair's sequence and the installer front end's
// switches, on catalogues and runs made up in tables.
#include "catalogue_rules.h"
#include "installer_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace sds;

namespace {

TEST(CatalogueRules, PopupModeIsOffOnlyForNo) {
    struct Case {
        const char* value; // null: absent, or longer than the value buffer
        size_t size;
        bool popup;
    };
    const Case cases[] = {
        {nullptr, 0, true}, {"no", 3, false},  {"NO", 3, false},    {"nO", 3, false},
        {"no", 2, false},   {"no ", 4, true},  {"yes", 4, true},    {"", 1, true},
        {"n", 2, true},     {"nono", 5, true}, {"no\0x", 5, false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(PopupModeOn(cases[i].value, cases[i].size), cases[i].popup) << "row " << i;
}

TEST(CatalogueRules, EntryKeysCountInTwelveDigits) {
    char out[160];
    ASSERT_TRUE(CatalogueEntryKey(1, out, sizeof out));
    EXPECT_STREQ(out, "SYSTEM\\CurrentControlSet\\Services\\WinSock2\\Parameters\\Protocol_Catalog9"
                      "\\Catalog_Entries\\000000000001");
    ASSERT_TRUE(CatalogueEntryKey(4294967295u, out, sizeof out));
    EXPECT_STREQ(std::strrchr(out, '\\'), "\\004294967295");
    char small[40];
    EXPECT_FALSE(CatalogueEntryKey(1, small, sizeof small));
}

TEST(CatalogueRules, PathRule) {
    struct Case {
        const char* path;
        bool installed;
        PathVerdict verdict;
    };
    const Case cases[] = {
        {"%SystemRoot%\\system32\\mswsock.dll", false, PathVerdict::kFine},
        {"%systemroot%\\System32\\MSWSOCK.DLL", true, PathVerdict::kFine},
        {"%SystemRoot%", false, PathVerdict::kForeign},
        {"%SystemRoot%/system32/x.dll", false, PathVerdict::kForeign},
        {"C:\\WINDOWS\\system32\\mswsock.dll", false, PathVerdict::kForeign},
        {"", true, PathVerdict::kForeign},
        {"lx2lsp.dll", true, PathVerdict::kFine},
        {"LX2LSP.DLL", false, PathVerdict::kProviderWithoutKey},
        {"lx2lsp.dll", false, PathVerdict::kProviderWithoutKey},
        {"C:\\tools\\lx2lsp.dll", true, PathVerdict::kForeign},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(CheckEntryPath(cases[i].path, cases[i].installed), cases[i].verdict)
            << "row " << i << " " << cases[i].path;
}

TEST(CatalogueRules, PackedItemPathStopsAtItsTerminatorOrTheBytesRead) {
    const unsigned char item[] = {'a', 'b', 0, 'c', 'd'};
    EXPECT_EQ(PathOfPackedItem(item, sizeof item), "ab");
    const unsigned char unterminated[] = {'%', 'S', 'y', 's'};
    EXPECT_EQ(PathOfPackedItem(unterminated, sizeof unterminated), "%Sys");
    EXPECT_EQ(PathOfPackedItem(item, 0), "");
}

TEST(CatalogueRules, RecordsPassByNameChainAndPlace) {
    struct Case {
        const char* name;
        int chain;
        size_t index, walked;
        bool passes;
    };
    const Case cases[] = {
        {"MSAFD Tcpip [TCP/IP]", 1, 0, 5, true},
        {"MSAFD Tcpip [TCP/IP]", 2, 0, 5, false},
        {"Zelmor Layered MSAFD Tcpip [TCP/IP]", 2, 1, 5, true},
        {"ZELMOR LAYERED udp", 2, 1, 5, true},
        {"Zelmor Layered MSAFD Tcpip [TCP/IP]", 1, 1, 5, false},
        {"Zelmor Layered MSAFD Tcpip [TCP/IP]", 3, 1, 5, false},
        {"Zelmor Layered", 2, 1, 5, false}, // the prefix ends with a blank
        {"ZELMOR_LAYERED_PROVIDER", 1, 4, 5, true},
        {"ZELMOR_LAYERED_PROVIDER", 1, 3, 5, false},
        {"ZELMOR_LAYERED_PROVIDER", 1, 0, 5, false},
        {"zelmor_layered_provider", 1, 3, 5, true}, // any other name: chain 1 is enough
        {"Other Vendor Layered [TCP/IP]", 3, 2, 5, false},
        {"Other Vendor Layered [TCP/IP]", 2, 2, 5, false},
        {"", 1, 0, 1, true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(RecordPasses({c.name, c.chain}, c.index, c.walked), c.passes)
            << "row " << i << " " << c.name;
    }
}

// A catalogue made up in a table; counts what the check read.
struct FakeCatalogue : CatalogueSource {
    bool installed = true;
    SourceStatus countStatus = SourceStatus::kOk;
    uint32_t count = 0;
    std::map<uint32_t, std::string> paths; // a missing entry's key cannot be opened
    std::map<uint32_t, bool> unreadable;
    EnumStatus enumStatus = EnumStatus::kOk;
    int enumError = 0;
    std::vector<ProtocolRecord> records;
    int enumerations = 0;
    std::vector<uint32_t> pathsRead;

    bool ProviderInstalled() override { return installed; }
    SourceStatus EntryCount(uint32_t& n) override {
        n = count;
        return countStatus;
    }
    SourceStatus EntryPath(uint32_t i, std::string& path) override {
        pathsRead.push_back(i);
        if (unreadable.count(i))
            return SourceStatus::kNoValue;
        auto it = paths.find(i);
        if (it == paths.end())
            return SourceStatus::kNoKey;
        path = it->second;
        return SourceStatus::kOk;
    }
    EnumStatus Enumerate(std::vector<ProtocolRecord>& out, int& error) override {
        ++enumerations;
        out = records;
        error = enumError;
        return enumStatus;
    }
};

struct RecordedLines : LineSink {
    std::vector<std::string> lines;
    void Line(const char* text) override { lines.push_back(text); }
};

const char kBase[] = "%SystemRoot%\\system32\\mswsock.dll";

std::map<uint32_t, std::string> BasePaths(uint32_t n) {
    std::map<uint32_t, std::string> m;
    for (uint32_t i = 1; i <= n; ++i)
        m[i] = kBase;
    return m;
}

// The enumeration of an intact catalogue: two base entries, their two layered entries and
// the provider's own entry last.
std::vector<ProtocolRecord> Intact() {
    return {{"MSAFD Tcpip [TCP/IP]", 1},
            {"MSAFD Tcpip [UDP/IP]", 1},
            {"Zelmor Layered MSAFD Tcpip [TCP/IP]", 2},
            {"Zelmor Layered MSAFD Tcpip [UDP/IP]", 2},
            {"ZELMOR_LAYERED_PROVIDER", 1}};
}

std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += "[" + l + "]";
    return s;
}

TEST(CatalogueCheck, Scenarios) {
    struct Case {
        const char* what;
        void (*setUp)(FakeCatalogue&);
        CheckVerdict verdict;
        std::vector<std::string> lines;
        int enumerations;
    };
    const Case cases[] = {
        {"intact, provider installed",
         [](FakeCatalogue& c) {
             c.count = 5;
             c.paths = BasePaths(5);
             c.records = Intact();
         },
         CheckVerdict::kSound,
         {"SDS is ok\n"},
         1},
        {"intact, provider not installed",
         [](FakeCatalogue& c) {
             c.installed = false;
             c.count = 2;
             c.paths = BasePaths(2);
             c.records = {{"MSAFD Tcpip [TCP/IP]", 1}, {"MSAFD Tcpip [UDP/IP]", 1}};
         },
         CheckVerdict::kSound,
         {"SDS was not installed, protocol stack appears ok\n"},
         1},
        {"another vendor's chain-3 entry",
         [](FakeCatalogue& c) {
             c.count = 6;
             c.paths = BasePaths(6);
             c.records = Intact();
             c.records.insert(c.records.begin() + 2, {"Other Vendor Filter [TCP/IP]", 3});
         },
         CheckVerdict::kRepair,
         {},
         1},
        {"provider entry not last",
         [](FakeCatalogue& c) {
             c.count = 5;
             c.paths = BasePaths(5);
             c.records = Intact();
             std::swap(c.records[3], c.records[4]);
         },
         CheckVerdict::kRepair,
         {},
         1},
        {"layered entry that lost its base",
         [](FakeCatalogue& c) {
             c.count = 5;
             c.paths = BasePaths(5);
             c.records = Intact();
             c.records[2].chainLength = 1;
         },
         CheckVerdict::kRepair,
         {},
         1},
        {"no entries",
         [](FakeCatalogue& c) { c.records = Intact(); },
         CheckVerdict::kSound,
         {"SDS is ok\n"},
         1},
        {"registry counts fewer than the enumeration: the rest is not walked",
         [](FakeCatalogue& c) {
             c.count = 3;
             c.paths = BasePaths(3);
             c.records = {{"MSAFD Tcpip [TCP/IP]", 1},
                          {"Zelmor Layered MSAFD Tcpip [TCP/IP]", 2},
                          {"ZELMOR_LAYERED_PROVIDER", 1},
                          {"Other Vendor Filter [TCP/IP]", 3}};
         },
         CheckVerdict::kSound,
         {"SDS is ok\n"},
         1},
        {"registry counts more than the enumeration: the provider entry is the last returned",
         [](FakeCatalogue& c) {
             c.count = 9;
             c.paths = BasePaths(9);
             c.records = Intact();
         },
         CheckVerdict::kSound,
         {"SDS is ok\n"},
         1},
        {"registry counts more: a provider entry before the last returned still fails",
         [](FakeCatalogue& c) {
             c.count = 9;
             c.paths = BasePaths(9);
             c.records = Intact();
             c.records.push_back({"MSAFD Irda [IrDA]", 1});
         },
         CheckVerdict::kRepair,
         {},
         1},
        {"foreign path",
         [](FakeCatalogue& c) {
             c.count = 3;
             c.paths = BasePaths(3);
             c.paths[2] = "C:\\Vendor\\filter.dll";
             c.records = Intact();
         },
         CheckVerdict::kRepair,
         {"Looking for %SystemRoot%\\ found C:\\Vendor\\filter.dll\n"},
         0},
        {"every foreign path is named",
         [](FakeCatalogue& c) {
             c.count = 3;
             c.paths = {{1, "D:\\a.dll"}, {2, kBase}, {3, "D:\\b.dll"}};
         },
         CheckVerdict::kRepair,
         {"Looking for %SystemRoot%\\ found D:\\a.dll\n",
          "Looking for %SystemRoot%\\ found D:\\b.dll\n"},
         0},
        {"a path is text, never a format",
         [](FakeCatalogue& c) {
             c.count = 1;
             c.paths = {{1, "C:\\%s%n%x%d.dll"}};
         },
         CheckVerdict::kRepair,
         {"Looking for %SystemRoot%\\ found C:\\%s%n%x%d.dll\n"},
         0},
        {"provider library without its key",
         [](FakeCatalogue& c) {
             c.installed = false;
             c.count = 2;
             c.paths = {{1, kBase}, {2, "LX2LSP.DLL"}};
         },
         CheckVerdict::kRepair,
         {"Zelmor Layered Provider registry key not found, but lx2lsp.dll found in protocol "
          "stack!\n"},
         0},
        {"provider library with its key",
         [](FakeCatalogue& c) {
             c.count = 2;
             c.paths = {{1, kBase}, {2, "lx2lsp.dll"}};
             c.records = Intact();
         },
         CheckVerdict::kSound,
         {"SDS is ok\n"},
         1},
        {"no catalogue key",
         [](FakeCatalogue& c) { c.countStatus = SourceStatus::kNoKey; },
         CheckVerdict::kStopped,
         {"Fatal Error: Cannot open Protocol_Catalog9 key!\n"},
         0},
        {"no entry count",
         [](FakeCatalogue& c) { c.countStatus = SourceStatus::kNoValue; },
         CheckVerdict::kStopped,
         {"Fatal Error: Cannot get value Num_Catalog_Entries from Protocol_Catalog9 key\n"},
         0},
        {"an entry's key missing",
         [](FakeCatalogue& c) {
             c.count = 3;
             c.paths = BasePaths(3);
             c.paths.erase(2);
         },
         CheckVerdict::kStopped,
         {"Fatal Error: Cannot open key Protocol_Catalog9\\Catalog_Entries!\n"},
         0},
        {"an entry's item unreadable",
         [](FakeCatalogue& c) {
             c.count = 3;
             c.paths = BasePaths(3);
             c.unreadable[2] = true;
         },
         CheckVerdict::kStopped,
         {"Fatal Error: Protocol_Catalog9\\Catalog_Entries\\PackedCatalogItem string incorrect "
          "entry 2 of 3 unavailable\n"},
         0},
        {"no WS2_32",
         [](FakeCatalogue& c) { c.enumStatus = EnumStatus::kNoLibrary; },
         CheckVerdict::kStopped,
         {"WS2_32.DLL not found, cannot continue!\n"},
         1},
        {"no WSCEnumProtocols",
         [](FakeCatalogue& c) { c.enumStatus = EnumStatus::kNoEntryPoint; },
         CheckVerdict::kStopped,
         {"WS2_32.DLL - WSCEnumProtocols entrypoint missing, cannot continue!\n"},
         1},
        {"enumeration failed",
         [](FakeCatalogue& c) {
             c.enumStatus = EnumStatus::kFailed;
             c.enumError = 10055;
         },
         CheckVerdict::kStopped,
         {"WS2_32.DLL - Cannot enumerate protocols, error 10055\n"},
         1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        FakeCatalogue catalogue;
        c.setUp(catalogue);
        RecordedLines log;
        EXPECT_EQ(CheckCatalogue(catalogue, log), c.verdict) << "row " << i << ": " << c.what;
        EXPECT_EQ(Join(log.lines), Join(c.lines)) << "row " << i << ": " << c.what;
        EXPECT_EQ(catalogue.enumerations, c.enumerations) << "row " << i << ": " << c.what;
    }
}

TEST(CatalogueCheck, StopsAtTheFirstUnreadableEntry) {
    FakeCatalogue catalogue;
    catalogue.count = 4000000000u; // a damaged count: the first missing key ends the walk
    catalogue.paths = BasePaths(3);
    RecordedLines log;
    EXPECT_EQ(CheckCatalogue(catalogue, log), CheckVerdict::kStopped);
    EXPECT_EQ(catalogue.pathsRead, (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST(CatalogueCheck, LongPathsAreCutToOneBoundedLine) {
    FakeCatalogue catalogue;
    catalogue.count = 1;
    catalogue.paths = {{1, std::string(3000, 'x')}};
    RecordedLines log;
    EXPECT_EQ(CheckCatalogue(catalogue, log), CheckVerdict::kRepair);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].size(), kLogLineSize - 1);
    EXPECT_EQ(log.lines[0].compare(0, 33, "Looking for %SystemRoot%\\ found x"), 0);
}

struct ScriptedRunner : CommandRunner {
    std::map<std::string, RunResult> results;
    std::vector<std::string> runs;
    const char* Program() const override { return "C:\\SDS\\lx2lspin.exe"; }
    RunResult Run(const char* argument) override {
        runs.push_back(argument);
        auto it = results.find(argument);
        return it == results.end() ? RunResult{true, 0} : it->second;
    }
};

TEST(CatalogueRepair, FailsOnAnyRunThatDidNotEndWithZero) {
    struct Case {
        RepairMode mode;
        std::map<std::string, RunResult> results;
        bool done;
        std::vector<std::string> runs;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> both = {"/uninstall", "/install"};
    const std::vector<std::string> first = {"/uninstall"};
    const Case cases[] = {
        {RepairMode::kQuiet,
         {},
         true,
         both,
         {"SDS MUST be reinstalled\n", "SDS has been reinstalled\n"}},
        {RepairMode::kQuiet,
         {{"/uninstall", {true, 1}}},
         false,
         first,
         {"SDS MUST be reinstalled\n", "Command C:\\SDS\\lx2lspin.exe /uninstall failed, rc=1\n"}},
        {RepairMode::kQuiet,
         {{"/install", {true, 4}}},
         false,
         both,
         {"SDS MUST be reinstalled\n", "Command C:\\SDS\\lx2lspin.exe /install failed, rc=4\n"}},
        {RepairMode::kQuiet,
         {{"/uninstall", {false, 258}}},
         false,
         first,
         {"SDS MUST be reinstalled\n",
          "Command C:\\SDS\\lx2lspin.exe /uninstall failed, rc=258\n"}},
        {RepairMode::kQuiet,
         {{"/uninstall", {false, 0}}},
         false,
         first,
         {"SDS MUST be reinstalled\n", "Command C:\\SDS\\lx2lspin.exe /uninstall failed, rc=0\n"}},
        {RepairMode::kPopup, {}, true, both, {}},
        {RepairMode::kPopup,
         {{"/uninstall", {true, 1}}},
         false,
         first,
         {"Command C:\\SDS\\lx2lspin.exe /uninstall failed!\n"}},
        {RepairMode::kPopup,
         {{"/install", {false, 2}}},
         false,
         both,
         {"Command C:\\SDS\\lx2lspin.exe /install failed!\n"}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        ScriptedRunner runner;
        runner.results = c.results;
        RecordedLines log;
        EXPECT_EQ(Reinstall(runner, log, c.mode), c.done) << "row " << i;
        EXPECT_EQ(runner.runs, c.runs) << "row " << i;
        EXPECT_EQ(Join(log.lines), Join(c.lines)) << "row " << i;
    }
}

// An enumeration in the manner of WSCEnumProtocols over `catalogue`, which may change
// between calls: each call takes the next size from `sizes`, and a `claim` other than -1
// is returned as the count whatever the buffer held.
struct Proto {
    int id;
    char name[40];
};
constexpr int kNoBuffers = 10055;

struct FakeEnumeration {
    std::vector<size_t> sizes;
    long claim = -1;
    int failWith = 0;
    size_t call = 0;
    long operator()(Proto* buffer, unsigned long* bytes, int* error) {
        const size_t n = sizes[call < sizes.size() ? call : sizes.size() - 1];
        ++call;
        if (failWith) {
            *error = failWith;
            return -1;
        }
        if (*bytes < n * sizeof(Proto)) {
            *bytes = static_cast<unsigned long>(n * sizeof(Proto));
            *error = kNoBuffers;
            return -1;
        }
        for (size_t i = 0; i < n; ++i)
            buffer[i] = Proto{static_cast<int>(i + 1), "base"};
        return claim >= 0 ? claim : static_cast<long>(n);
    }
};

TEST(CatalogueEnumeration, SizesItsBufferFromTheAnswerAndTakesNoMoreThanItHolds) {
    struct Case {
        const char* what;
        std::vector<size_t> sizes;
        long claim;
        int failWith;
        bool ok;
        size_t records;
        size_t calls;
    };
    const Case cases[] = {
        {"seven records", {7}, -1, 0, true, 7, 2},
        {"more records than the registry's count would size for", {40}, -1, 0, true, 40, 2},
        {"an empty catalogue", {0}, -1, 0, true, 0, 1},
        {"the catalogue grows between the calls", {3, 5}, -1, 0, true, 5, 3},
        {"a count larger than the buffer holds", {7}, 50, 0, true, 7, 2},
        {"a count smaller than the buffer holds", {7}, 2, 0, true, 2, 2},
        {"another error", {7}, -1, 10022, false, 0, 1},
        {"a catalogue that never stops growing", {1, 2, 3, 4, 5, 6}, -1, 0, false, 0, 4},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        FakeEnumeration fake{c.sizes, c.claim, c.failWith};
        std::vector<Proto> out;
        int error = 0;
        EXPECT_EQ(EnumerateRecords<Proto>(std::ref(fake), kNoBuffers, out, error), c.ok)
            << "row " << i << ": " << c.what;
        EXPECT_EQ(out.size(), c.records) << "row " << i << ": " << c.what;
        EXPECT_EQ(fake.call, c.calls) << "row " << i << ": " << c.what;
        for (size_t k = 0; k < out.size(); ++k)
            EXPECT_EQ(out[k].id, static_cast<int>(k + 1)) << "row " << i << " record " << k;
        if (!c.ok) {
            EXPECT_NE(error, 0) << "row " << i;
        }
        if (c.failWith) {
            EXPECT_EQ(error, c.failWith) << "row " << i;
        }
    }
}

TEST(InstallerOptions, FiveExactSwitches) {
    struct Case {
        std::vector<const char*> argv;
        const char* entry; // null: a wrong command line
        InstallerLibrary library;
        bool threeZeros;
    };
    const Case cases[] = {
        {{"lx2lspin", "/install"}, "InstallLSP", InstallerLibrary::kInstaller, false},
        {{"lx2lspin", "/uninstall"}, "UninstInitialize", InstallerLibrary::kInstaller, true},
        {{"lx2lspin", "/checkOS"}, "CheckOSLevel", InstallerLibrary::kInstaller, false},
        {{"lx2lspin", "/starttrace"}, "SDSStartTrace", InstallerLibrary::kProvider, false},
        {{"lx2lspin", "/stoptrace"}, "SDSStopTrace", InstallerLibrary::kProvider, false},
        {{"lx2lspin", "/INSTALL"}, nullptr, {}, false},
        {{"lx2lspin", "/checkos"}, nullptr, {}, false},
        {{"lx2lspin", "install"}, nullptr, {}, false},
        {{"lx2lspin", "-install"}, nullptr, {}, false},
        {{"lx2lspin", "/install "}, nullptr, {}, false},
        {{"lx2lspin", ""}, nullptr, {}, false},
        {{"lx2lspin"}, nullptr, {}, false},
        {{"lx2lspin", "/install", "/uninstall"}, nullptr, {}, false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        const InstallerOption* o =
            SelectInstallerOption(static_cast<int>(c.argv.size()), c.argv.data());
        if (!c.entry) {
            EXPECT_EQ(o, nullptr) << "row " << i;
            continue;
        }
        ASSERT_NE(o, nullptr) << "row " << i;
        EXPECT_STREQ(o->entry, c.entry) << "row " << i;
        EXPECT_EQ(o->library, c.library) << "row " << i;
        EXPECT_EQ(o->threeZeros, c.threeZeros) << "row " << i;
    }
}

} // namespace
