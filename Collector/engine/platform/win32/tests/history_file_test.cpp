// The day file on disk: records from the store, two processes on one file, a mutex held or
// abandoned by another process, refused files, the UTC date change and retention.
#include "agent_data.h"
#include "history_writer.h"
#include "process_launch.h"
#include "scrambled_file.h"
#include "store_doubles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

using namespace qor;
using namespace qor_test;

namespace {

// 2006-04-04 22:52:23 UTC and later days, one per test so no two tests share a mutex.
constexpr uint64_t kDay = 86400000ull;
constexpr uint64_t kBase = 1144191143000ull;

std::string HelperPath() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.find_last_of('\\') + 1) + "history_file_helper.exe";
}

struct Process {
    HANDLE h = nullptr;
    explicit Process(const std::string& args) {
        h = test_process::Launch("\"" + HelperPath() + "\" " + args).process;
    }
    ~Process() {
        if (h) {
            WaitForSingleObject(h, 30000);
            CloseHandle(h);
        }
    }
    DWORD Wait() {
        if (!h)
            return 999;
        WaitForSingleObject(h, 60000);
        DWORD code = 998;
        GetExitCodeProcess(h, &code);
        return code;
    }
};

struct Event {
    HANDLE h;
    std::string name;
    explicit Event(const std::string& n) : name(n) {
        h = CreateEventA(nullptr, TRUE, FALSE, n.c_str());
    }
    ~Event() { CloseHandle(h); }
};

std::vector<std::string> Lines(const std::string& body) {
    std::vector<std::string> out;
    size_t from = 0;
    while (from < body.size()) {
        const size_t at = body.find("\r\n", from);
        if (at == std::string::npos) {
            out.push_back("<unterminated>" + body.substr(from));
            break;
        }
        out.push_back(body.substr(from, at - from));
        from = at + 2;
    }
    return out;
}

class DayFile : public ::testing::Test {
protected:
    std::string folder;
    FakeClock clock;

    void SetUp() override {
        ClearLog();
        char tmp[MAX_PATH];
        GetTempPathA(MAX_PATH, tmp);
        static int n = 0;
        folder = std::string(tmp) + "qorhist_" + std::to_string(GetCurrentProcessId()) + "_" +
                 std::to_string(++n);
        // The writer creates the folder itself.
    }
    void TearDown() override {
        WIN32_FIND_DATAA e;
        HANDLE f = FindFirstFileA((folder + "\\*").c_str(), &e);
        if (f != INVALID_HANDLE_VALUE) {
            do
                DeleteFileA((folder + "\\" + e.cFileName).c_str());
            while (FindNextFileA(f, &e));
            FindClose(f);
        }
        RemoveDirectoryA(folder.c_str());
    }
    std::string PathFor(uint64_t utcMs) {
        return folder + "\\" + DayFileName(UtcFromMillis(utcMs).Date);
    }
    std::string Decode(const std::string& path, ScrambledKind* kind = nullptr) {
        std::vector<uint8_t> body;
        const ScrambledKind k = ReadScrambledFile(path.c_str(), body);
        if (kind)
            *kind = k;
        return std::string(body.begin(), body.end());
    }
    std::string Raw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(DayFile, StoreRecordDecodesWithAllFields) {
    clock.utcMs = kBase;
    HistoryFileWriter writer(folder, &clock, false);
    RecordingRows rows;
    StoreEnvironment env;
    env.Clock = &clock;
    env.Rows = &rows;
    env.History = &writer;
    StoreSettings settings;
    {
        CAgentData store(env, settings);
        store.MAPCreateData(4, 12, ACTIVE, 0.0f, false);
        store.SetApplNames(4, 12, "orders.exe", "Orders", false);
        store.SetAppId({4, 12, false}, 104);
        store.SetTransactionTitle(4, 12, "Save^order", "Order\tentry", false, "t", 1);
        clock.Advance(2000);
        store.GetDownloadTime({4, 12, false});
        store.SetTransactionState(4, 12, COMPLETED, false);
        store.CloseAll();
    }
    EXPECT_EQ(writer.HistoryFileName(), folder + "\\20060404.LOG");
    ScrambledKind kind;
    const std::vector<std::string> lines = Lines(Decode(PathFor(kBase), &kind));
    EXPECT_EQ(kind, ScrambledKind::Scrambled);
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<std::string> f = Fields(lines[0]);
    ASSERT_EQ(f.size(), 29u);
    EXPECT_EQ(f[0], "NPV203");
    EXPECT_EQ(f[1], "1144191143");
    EXPECT_EQ(f[2], "04");
    EXPECT_EQ(f[3], "orders.exe");
    EXPECT_EQ(f[4], "004-00c");
    EXPECT_EQ(f[5], "09");
    EXPECT_EQ(f[6], "2.000");
    EXPECT_EQ(f[9], "Save order");
    EXPECT_EQ(f[10], "Order.entry");
    EXPECT_EQ(f[16], "04/04/2006");
    EXPECT_EQ(f[17], "22:52:25.000");
    EXPECT_EQ(f[20], "Orders");
}

TEST_F(DayFile, TwoProcessesAppendToOneFile) {
    clock.utcMs = kBase + 1 * kDay;
    const std::string path = PathFor(clock.utcMs);
    HistoryFileWriter writer(folder, &clock, false);
    writer.WriteEncryptedFile("mine^new file\r\n");
    writer.WriteEncryptedFile("mine^first\r\n");
    // Another Collector writes between two of ours: ours sees the file grown and continues
    // the keystream from its length (the other kept the header up to date).
    {
        Process p("append \"" + folder + "\" " + std::to_string(clock.utcMs) + " 1 other");
        ASSERT_EQ(p.Wait(), 0u);
    }
    writer.WriteEncryptedFile("mine^second\r\n");
    EXPECT_TRUE(LogHas("Existing file, reading encryption key from the file."));
    EXPECT_FALSE(LogHas("Current encryption key does not match stored key..."));

    // Both at once: every record whole, none lost, each writer's records in order.
    constexpr int kEach = 60;
    Process p("append \"" + folder + "\" " + std::to_string(clock.utcMs) + " " +
              std::to_string(kEach) + " other");
    for (int i = 0; i < kEach; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "mine^%04d^%s\r\n", i,
                      std::string(30 + i % 13, 'y').c_str());
        writer.WriteEncryptedFile(line);
    }
    ASSERT_EQ(p.Wait(), 0u);
    writer.Close();
    EXPECT_EQ(writer.HeldBack(), 0u);
    const std::vector<std::string> lines = Lines(Decode(path));
    ASSERT_EQ(lines.size(), size_t(4 + 2 * kEach));
    EXPECT_EQ(lines[2], "other^0000^" + std::string(40, 'x'));
    int nextMine = 0, nextOther = 0;
    for (size_t i = 4; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        ASSERT_EQ(f.size(), 3u) << lines[i];
        const int seq = std::atoi(f[1].c_str());
        if (f[0] == "mine") {
            EXPECT_EQ(seq, nextMine++);
            EXPECT_EQ(f[2], std::string(30 + seq % 13, 'y'));
        } else {
            ASSERT_EQ(f[0], "other") << lines[i];
            EXPECT_EQ(seq, nextOther++);
            EXPECT_EQ(f[2], std::string(40 + seq % 17, 'x'));
        }
    }
    EXPECT_EQ(nextMine, kEach);
    EXPECT_EQ(nextOther, kEach);
}

TEST_F(DayFile, BusyMutexHoldsRecordsBack) {
    clock.utcMs = kBase + 2 * kDay;
    const std::string path = PathFor(clock.utcMs);
    HistoryFileWriter writer(folder, &clock, false);
    writer.WriteEncryptedFile("r1\r\n");
    const std::string tag = std::to_string(GetCurrentProcessId());
    Event ready("qorhist_ready_" + tag), release("qorhist_release_" + tag);
    Process holder("hold " + HistoryFileWriter::MutexName(path, false) + " " + ready.name + " " +
                   release.name);
    ASSERT_EQ(WaitForSingleObject(ready.h, 20000), WAIT_OBJECT_0);
    writer.WriteEncryptedFile("r2\r\n"); // waits its second, then holds the record back
    EXPECT_EQ(writer.HeldBack(), 1u);
    EXPECT_TRUE(LogHas("Write to log timed out, buffering log entry 1."));
    EXPECT_EQ(Lines(Decode(path)), std::vector<std::string>{"r1"});
    SetEvent(release.h);
    ASSERT_EQ(holder.Wait(), 0u);
    writer.WriteEncryptedFile("r3\r\n");
    EXPECT_EQ(writer.HeldBack(), 0u);
    EXPECT_TRUE(LogHas("Writing buffered log entry 1."));
    EXPECT_EQ(Lines(Decode(path)), (std::vector<std::string>{"r1", "r2", "r3"}));
}

TEST_F(DayFile, AbandonedMutexHoldsBackThenWrites) {
    clock.utcMs = kBase + 3 * kDay;
    const std::string path = PathFor(clock.utcMs);
    HistoryFileWriter writer(folder, &clock, false);
    writer.WriteEncryptedFile("a1\r\n");
    const std::string tag = std::to_string(GetCurrentProcessId());
    Event ready("qorhist_aready_" + tag);
    Process quitter("abandon " + HistoryFileWriter::MutexName(path, false) + " " + ready.name);
    ASSERT_EQ(WaitForSingleObject(ready.h, 20000), WAIT_OBJECT_0);
    ASSERT_EQ(quitter.Wait(), 0u);
    writer.WriteEncryptedFile("a2\r\n");
    EXPECT_TRUE(LogHas("Mutex abandoned, buffering log entry 1."));
    EXPECT_EQ(writer.HeldBack(), 1u);
    writer.WriteEncryptedFile("a3\r\n");
    EXPECT_EQ(writer.HeldBack(), 0u);
    EXPECT_EQ(Lines(Decode(path)), (std::vector<std::string>{"a1", "a2", "a3"}));
}

TEST_F(DayFile, WithoutTheMutexRecordsAreHeldBack) {
    clock.utcMs = kBase + 8 * kDay;
    const std::string path = PathFor(clock.utcMs);
    // An object of another kind under the mutex's name: the mutex can be neither created
    // nor opened.
    HANDLE squatter = CreateEventA(nullptr, TRUE, FALSE,
                                   HistoryFileWriter::MutexName(path, false).c_str());
    ASSERT_NE(squatter, nullptr);
    HistoryFileWriter writer(folder, &clock, false);
    writer.WriteEncryptedFile("m1\r\n");
    writer.WriteEncryptedFile("m2\r\n");
    EXPECT_EQ(writer.HeldBack(), 2u);
    EXPECT_TRUE(LogHas("No log file mutex, buffering log entry 2."));
    size_t told = 0;
    for (const std::string& l : LogLines())
        told += l.find("Unable to create or open log file mutex") != std::string::npos;
    EXPECT_EQ(told, 1u) << "said once";
    EXPECT_EQ(Raw(path), "");
    CloseHandle(squatter);
    writer.WriteEncryptedFile("m3\r\n");
    EXPECT_EQ(writer.HeldBack(), 0u);
    EXPECT_EQ(Lines(Decode(path)), (std::vector<std::string>{"m1", "m2", "m3"}));
}

TEST_F(DayFile, ARangeLockedByAnotherIsAFailedWrite) {
    clock.utcMs = kBase + 9 * kDay;
    const std::string path = PathFor(clock.utcMs);
    HistoryFileWriter writer(folder, &clock, false);
    writer.WriteEncryptedFile("k1\r\n");
    const std::string before = Raw(path);
    HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(LockFile(reader, 0, 0, 0xFFFFFFFF, 0));
    writer.WriteEncryptedFile("k2\r\n");
    EXPECT_EQ(writer.HeldBack(), 1u);
    EXPECT_TRUE(LogHas("LockFile()"));
    EXPECT_EQ(Raw(path), before) << "nothing written into a locked range";
    UnlockFile(reader, 0, 0, 0xFFFFFFFF, 0);
    CloseHandle(reader);
    writer.WriteEncryptedFile("k3\r\n");
    EXPECT_EQ(writer.HeldBack(), 0u);
    EXPECT_EQ(Lines(Decode(path)), (std::vector<std::string>{"k1", "k2", "k3"}));
}

TEST_F(DayFile, HeldBackRecordsGetALastChanceAtClose) {
    clock.utcMs = kBase + 4 * kDay;
    const std::string path = PathFor(clock.utcMs);
    HistoryFileWriter writer(folder, &clock, false);
    writer.WriteEncryptedFile("c1\r\n");
    const std::string tag = std::to_string(GetCurrentProcessId());
    Event ready("qorhist_cready_" + tag), release("qorhist_crelease_" + tag);
    Process holder("hold " + HistoryFileWriter::MutexName(path, false) + " " + ready.name + " " +
                   release.name);
    ASSERT_EQ(WaitForSingleObject(ready.h, 20000), WAIT_OBJECT_0);
    writer.WriteEncryptedFile("c2\r\n");
    ASSERT_EQ(writer.HeldBack(), 1u);
    SetEvent(release.h); // the holder lets go while Close waits
    writer.Close();
    EXPECT_FALSE(LogHas("Lost"));
    EXPECT_EQ(Lines(Decode(path)), (std::vector<std::string>{"c1", "c2"}));
}

TEST_F(DayFile, RefusedFilesAreLeftAlone) {
    clock.utcMs = kBase + 5 * kDay;
    const std::string path = PathFor(clock.utcMs);
    CreateDirectoryA(folder.c_str(), nullptr);
    std::vector<std::string> contents;
    for (int n = 1; n <= 11; ++n)
        contents.push_back(std::string(size_t(n), 'Q'));
    contents.push_back("V2.0.3 plain history line\r\n");
    for (const std::string& c : contents) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << c;
        }
        HistoryFileWriter writer(folder, &clock, false);
        writer.WriteEncryptedFile("rec\r\n");
        writer.Close();
        EXPECT_EQ(Raw(path), c) << c.size();
    }
}

TEST_F(DayFile, UtcMidnightOpensANewFile) {
    const uint64_t lastMs = kBase + 6 * kDay - (kBase % kDay) + kDay - 1; // 23:59:59.999
    clock.utcMs = lastMs;
    HistoryFileWriter writer(folder, &clock, false);
    writer.WriteEncryptedFile("late\r\n");
    const std::string first = writer.HistoryFileName();
    clock.utcMs = lastMs + 1;
    writer.WriteEncryptedFile("early\r\n");
    const std::string second = writer.HistoryFileName();
    writer.Close();
    EXPECT_NE(first, second);
    EXPECT_EQ(first, PathFor(lastMs));
    EXPECT_EQ(second, PathFor(lastMs + 1));
    EXPECT_EQ(Lines(Decode(first)), std::vector<std::string>{"late"});
    EXPECT_EQ(Lines(Decode(second)), std::vector<std::string>{"early"});
    EXPECT_NE(Raw(first).substr(0, 4), Raw(second).substr(0, 4)); // new seed
}

TEST_F(DayFile, RetentionByAgeOncePerDay) {
    CreateDirectoryA(folder.c_str(), nullptr);
    const char* names[] = {"20060101.LOG",    "20060102.LOG", "QorAgent.log",
                           "qor20000101.log", "20050101.txt", "20051231.rom"};
    for (const char* n : names) {
        std::ofstream out(folder + "\\" + n);
        out << "x";
    }
    auto exists = [&](const char* n) {
        return GetFileAttributesA((folder + "\\" + n).c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    LogRetention retention(folder + "\\");
    retention.Run(10, {2006, 1, 11}, {2006, 1, 11}); // 20060101 is 10 days old
    EXPECT_TRUE(exists("20060101.LOG"));
    EXPECT_FALSE(exists("20051231.rom"));
    EXPECT_TRUE(LogHas("File \\Log\\20050101.txt not processed, wrong type"));
    retention.Run(10, {2006, 1, 11}, {2006, 1, 12}); // same UTC date: not again
    EXPECT_TRUE(exists("20060101.LOG"));
    retention.Run(10, {2006, 1, 12}, {2006, 1, 12}); // age 11
    EXPECT_FALSE(exists("20060101.LOG"));
    EXPECT_TRUE(exists("20060102.LOG"));
    EXPECT_TRUE(exists("QorAgent.log"));
    EXPECT_TRUE(exists("qor20000101.log"));
    EXPECT_TRUE(exists("20050101.txt"));
    retention.Run(0, {2030, 1, 1}, {2030, 1, 1}); // days 0: nothing
    EXPECT_TRUE(exists("20060102.LOG"));
}

TEST_F(DayFile, WritingRunsTheRetentionFirst) {
    clock.utcMs = kBase + 7 * kDay;
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const char* n : {"20000101.LOG", "QorAgent.log"}) {
        std::ofstream out(folder + "\\" + n);
        out << "x";
    }
    LogRetention retention(folder + "\\");
    HistoryFileWriter writer(folder, &clock, false, &retention, 10);
    writer.WriteEncryptedFile("kept\r\n");
    writer.Close();
    EXPECT_EQ(GetFileAttributesA((folder + "\\20000101.LOG").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA((folder + "\\QorAgent.log").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Lines(Decode(PathFor(clock.utcMs))), std::vector<std::string>{"kept"});
}

TEST(MutexName, UpperCaseNameWithGlobalOnCitrix) {
    EXPECT_EQ(HistoryFileWriter::MutexName("..\\Log\\20060405.log", false), "20060405.LOG");
    EXPECT_EQ(HistoryFileWriter::MutexName("..\\Log\\20060405.LOG", true), "Global\\20060405.LOG");
}

} // namespace

#include "system_clock.h"

namespace {

TEST(SystemZone, TextsFollowTheSystemQuery) {
    const qor::ZoneQuery q = qor::SystemTimeZone::Query();
    ASSERT_TRUE(q.SystemOk);
    const qor::TimeZoneTexts t = qor::SystemTimeZone().Current();
    const int32_t want = q.Bias + (q.DaylightNow ? q.DaylightBias : q.StandardBias);
    EXPECT_EQ(std::atoi(t.Bias.c_str()), want);
    EXPECT_TRUE(t.Bias[0] == '+' || t.Bias[0] == '-');
    EXPECT_EQ(t.Name, q.DaylightNow ? q.DaylightName : q.StandardName);
}

TEST(SystemClockTest, UtcMillisAgreesWithTheLibraryClock) {
    qor::SystemClock c;
    const uint64_t before = uint64_t(time(nullptr));
    const uint64_t ms = c.UtcMillis();
    const uint64_t after = uint64_t(time(nullptr));
    EXPECT_GE(ms / 1000, before);
    EXPECT_LE(ms / 1000, after);
}

} // namespace
