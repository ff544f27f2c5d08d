// The socket data service end to end under Wine: a real manager process, client processes
// and this process through lx2API, and the provider stand-in feeding records.
#include "lx2api_binding.h"
#include "sds_protocol.h"
#include "sds_test_support.h"
#include "stored_acl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace sds;
using namespace lx2;
using namespace sdstest;
using qor_test::IsRestrictedFileDacl;
using qor_test::StoredFileDacl;

namespace {

const char kPath[] = "path C:\\APPS\\MONITORED.EXE";
constexpr DWORD kManagerStallMs = 1000;

void SetManagerPath(const std::string& value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMgrRegistryKey, 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, kMgrRegistryValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

std::string Field(const std::string& line, const std::string& name) {
    const std::string key = " " + name + "=";
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return "";
    const size_t start = at + key.size();
    const size_t end = name == "path" ? line.size() : line.find(' ', start);
    return line.substr(start, end - start);
}

class SdsService : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetManagerPath(BinFolder() + "lx2mgr.exe"); }
    static void TearDownTestSuite() { EndRunningManager(); }

    void SetUp() override { ASSERT_TRUE(manager.Start()) << "manager did not come up"; }
    void TearDown() override {
        for (int s = 1; s <= kMaxSessions; ++s)
            SDSCloseSession(s);
        manager.Stop();
    }

    // A socket session of this process with one pipe registration, connected.
    int OpenReceiver(const char* name, uint32_t flags, int minDL, HANDLE* pipe) {
        const int s = SDSOpenSession(1, SDS_SESSION_SOCKET);
        EXPECT_NE(s, 0) << SDSGetLastError();
        EXPECT_NE(SDSRegisterApplication(s, name, flags, 0, nullptr, 0, minDL, nullptr), 0)
            << SDSGetLastError();
        *pipe = SDSConnect(s);
        EXPECT_NE(*pipe, nullptr) << SDSGetLastError();
        return s;
    }

    // Reads one record that is known to be on its way (never blocks without bytes there).
    const SdsMessageHeader* Get(int s, HANDLE pipe, int* length) {
        if (!WaitForBytes(pipe, kRecordHeaderSize, 20000))
            return nullptr;
        void* record = nullptr;
        if (!SDSGet(s, pipe, &record, length))
            return nullptr;
        return static_cast<const SdsMessageHeader*>(record);
    }

    ManagerProcess manager;
};

TEST_F(SdsService, FreshAreaIsLaidOutAndScansStopAtTheFirstNeverUsedSlot) {
    AreaView area;
    ASSERT_TRUE(area.ok());
    const CtrlInfoHeader& h = area->header();
    EXPECT_EQ(h.mgrPid, manager.Process().Pid());
    EXPECT_EQ(h.mgrHwnd, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(manager.Window())));
    EXPECT_EQ(h.slotCount, 200);
    EXPECT_EQ(h.areaSize, 21600);
    EXPECT_EQ(h.freeCount, 199);
    EXPECT_EQ(h.reqFlags, 0xFFFFFFFEu);
    EXPECT_EQ(h.freeFlag, 0);
    for (int n = kFirstEntry; n <= kLastEntry; ++n) {
        ASSERT_EQ(area->entry(n).reqFlags, kNeverUsed) << n;
        ASSERT_EQ(area->entry(n).freeFlag, 1) << n;
    }

    // Three registrations take entries 1..3; freeing the middle one leaves a hole that
    // scans pass over to reach entry 3.
    const int s = SDSOpenSession(1, SDS_SESSION_SOCKET);
    ASSERT_NE(s, 0);
    for (const char* name : {"ALPHA", "BRAVO", "MONITORED"})
        ASSERT_NE(SDSRegisterApplication(s, name, SEND_DATA | APP_END, 0, nullptr, 0, 0, nullptr),
                  0);
    HANDLE pipe = SDSConnect(s);
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(area.FreeCount(), 196);
    EXPECT_STREQ(area->entry(2).name, "BRAVO");
    EXPECT_EQ(area->entry(4).reqFlags, kNeverUsed);
    ASSERT_NE(SDSDeregisterApplication(s, "bravo"), 0);
    EXPECT_EQ(area->entry(2).reqFlags, 0u);
    EXPECT_EQ(area->entry(2).freeFlag, 1);
    EXPECT_EQ(area.FreeCount(), 197);

    ASSERT_EQ(RunStandin({kPath, "send 40", "end"}).exitCode, 0);
    int length = 0;
    const SdsMessageHeader* r = Get(s, pipe, &length);
    ASSERT_NE(r, nullptr) << SDSGetLastError();
    EXPECT_EQ(r->flags, static_cast<uint32_t>(SEND_DATA));
    EXPECT_EQ(length, 340);
}

TEST_F(SdsService, TwoClientsGetTheRecordsCutToWhatTheyAskFor) {
    ClientProcess data, bytes;
    ASSERT_TRUE(data.Start("monitored", DEST_NODE | SEND_DATA | RECV_DATA | CLOSE_NODE | APP_END, 0,
                           5, "read"));
    ASSERT_TRUE(bytes.Start("MONITORED", SEND_BYTE | RECV_BYTE | APP_END, 0, 3, "read"));
    ASSERT_TRUE(data.WaitReady());
    ASSERT_TRUE(bytes.WaitReady());

    const StandinRun run = RunStandin(
        {kPath, "connect 10.1.2.3 8080", "send 500", "recv 200", "close 10.1.2.3 8080", "end"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(data.WaitExit(30000), 0);
    ASSERT_EQ(bytes.WaitExit(30000), 0);

    struct Expected {
        const char *flags, *len, *dl, *present, *pattern;
    };
    const std::vector<Expected> forData = {{"0x1", "300", "0", "0", "1"},
                                           {"0x8", "800", "500", "1", "1"},
                                           {"0x10", "500", "200", "1", "1"},
                                           {"0x200", "300", "0", "0", "1"},
                                           {"0x80", "300", "0", "0", "1"}};
    const std::vector<Expected> forBytes = {{"0x2", "300", "500", "0", "1"},
                                            {"0x4", "300", "200", "0", "1"},
                                            {"0x80", "300", "0", "0", "1"}};
    for (auto [client, expected] : {std::pair{&data, &forData}, std::pair{&bytes, &forBytes}}) {
        const std::vector<std::string> got = client->Records();
        ASSERT_EQ(got.size(), expected->size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(got[i]);
            EXPECT_EQ(Field(got[i], "flags"), (*expected)[i].flags);
            EXPECT_EQ(Field(got[i], "len"), (*expected)[i].len);
            EXPECT_EQ(Field(got[i], "dl"), (*expected)[i].dl);
            EXPECT_EQ(Field(got[i], "present"), (*expected)[i].present);
            EXPECT_EQ(Field(got[i], "pattern"), (*expected)[i].pattern);
            EXPECT_EQ(Field(got[i], "path"), "C:\\APPS\\MONITORED.EXE");
        }
    }
    // Address first octet in the lowest byte; the port as the provider stored it.
    EXPECT_EQ(Field(data.Records()[0], "addr"), "0x0302010a");
    EXPECT_EQ(Field(data.Records()[0], "port"), "8080");
}

// A terminal capture replayed by the stand-in arrives as the data records the emulator's
// socket would have given: one per captured chunk, its bytes unchanged, in order.
TEST_F(SdsService, TerminalCaptureArrivesAsDataRecords) {
    const std::string capture = BinFolder() + "testhost_tn3270e.cap";
    struct Chunk {
        uint32_t flags;
        std::string bytes;
    };
    std::vector<Chunk> chunks;
    {
        std::ifstream in(capture);
        ASSERT_TRUE(in.good()) << capture;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            const size_t hex = line.rfind(' ') + 1;
            Chunk c{line[0] == 'C' ? uint32_t(SEND_DATA) : uint32_t(RECV_DATA), ""};
            for (size_t i = hex; i + 1 < line.size(); i += 2)
                c.bytes.push_back(char(std::stoi(line.substr(i, 2), nullptr, 16)));
            chunks.push_back(c);
        }
    }
    ASSERT_EQ(chunks.size(), 16u);
    chunks.push_back({SEND_DATA, std::string("\x7d\x40\x40\xff\xef", 5)});
    chunks.push_back({RECV_DATA, std::string("\xf5\xc3", 2)});

    HANDLE pipe = nullptr;
    const int s = OpenReceiver("MONITORED", SEND_DATA | RECV_DATA | APP_END, 0, &pipe);
    const StandinRun run = RunStandin({kPath, "server 127.0.0.1 23", "replay " + capture,
                                       "sendhex 7d4040FFef", "recvhex f5c3", "end"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (size_t i = 0; i < chunks.size(); ++i) {
        int length = 0;
        const SdsMessageHeader* r = Get(s, pipe, &length);
        ASSERT_NE(r, nullptr) << i;
        EXPECT_EQ(r->flags, chunks[i].flags) << i;
        ASSERT_EQ(r->dataLength, int32_t(chunks[i].bytes.size())) << i;
        ASSERT_EQ(length, kRecordHeaderSize + r->dataLength) << i;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r) + kRecordHeaderSize,
                              size_t(r->dataLength)),
                  chunks[i].bytes)
            << i;
    }
    int length = 0;
    const SdsMessageHeader* end = Get(s, pipe, &length);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->flags, uint32_t(APP_END));
}

TEST_F(SdsService, RecordsOfTheRegisteringProcessAndShortDataAreNotDelivered) {
    HANDLE pipe = nullptr;
    const int s = OpenReceiver("MONITORED", SEND_DATA | RECV_BYTE | APP_END, 100, &pipe);
    const std::string me = "pid " + std::to_string(GetCurrentProcessId());
    // One feeder, so the records are distributed in this order.
    ASSERT_EQ(RunStandin({kPath, me, "send 300", "pid 4242", "send 50", "send 0", "send 150",
                          "recv 10", "recv 120", "end"})
                  .exitCode,
              0);
    struct Expected {
        uint32_t flags;
        int length;
        int32_t dataLength;
    };
    const Expected expected[] = {
        {SEND_DATA | SEND_BYTE, 300, 0}, // data length 0 passes any minimum
        {SEND_DATA, 450, 150},
        {RECV_BYTE, 300, 120}, // the count alone, cut from a record long enough
        {APP_END, 300, 0},
    };
    for (const Expected& e : expected) {
        int length = 0;
        const SdsMessageHeader* r = Get(s, pipe, &length);
        ASSERT_NE(r, nullptr) << SDSGetLastError();
        EXPECT_EQ(r->flags, e.flags);
        EXPECT_EQ(length, e.length);
        EXPECT_EQ(r->dataLength, e.dataLength);
        EXPECT_EQ(r->pid, 4242u);
    }
}

TEST_F(SdsService, ReceiveBuffersGrowAndEarlierRecordsStayReadable) {
    HANDLE pipe = nullptr;
    const int s = OpenReceiver("MONITORED", RECV_DATA | APP_END, 0, &pipe);
    ASSERT_EQ(
        RunStandin({kPath, "recv 16084", "recv 20000", "recv 20180", "recv 30000", "end"}).exitCode,
        0);
    struct Step {
        int32_t dataLength;
        bool newBuffer;
    };
    const Step steps[] = {{16084, false}, {20000, true}, {20180, false}, {30000, true}};
    const char* previous = nullptr;
    std::vector<const char*> records;
    for (const Step& step : steps) {
        int length = 0;
        const SdsMessageHeader* r = Get(s, pipe, &length);
        ASSERT_NE(r, nullptr) << SDSGetLastError();
        ASSERT_EQ(length, kRecordHeaderSize + step.dataLength);
        const char* at = reinterpret_cast<const char*>(r);
        if (previous) {
            EXPECT_EQ(at != previous, step.newBuffer) << step.dataLength;
        }
        // The data-present field now points at the data in the returned buffer.
        EXPECT_EQ(r->dataPresent, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at) + 300));
        previous = at;
        records.push_back(at);
    }
    // The last record of each older buffer is still intact.
    for (int k : {0, 2}) {
        const auto* h = reinterpret_cast<const SdsMessageHeader*>(records[k]);
        ASSERT_EQ(h->dataLength, steps[k].dataLength);
        const unsigned char* data = reinterpret_cast<const unsigned char*>(records[k]) + 300;
        for (int i = 0; i < h->dataLength; i += 97)
            ASSERT_EQ(data[i], static_cast<unsigned char>(i % 251)) << k << " " << i;
    }
}

TEST_F(SdsService, ErrorCodesOfTheClientLibrary) {
    // Each case runs on its own fresh session(s) and names the code it must leave.
    struct Case {
        const char* what;
        int expected;
        std::function<int()> call; // returns the function's result
    };
    HANDLE pipe = nullptr;
    const std::vector<Case> cases = {
        {"unknown session type", SDS_ERR_SESSION_TYPE, [] { return SDSOpenSession(1, 2); }},
        {"index 0", SDS_ERR_BAD_INDEX, [] { return SDSConnect(0) != nullptr; }},
        {"index 21", SDS_ERR_BAD_INDEX, [] { return SDSDisconnect(21); }},
        {"slot not open", SDS_ERR_NOT_OPEN, [] { return SDSDisconnect(20); }},
        {"byte and data kinds together", SDS_ERR_FLAGS_FOR_TYPE,
         [] {
             const int s = SDSOpenSession(1, 1);
             return SDSRegisterApplication(s, "X", SEND_BYTE | SEND_DATA, 0, nullptr, 0, 0,
                                           nullptr);
         }},
        {"broker get with socket flags", SDS_ERR_FLAGS_FOR_TYPE,
         [] {
             const int s = SDSOpenSession(1, 6);
             return SDSRegisterApplication(s, "X", SEND_DATA, 0, nullptr, 0, 0, nullptr);
         }},
        {"no request flags", SDS_ERR_INVALID,
         [] {
             const int s = SDSOpenSession(1, 1);
             return SDSRegisterApplication(s, "X", SESS_SWCH << 12, 0, nullptr, 0, 0, nullptr);
         }},
        {"window without message", SDS_ERR_INVALID,
         [] {
             const int s = SDSOpenSession(1, 1);
             return SDSRegisterApplication(s, "X", SEND_DATA, 0, reinterpret_cast<HWND>(8), 0, 0,
                                           nullptr);
         }},
        {"second exit name", SDS_ERR_EXIT_NAMED,
         [] {
             const int s = SDSOpenSession(1, 12);
             SDSRegisterApplication(s, "EXIT1", BROKER_PUT, 0, nullptr, 0, 0, nullptr);
             return SDSRegisterApplication(s, "EXIT2", BROKER_PUT, 0, nullptr, 0, 0, nullptr);
         }},
        {"second connect", SDS_ERR_CONNECTED,
         [] {
             const int s = SDSOpenSession(1, 1);
             SDSRegisterApplication(s, "X", SEND_DATA, 0, nullptr, 0, 0, nullptr);
             SDSConnect(s);
             return SDSConnect(s) != nullptr;
         }},
        {"disconnect never connected", SDS_ERR_NOT_CONNECTED,
         [] { return SDSDisconnect(SDSOpenSession(1, 1)); }},
        {"deregister unknown name", SDS_ERR_NO_MATCH,
         [] { return SDSDeregisterApplication(SDSOpenSession(1, 1), "NOBODY"); }},
        {"update of an unknown key", SDS_ERR_NO_MATCH,
         [] {
             return SDSUpdateApplication(SDSOpenSession(1, 1), 77, SEND_DATA, 0x400,
                                         reinterpret_cast<HWND>(0x10), 0, 0);
         }},
        {"update asking for a pipe the session lacks", SDS_ERR_INVALID,
         [] {
             return SDSUpdateApplication(SDSOpenSession(1, 1), 77, SEND_DATA, 0, nullptr, 0, 0);
         }},
        {"get on another pipe", SDS_ERR_INVALID,
         [&pipe] {
             const int s = SDSOpenSession(1, 1);
             SDSRegisterApplication(s, "X", SEND_DATA, 0, nullptr, 0, 0, nullptr);
             pipe = SDSConnect(s);
             void* r;
             int len;
             return SDSGet(s, reinterpret_cast<HANDLE>(0x1234), &r, &len);
         }},
        {"21st session", SDS_ERR_NO_SESSION,
         [] {
             int last = 1;
             for (int i = 0; i < 21 && last; ++i)
                 last = SDSOpenSession(1, 6);
             return last;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(SDSGetLastError(), c.expected);
        for (int s = 1; s <= kMaxSessions; ++s)
            SDSCloseSession(s);
    }
    AreaView area;
    EXPECT_EQ(area.FreeCount(), 199) << "every case's entries were removed at close";
}

TEST_F(SdsService, RegistrationRulesAndMorePendingThanFreeEntries) {
    AreaView area;
    const int s = SDSOpenSession(1, SDS_SESSION_SOCKET);
    ASSERT_NE(s, 0);
    // A 40-character name is kept as its first 31 characters, upper-cased.
    const char* longName = "abcdefghijklmnopqrstuvwxyz0123456789wxyz";
    int key = 0;
    ASSERT_NE(SDSRegisterApplication(s, longName, SEND_DATA, 0, nullptr, 0, 0, &key), 0);
    EXPECT_GE(key, 1);
    // Message registrations own no pipe.
    const int m = SDSOpenSession(1, SDS_SESSION_SOCKET);
    ASSERT_NE(SDSRegisterApplication(m, "MSGONLY", SEND_BYTE | RECV_BYTE, 0x401,
                                     reinterpret_cast<HWND>(0x10), 0, 0, nullptr),
              0);
    EXPECT_EQ(SDSConnect(m), reinterpret_cast<HANDLE>(1));
    ASSERT_NE(SDSConnect(s), nullptr);
    const CtrlInfoEntry* e = area.FindNamed("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->key, key);
    EXPECT_EQ(e->pid, GetCurrentProcessId());
    EXPECT_EQ(e->sessionIndex, s);
    EXPECT_NE(e->mgrPipe, 0u);
    EXPECT_EQ(area.FindNamed("MSGONLY")->mgrPipe, 0u);
    // The byte and data pair refused at registration is accepted by an update.
    ASSERT_NE(SDSUpdateApplication(s, key, SEND_BYTE | SEND_DATA, 0, nullptr, 0, 64), 0);
    EXPECT_EQ(e->reqFlags, static_cast<uint32_t>(SEND_BYTE | SEND_DATA));
    EXPECT_EQ(e->minDL, 64);
    ASSERT_NE(SDSDeregisterApplication(s, longName), 0);
    EXPECT_EQ(area.FindNamed("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"), nullptr);

    // 200 pending registrations, 198 free entries: nothing is committed.
    const int big = SDSOpenSession(1, SDS_SESSION_SOCKET);
    for (int i = 0; i < 200; ++i)
        ASSERT_NE(SDSRegisterApplication(big, ("APP" + std::to_string(i)).c_str(), SEND_DATA, 0,
                                         nullptr, 0, 0, nullptr),
                  0);
    const int before = area.FreeCount();
    EXPECT_EQ(SDSConnect(big), nullptr);
    EXPECT_EQ(SDSGetLastError(), SDS_ERR_TOO_MANY_PENDING);
    EXPECT_EQ(area.FreeCount(), before);
    EXPECT_EQ(area.CountNamed("APP0"), 0);
}

TEST_F(SdsService, EndOfPipeFromTheManagerEndsGet) {
    AreaView area;
    HANDLE pipe = nullptr;
    const int s = OpenReceiver("ENDER", SEND_DATA, 0, &pipe);
    const CtrlInfoEntry* e = area.FindNamed("ENDER");
    ASSERT_NE(e, nullptr);
    // The request a disconnect sends: the manager writes its end-of-pipe record.
    DWORD_PTR r = 0;
    ASSERT_NE(SendMessageTimeoutA(manager.Window(), RegisterWindowMessageA(kPipeEndingMsgName),
                                  e->mgrPipe, 0, SMTO_NORMAL, 10000, &r),
              0);
    int length = 0;
    EXPECT_EQ(Get(s, pipe, &length), nullptr);
    EXPECT_EQ(SDSGetLastError(), SDS_ERR_END_OF_PIPE);
    EXPECT_EQ(length, 300);
    ASSERT_NE(SDSDisconnect(s), 0);
    EXPECT_EQ(area.FindNamed("ENDER"), nullptr);
}

TEST_F(SdsService, DisconnectFromAnotherThreadReleasesAWaitingGet) {
    struct Waiter {
        int session;
        HANDLE pipe;
        int result = -1, error = 0, length = 0;
        static DWORD WINAPI Run(void* p) {
            auto* w = static_cast<Waiter*>(p);
            void* record = nullptr;
            w->result = SDSGet(w->session, w->pipe, &record, &w->length);
            w->error = SDSGetLastError();
            return 0;
        }
    };
    auto* w = new Waiter;
    w->session = OpenReceiver("WAITER", SEND_DATA, 0, &w->pipe);
    HANDLE reader = CreateThread(nullptr, 0, Waiter::Run, w, 0, nullptr);
    ASSERT_NE(reader, nullptr);
    EXPECT_NE(SDSDisconnect(w->session), 0);
    if (WaitForSingleObject(reader, 20000) != WAIT_OBJECT_0) {
        // Bounded: a reader the end-of-pipe record never reached is a failure, not a hang.
        ADD_FAILURE() << "SDSGet still waiting after the disconnect";
        TerminateThread(reader, 1);
        CloseHandle(reader);
        return; // the waiter's memory stays with the stopped thread
    }
    CloseHandle(reader);
    EXPECT_EQ(w->result, 0);
    EXPECT_EQ(w->error, SDS_ERR_END_OF_PIPE);
    EXPECT_EQ(w->length, 300);
    delete w;
}

TEST_F(SdsService, FeederEndingRecords) {
    struct Case {
        const char* what;
        std::vector<std::string> script;
        std::vector<uint32_t> delivered;
    };
    const std::vector<Case> cases = {
        {"end of pipe alone is not delivered and ends the pipe",
         {kPath, "send 10", "eop", "send 20"},
         {SEND_DATA}},
        {"application end is delivered and ends the pipe",
         {kPath, "send 10", "end", "send 20"},
         {SEND_DATA, APP_END}},
        {"both bits: delivered as application end",
         {kPath, "raw 40000080 0 0 0", "send 20"},
         {APP_END}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE pipe = nullptr;
        const int s = OpenReceiver("MONITORED", SEND_DATA | APP_END, 0, &pipe);
        RunStandin(c.script);
        // A second feeder's marker shows where the first one's records stop.
        ASSERT_EQ(RunStandin({kPath, "send 77"}).exitCode, 0);
        std::vector<uint32_t> got;
        for (;;) {
            int length = 0;
            const SdsMessageHeader* r = Get(s, pipe, &length);
            ASSERT_NE(r, nullptr) << SDSGetLastError();
            if (r->dataLength == 77)
                break;
            got.push_back(r->flags);
        }
        EXPECT_EQ(got, c.delivered);
        SDSCloseSession(s);
    }
}

TEST_F(SdsService, BadLengthsEndOnlyTheirPipeAndALargeRecordArrivesWhole) {
    HANDLE pipe = nullptr;
    const int s = OpenReceiver("MONITORED", SEND_DATA | APP_END, 0, &pipe);
    const std::string log = BinFolder() + "lx2mgr.log";
    for (const char* bad : {"raw 8 -5 1 0", "raw 8 2000000 1 0"}) {
        SCOPED_TRACE(bad);
        RunStandin({kPath, bad, "send 30"});
        EXPECT_TRUE(WaitForText(log, std::string("bad data length ") +
                                         (bad[6] == '-' ? "-5" : "2000000")));
    }
    ASSERT_EQ(RunStandin({kPath, "send 102400", "end"}).exitCode, 0);
    int length = 0;
    const SdsMessageHeader* r = Get(s, pipe, &length);
    ASSERT_NE(r, nullptr) << SDSGetLastError();
    ASSERT_EQ(length, 300 + 102400) << "the records after a bad length were not delivered";
    const unsigned char* data = reinterpret_cast<const unsigned char*>(r) + 300;
    bool same = true;
    for (int i = 0; i < 102400 && same; ++i)
        same = data[i] == static_cast<unsigned char>(i % 251);
    EXPECT_TRUE(same);
    r = Get(s, pipe, &length);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->flags, static_cast<uint32_t>(APP_END));
}

TEST_F(SdsService, AClientThatDiedIsRemovedAtItsFirstMatchingRecord) {
    AreaView area;
    ClientProcess dying;
    ASSERT_TRUE(dying.Start("DOOMED", SEND_DATA, 0, 1, "stall"));
    ASSERT_TRUE(dying.WaitReady());
    ASSERT_EQ(area.CountNamed("DOOMED"), 1);
    const int free = area.FreeCount();
    dying.Process().Kill();
    // A record for another program leaves the entry alone.
    ASSERT_EQ(RunStandin({"path C:\\OTHER.EXE", "send 5"}).exitCode, 0);
    ASSERT_EQ(RunStandin({"path C:\\DOOMED.EXE", "send 5"}).exitCode, 0);
    EXPECT_TRUE(WaitUntil([&] { return area.CountNamed("DOOMED") == 0; }, 20000));
    EXPECT_EQ(area.FreeCount(), free + 1);
    EXPECT_TRUE(WaitForText(BinFolder() + "lx2mgr.log", "CI removed"));
}

TEST_F(SdsService, AClientThatStopsReadingDoesNotHoldUpTheOthers) {
    manager.Stop();
    ASSERT_TRUE(manager.Start("/t"));
    ClientProcess stalled, reader;
    ASSERT_TRUE(stalled.Start("MONITORED", SEND_DATA, 0, 1, "stall"));
    ASSERT_TRUE(stalled.WaitReady());
    constexpr int kFirst = 700; // about 2.8 MB: beyond the pipe and the stalled queue
    constexpr int kLater = 300;
    ASSERT_TRUE(reader.Start("MONITORED", SEND_DATA, 0, kFirst + kLater, "read"));
    ASSERT_TRUE(reader.WaitReady());
    std::vector<std::string> script = {kPath};
    for (int i = 0; i < kFirst; ++i)
        script.push_back("send 4000");
    EXPECT_EQ(RunStandin(script).exitCode, 0);
    // A client counts as stalled once it has read nothing for the manager's stall time
    // (a second); what comes after that is dropped for it at once.
    Sleep(kManagerStallMs + 200);
    script.resize(1 + kLater);
    EXPECT_EQ(RunStandin(script).exitCode, 0);
    constexpr int kRecords = kFirst + kLater;
    EXPECT_EQ(reader.WaitExit(60000), 0) << "the reading client was held up";
    EXPECT_EQ(reader.Records().size(), static_cast<size_t>(kRecords));
    stalled.LetGo();
    EXPECT_EQ(stalled.WaitExit(20000), 0);
    EXPECT_TRUE(WaitForText(BinFolder() + "lx2mgr.trc", "records dropped"));
}

TEST_F(SdsService, AClientThatKeepsReadingSlowlyLosesNothing) {
    ClientProcess slow;
    constexpr int kRecords = 1500; // about 6 MB, most of it queued while the client rests
    ASSERT_TRUE(slow.Start("MONITORED", SEND_DATA, 0, kRecords, "slow"));
    ASSERT_TRUE(slow.WaitReady());
    std::vector<std::string> script = {kPath};
    for (int i = 0; i < kRecords; ++i)
        script.push_back("send 4000");
    EXPECT_EQ(RunStandin(script).exitCode, 0);
    EXPECT_EQ(slow.WaitExit(90000), 0) << "records of a reading client were dropped";
    EXPECT_EQ(slow.Records().size(), static_cast<size_t>(kRecords));
}

TEST_F(SdsService, ManagerPostsEventMessagesToWindowsOfTheRegisteringProcess) {
    HWND window = CreateWindowExA(0, "STATIC", "sds-test", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const UINT kMsg = WM_APP + 7;
    const int s =
        SDSOpenSession(static_cast<int>(reinterpret_cast<uintptr_t>(window)), SDS_SESSION_SOCKET);
    ASSERT_NE(
        SDSRegisterApplication(s, "MONITORED", DEST_NODE | SEND_BYTE, 0, nullptr, kMsg, 0, nullptr),
        0);
    ASSERT_EQ(SDSConnect(s), reinterpret_cast<HANDLE>(1));
    ASSERT_EQ(RunStandin({kPath, "pid 999", "connect 192.168.0.9 23", "send 40"}).exitCode, 0);
    struct Expected {
        WPARAM wp;
        LPARAM lp;
    };
    const Expected expected[] = {{23, 0x0900a8c0}, {999, SEND_BYTE}};
    for (const Expected& e : expected) {
        MSG msg{};
        ASSERT_TRUE(WaitUntil(
            [&] { return PeekMessageA(&msg, window, kMsg, kMsg, PM_REMOVE) != 0; }, 20000));
        EXPECT_EQ(msg.wParam, e.wp);
        EXPECT_EQ(msg.lParam, e.lp);
    }
    SDSCloseSession(s);
    DestroyWindow(window);
}

TEST_F(SdsService, ManagerRefusesHandlesThatAreNotPipesItWasGiven) {
    // An event handle, put into the manager's process and offered as a feeder pipe.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(manager.Window(), &pid);
    HANDLE process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, pid);
    HANDLE dup = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), event, process, &dup, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    DWORD_PTR r = 0;
    SendMessageTimeoutA(manager.Window(), RegisterWindowMessageA(kStartAppToSrvThreadMsgName),
                        reinterpret_cast<WPARAM>(dup), 0, SMTO_NORMAL, 10000, &r);
    SendMessageTimeoutA(manager.Window(), RegisterWindowMessageA(kCloseHandleMsgName),
                        reinterpret_cast<WPARAM>(dup), 0, SMTO_NORMAL, 10000, &r);
    const std::string log = ReadText(BinFolder() + "lx2mgr.log");
    char text[64];
    std::snprintf(text, sizeof text, "AtoS handle 0x%08lx refused",
                  reinterpret_cast<unsigned long>(dup));
    EXPECT_NE(log.find(text), std::string::npos);
    std::snprintf(text, sizeof text, "CloseHandle 0x%08lx failed",
                  reinterpret_cast<unsigned long>(dup));
    EXPECT_NE(log.find(text), std::string::npos);
    // The handle is still open in the manager: closing it from here works once.
    HANDLE back = nullptr;
    EXPECT_TRUE(DuplicateHandle(process, dup, GetCurrentProcess(), &back, 0, FALSE,
                                DUPLICATE_CLOSE_SOURCE | DUPLICATE_SAME_ACCESS));
    if (back)
        CloseHandle(back);
    CloseHandle(process);
    CloseHandle(event);
    // And the manager still serves feeders.
    HANDLE pipe = nullptr;
    const int s = OpenReceiver("MONITORED", SEND_DATA, 0, &pipe);
    ASSERT_EQ(RunStandin({kPath, "send 3"}).exitCode, 0);
    int length = 0;
    EXPECT_NE(Get(s, pipe, &length), nullptr);
}

TEST_F(SdsService, ASecondManagerEndsAtOnceWithoutALogLine) {
    const std::string log = BinFolder() + "lx2mgr.log";
    const size_t before = ReadText(log).size();
    Child second;
    ASSERT_TRUE(second.Start("\"" + BinFolder() + "lx2mgr.exe\""));
    EXPECT_EQ(second.WaitExit(20000), 0);
    EXPECT_EQ(ReadText(log).size(), before);
    AreaView area;
    EXPECT_EQ(area->header().mgrPid, manager.Process().Pid());
}

TEST_F(SdsService, LibraryStartsTheManagerFromTheRegistry) {
    manager.Stop();
    ASSERT_EQ(FindWindowA(kMgrWindowClass, kMgrWindowTitle), nullptr);
    struct Case {
        const char* what;
        std::string path;
        bool comesUp;
        int error;
    };
    const std::vector<Case> cases = {
        // A program that never makes the window: the start times out with -10.
        {"not a manager", BinFolder() + "lsp_standin.exe", false, SDS_ERR_NO_MANAGER},
        {"missing program", BinFolder() + "no such manager.exe", false, ERROR_FILE_NOT_FOUND},
        {"quoted path", "  \"" + BinFolder() + "lx2mgr.exe\"", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetManagerPath(c.path);
        const int s = SDSOpenSession(1, SDS_SESSION_BROKER_GET);
        HWND w = FindWindowA(kMgrWindowClass, kMgrWindowTitle);
        Child started;
        if (w) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            started.Adopt(pid);
        }
        EXPECT_EQ(s != 0, c.comesUp);
        EXPECT_EQ(w != nullptr, c.comesUp);
        if (!c.comesUp) {
            EXPECT_EQ(SDSGetLastError(), c.error);
        }
        SDSCloseSession(s);
        started.End(w);
    }
    SetManagerPath(BinFolder() + "lx2mgr.exe");
}

TEST_F(SdsService, LibraryTracesOnlyWhenItsFileExists) {
    const std::string trace = BinFolder() + "lx2api.trc";
    DeleteFileA(trace.c_str());
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "file present" : "no file");
        if (present)
            std::fclose(std::fopen(trace.c_str(), "w"));
        ClientProcess client;
        ASSERT_TRUE(client.Start("MONITORED", SEND_DATA, 0, 1, "read"));
        ASSERT_TRUE(client.WaitReady());
        ASSERT_EQ(RunStandin({kPath, "send 12"}).exitCode, 0);
        ASSERT_EQ(client.WaitExit(30000), 0);
        const std::vector<std::string> lines = ReadLines(trace);
        if (!present) {
            EXPECT_EQ(GetFileAttributesA(trace.c_str()), INVALID_FILE_ATTRIBUTES);
            continue;
        }
        const std::regex line(R"(^ *[0-9]+\.[0-9]{3} 0x[0-9a-f]{3,} (.*)$)");
        std::vector<std::string> texts;
        for (const std::string& l : lines) {
            std::smatch m;
            if (std::regex_match(l, m, line))
                texts.push_back(m[1]);
            else if (!l.empty() && l.find_first_not_of(' ') != std::string::npos)
                ADD_FAILURE() << "not a trace line: " << l;
        }
        const char* expected[] = {
            "Socket Data Service API on ",
            ".dll Version 1.3.0",
            "Application ",
            "SDSOpenSession session type 0x00000001",
            "SDSRegApp exit for MONITORED",
            "SDSConnect commit reqFlags 0x00000008",
            "SDSConnect session type 0x00000001 connected with pipe handle 0x",
            "SDSGet pipe 0x",
            "SDSDisconnect exit",
            "SDSCloseSession exit...",
            "SDS API Dll unload...",
        };
        size_t from = 0;
        for (const char* want : expected) {
            size_t i = from;
            while (i < texts.size() && texts[i].find(want) == std::string::npos)
                ++i;
            EXPECT_LT(i, texts.size()) << "missing or out of order: " << want;
            if (i < texts.size())
                from = i + 1;
        }
    }
    DeleteFileA(trace.c_str());
}

TEST_F(SdsService, ManagerTraceByRequestAndLogLines) {
    const std::string trace = BinFolder() + "lx2mgr.trc";
    manager.Stop();
    DeleteFileA(trace.c_str());
    DeleteFileA((BinFolder() + "lx2mgr.log").c_str());
    ASSERT_TRUE(manager.Start());
    ASSERT_EQ(RunStandin({kPath, "send 1"}).exitCode, 0);
    EXPECT_EQ(GetFileAttributesA(trace.c_str()), INVALID_FILE_ATTRIBUTES) << "trace made unasked";
    DWORD_PTR r = 0;
    SendMessageTimeoutA(manager.Window(), RegisterWindowMessageA(kMgrStartTraceMsgName), 0, 0,
                        SMTO_NORMAL, 10000, &r);
    ASSERT_EQ(RunStandin({kPath, "send 1"}).exitCode, 0);
    // The manager's request thread traces the client after the client has gone.
    EXPECT_TRUE(WaitForText(trace, "AtoS Pid 0x"));
    SendMessageTimeoutA(manager.Window(), RegisterWindowMessageA(kMgrStopTraceMsgName), 0, 0,
                        SMTO_NORMAL, 10000, &r);
    const std::string traced = ReadText(trace);
    for (const char* want : {"Trace started dynamically at", "AtoS AppToSrvToReq thread started",
                             "AtoS Pid 0x", "Trace stopped dynamically at"})
        EXPECT_NE(traced.find(want), std::string::npos) << want;
    const std::regex line(R"(^ *[0-9]+\.[0-9]{3} 0x[0-9a-f]{3,} .*)");
    int logLines = 0;
    for (const std::string& l : ReadLines(BinFolder() + "lx2mgr.log")) {
        if (l.empty())
            continue;
        EXPECT_TRUE(std::regex_match(l, line)) << l;
        ++logLines;
    }
    EXPECT_GT(logLines, 0);
    const std::string log = ReadText(BinFolder() + "lx2mgr.log");
    EXPECT_NE(log.find("Socket Data Service Manager on "), std::string::npos);
    EXPECT_NE(log.find("Version 1.0.0 pid 0x"), std::string::npos);
    // Both files are made with the service's restricted access list.
    for (const std::string& file : {BinFolder() + "lx2mgr.log", trace})
        EXPECT_TRUE(IsRestrictedFileDacl(StoredFileDacl(file))) << file << StoredFileDacl(file);

    // Started with the trace switch, the file is open from the start.
    manager.Stop();
    DeleteFileA(trace.c_str());
    ASSERT_TRUE(manager.Start("/t"));
    ASSERT_EQ(RunStandin({kPath, "send 1"}).exitCode, 0);
    EXPECT_TRUE(WaitForText(trace, "AtoS AppToSrvToReq thread started"));
}

TEST_F(SdsService, BrokerRecordsReachBrokerGetSessionsOnly) {
    ClientProcess getter, socket;
    ASSERT_TRUE(getter.Start("putexit", BROKER_PUT, 0, 1, "read", SDS_SESSION_BROKER_GET));
    // A socket session asking for broker records too: the session kinds keep them apart.
    ASSERT_TRUE(socket.Start("PUTEXIT", BROKER_PUT | SEND_DATA, 0, 1, "read"));
    ASSERT_TRUE(getter.WaitReady());
    ASSERT_TRUE(socket.WaitReady());

    const int put = SDSOpenSession(1, SDS_SESSION_BROKER_PUT);
    ASSERT_NE(put, 0);
    ASSERT_NE(SDSRegisterApplication(put, "PutExit", BROKER_PUT, 0, nullptr, 0, 0, nullptr), 0);
    HANDLE out = SDSConnect(put);
    ASSERT_NE(out, nullptr);
    const char message[] = "hello broker";
    EXPECT_EQ(SDSPut(put, out, message, 0), 0);
    EXPECT_EQ(SDSGetLastError(), SDS_ERR_INVALID);
    ASSERT_NE(SDSPut(put, out, message, sizeof message), 0);
    ASSERT_NE(SDSDisconnect(put), 0);
    ASSERT_EQ(getter.WaitExit(30000), 0);
    ASSERT_EQ(getter.Records().size(), 1u);
    EXPECT_EQ(Field(getter.Records()[0], "flags"), "0x100");
    EXPECT_EQ(Field(getter.Records()[0], "len"), std::to_string(300 + sizeof message));
    EXPECT_EQ(Field(getter.Records()[0], "path"), "PUTEXIT");
    EXPECT_EQ(Field(getter.Records()[0], "pid"), std::to_string(GetCurrentProcessId()));

    // The broker record has been distributed; the socket session's first record is this one.
    ASSERT_EQ(RunStandin({"path C:\\PUTEXIT.EXE", "send 9"}).exitCode, 0);
    ASSERT_EQ(socket.WaitExit(30000), 0);
    ASSERT_EQ(socket.Records().size(), 1u);
    EXPECT_EQ(Field(socket.Records()[0], "flags"), "0x8");
}

TEST(SdsLibrary, ExportsCarryTheirOrdinalsAndVersion) {
    const HMODULE m = Bind().module;
    const char* names[] = {"SDSCloseSession",
                           "SDSConnect",
                           "SDSDeregisterAllApplications",
                           "SDSDeregisterApplication",
                           "SDSDisconnect",
                           "SDSGet",
                           "SDSGetLastError",
                           "SDSGetVersion",
                           "SDSOpenSession",
                           "SDSPut",
                           "SDSRegisterApplication",
                           "SDSStartSDSMgr",
                           "SDSUpdateApplication"};
    for (int ordinal = 1; ordinal <= 13; ++ordinal) {
        FARPROC byName = GetProcAddress(m, names[ordinal - 1]);
        EXPECT_NE(byName, nullptr) << names[ordinal - 1];
        EXPECT_EQ(GetProcAddress(m, MAKEINTRESOURCEA(ordinal)), byName) << names[ordinal - 1];
    }
    EXPECT_STREQ(SDSGetVersion(), "1.3.0");
}

} // namespace
