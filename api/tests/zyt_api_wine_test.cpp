// ZytApi.dll in real processes: a caller program loads it, a stand-in collector owns the
// shared memory, the event and the mutex and reads the mailbox.
#include "child_process.h"
#include "line_io.h"
#include "shared_memory.h"
#include "zyt_api.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace qor;
using namespace qor::apitest;

namespace {

struct Note {
    bool ok = false;
    uint32_t code = 0, pid = 0, tid = 0;
    std::string exe, transaction, title, trans;
};

Note Parse(const std::string& line) {
    Note n;
    std::istringstream in(line);
    std::string tag, e, t, ti, tr;
    in >> tag >> n.code >> n.pid >> n.tid >> e >> t >> ti >> tr;
    n.ok = !in.fail() && (tag == "N" || tag == "P") && Unhex(e, &n.exe) &&
           Unhex(t, &n.transaction) && Unhex(ti, &n.title) && Unhex(tr, &n.trans);
    return n;
}

std::string Arg(const char* s) {
    return s ? Hex(s) : "-";
}

std::string Call(Child& caller, int ordinal, int pid, int tid, const char* trans,
                 const char* module) {
    caller.Send("call " + std::to_string(ordinal) + " " + std::to_string(pid) + " " +
                std::to_string(tid) + " " + Arg(trans) + " " + Arg(module));
    return caller.NextWith("R ");
}

class ZytApiTest : public ::testing::Test {
protected:
    void StartCollector(const char* args = "") {
        ASSERT_TRUE(collector.Start("zyt_stub_collector.exe", args));
        ASSERT_EQ(collector.Next(), "READY");
    }
    void StartCaller() {
        ASSERT_TRUE(caller.Start("zyt_api_caller.exe"));
        ASSERT_EQ(caller.Next(), "READY");
    }
    Note NextNote() { return Parse(collector.NextWith("N ")); }
    Note Peek() {
        collector.Send("peek");
        return Parse(collector.NextWith("P "));
    }
    // Everything the collector received so far, after a round trip that flushes it.
    std::vector<Note> Drain() {
        collector.Send("peek");
        std::vector<Note> out;
        for (;;) {
            const std::string l = collector.Next();
            if (l.empty() || l.rfind("P ", 0) == 0)
                break;
            if (l.rfind("N ", 0) == 0)
                out.push_back(Parse(l));
        }
        return out;
    }
    void TearDown() override {
        caller.Quit();
        collector.Quit();
    }
    Child collector, caller;
};

struct ExportCase {
    int ordinal;
    const char* name;
    uint32_t code; // 0 for the entry point
};

const ExportCase kExports[] = {
    {1, "ZytApiComplete", QOR_PELLAM_COMPLETE},
    {2, "ZytApiStart", QOR_PELLAM_START},
    {3, "ZytApiStop", QOR_PELLAM_STOP},
    {4, "ZytApiUpdate", QOR_PELLAM_UPDATE},
    {5, "DllMain", 0},
};

TEST(ZytApiExports, OrdinalsAndUndecoratedNames) {
    HMODULE lib = LoadLibraryA((ProgramFolder() + "ZytApi.dll").c_str());
    ASSERT_NE(lib, nullptr);
    for (const auto& e : kExports) {
        SCOPED_TRACE(e.name);
        FARPROC byName = GetProcAddress(lib, e.name);
        FARPROC byOrdinal =
            GetProcAddress(lib, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(e.ordinal)));
        EXPECT_NE(byName, nullptr);
        EXPECT_EQ(byName, byOrdinal);
    }
    EXPECT_EQ(GetProcAddress(lib, "DllMain@12"), nullptr);
    FreeLibrary(lib);
}

TEST_F(ZytApiTest, EveryCallReturnsOneWithoutCollectorAndAttachesOnceItRuns) {
    HANDLE left = OpenFileMappingA(FILE_MAP_READ, FALSE, kSharedMemoryName);
    if (left)
        CloseHandle(left);
    ASSERT_EQ(left, nullptr) << "another process of this session still holds the block";
    StartCaller();
    for (const auto& e : kExports) {
        if (!e.code)
            continue;
        SCOPED_TRACE(e.name);
        EXPECT_EQ(Call(caller, e.ordinal, 1, 2, "T", "M.EXE"), "R 1");
    }
    StartCollector();
    EXPECT_EQ(Call(caller, 2, 5, 6, "LATE", "EMU.EXE"), "R 0");
    const Note n = NextNote();
    ASSERT_TRUE(n.ok);
    EXPECT_EQ(n.code, uint32_t(QOR_PELLAM_START));
    EXPECT_EQ(n.transaction, "LATE");
    EXPECT_TRUE(Drain().empty()) << "a call without Collector left a notification behind";
}

TEST_F(ZytApiTest, EachExportWritesItsCodeAndFields) {
    StartCollector();
    StartCaller();
    collector.Send("seed"); // long texts left by an earlier notification
    ASSERT_EQ(collector.Next(), "SEEDED");
    int tid = 100;
    for (const auto& e : kExports) {
        if (!e.code)
            continue;
        SCOPED_TRACE(e.name);
        const std::string trans = std::string("TX ") + e.name;
        ASSERT_EQ(Call(caller, e.ordinal, 4321, ++tid, trans.c_str(), "EMU3270.EXE"), "R 0");
        const Note n = NextNote();
        ASSERT_TRUE(n.ok);
        EXPECT_EQ(n.code, e.code);
        EXPECT_EQ(n.pid, 4321u);
        EXPECT_EQ(n.tid, uint32_t(tid));
        EXPECT_EQ(n.exe, "EMU3270.EXE");
        EXPECT_EQ(n.transaction, trans);
        EXPECT_EQ(n.title, "N/A");
        EXPECT_EQ(n.trans, "N/A");
    }
}

struct CutCase {
    const char* name;
    int transLen; // -1: null text
    int moduleLen;
    size_t wantTrans;
    size_t wantModule;
};

std::string Letters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += char('a' + i % 26);
    return s;
}

TEST_F(ZytApiTest, TextsAreCutAndNullTextsAreEmpty) {
    StartCollector();
    StartCaller();
    const CutCase cases[] = {
        {"300 and 40", 300, 40, 259, 33},
        {"259 and 33", 259, 33, 259, 33},
        {"260 and 34", 260, 34, 259, 33},
        {"null transaction", -1, 5, 0, 5},
        {"null module", 7, -1, 7, 0},
        {"both null", -1, -1, 0, 0},
        {"empty", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string t = Letters(c.transLen < 0 ? 0 : c.transLen);
        const std::string m = Letters(c.moduleLen < 0 ? 0 : c.moduleLen);
        ASSERT_EQ(Call(caller, 4, 9, 9, c.transLen < 0 ? nullptr : t.c_str(),
                       c.moduleLen < 0 ? nullptr : m.c_str()),
                  "R 0");
        const Note n = NextNote();
        ASSERT_TRUE(n.ok);
        EXPECT_EQ(n.transaction, t.substr(0, c.wantTrans));
        EXPECT_EQ(n.exe, m.substr(0, c.wantModule));
    }
}

TEST_F(ZytApiTest, MutexHeldElsewhereDropsTheNotificationAndWritesNothing) {
    StartCollector();
    StartCaller();
    ASSERT_EQ(Call(caller, 2, 1, 1, "FIRST", "A.EXE"), "R 0");
    ASSERT_TRUE(NextNote().ok);
    collector.Send("hold");
    ASSERT_EQ(collector.Next(), "HELD");
    for (const auto& e : kExports) {
        if (!e.code)
            continue;
        SCOPED_TRACE(e.name);
        EXPECT_EQ(Call(caller, e.ordinal, 2, 2, "SECOND", "B.EXE"),
                  "R " + std::to_string(ZYTAPI_DROPPED));
    }
    const Note p = Peek();
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.code, 0u) << "the mailbox was written";
    EXPECT_EQ(p.transaction, "FIRST");
    EXPECT_EQ(p.exe, "A.EXE");
    EXPECT_EQ(p.pid, 1u);
    EXPECT_TRUE(Drain().empty());
    collector.Send("release");
    ASSERT_EQ(collector.Next(), "RELEASED");
    EXPECT_EQ(Call(caller, 3, 3, 3, "THIRD", "C.EXE"), "R 0");
    const Note n = NextNote();
    ASSERT_TRUE(n.ok);
    EXPECT_EQ(n.code, uint32_t(QOR_PELLAM_STOP));
    EXPECT_EQ(n.transaction, "THIRD");
}

TEST_F(ZytApiTest, WithoutEventNothingIsWrittenUntilTheEventExists) {
    StartCollector("--no-event");
    StartCaller();
    EXPECT_EQ(Call(caller, 2, 7, 7, "EARLY", "E.EXE"), "R " + std::to_string(ZYTAPI_DROPPED));
    const Note p = Peek();
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.code, 0u);
    EXPECT_EQ(p.transaction, "");
    EXPECT_EQ(p.exe, "");
    collector.Send("event");
    ASSERT_EQ(collector.Next(), "EVENT");
    EXPECT_EQ(Call(caller, 2, 7, 8, "NOW", "E.EXE"), "R 0");
    const Note n = NextNote();
    ASSERT_TRUE(n.ok);
    EXPECT_EQ(n.transaction, "NOW");
    EXPECT_EQ(n.tid, 8u);
}

TEST_F(ZytApiTest, CallsFromSeveralThreadsArriveWhole) {
    StartCollector();
    StartCaller();
    const int threads = 4, count = 25;
    caller.Send("burst " + std::to_string(threads) + " " + std::to_string(count));
    std::set<std::pair<int, int>> written;
    for (;;) {
        const std::string l = caller.Next();
        ASSERT_FALSE(l.empty()) << "the caller stopped answering";
        if (l == "BURST")
            break;
        std::istringstream in(l);
        std::string tag;
        int t = -1, i = -1, rc = -1;
        in >> tag >> t >> i >> rc;
        ASSERT_EQ(tag, "B");
        ASSERT_TRUE(rc == ZYTAPI_OK || rc == ZYTAPI_DROPPED) << l;
        if (rc == ZYTAPI_OK)
            written.insert({t, i});
    }
    EXPECT_FALSE(written.empty());
    std::set<std::pair<int, int>> received;
    for (const Note& n : Drain()) {
        ASSERT_TRUE(n.ok);
        const int t = int(n.pid) - 1000, i = int(n.tid);
        EXPECT_EQ(n.exe, "M" + std::to_string(t) + ".EXE");
        EXPECT_EQ(n.transaction, "T" + std::to_string(t) + "-" + std::to_string(i));
        EXPECT_TRUE(received.insert({t, i}).second) << "received twice: " << n.transaction;
    }
    EXPECT_EQ(received, written);
}

} // namespace
