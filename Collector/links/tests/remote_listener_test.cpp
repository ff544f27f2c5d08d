// The listener over TCP on this machine with the application played by a recording host:
// the replies, the lock and its probe, the file commands and what hostile clients leave.
// Commands run one at a time, so a QOR_BEHV_LIST answered after a command shows that the
// command (and whatever it posts after its close) is over.
#include <gtest/gtest.h>

#include "recording_remote_host.h"
#include "remote_controller.h"
#include "remote_request.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using remote_test::Controller;
using remote_test::Exchange;
using remote_test::ProbeAnswer;
using remote_test::RecordingHost;
using remote_test::Responder;

std::string ReadFileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteFileText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every file below folder with its contents, as one text.
std::string Tree(const std::string& folder) {
    std::string out;
    WIN32_FIND_DATAA e;
    HANDLE f = FindFirstFileA((folder + "\\*").c_str(), &e);
    if (f == INVALID_HANDLE_VALUE)
        return out;
    do {
        const std::string name = e.cFileName;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "\\" + name;
        if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            out += "[" + name + "]" + Tree(path);
        else
            out += name + "=" + ReadFileText(path) + ";";
    } while (FindNextFileA(f, &e));
    FindClose(f);
    return out;
}

struct Listener : ::testing::Test {
    RecordingHost host;
    std::unique_ptr<qor::RemoteListener> listener;
    std::string folder, previous;

    void SetUp() override {
        char tmp[MAX_PATH] = "", cwd[MAX_PATH] = "";
        GetTempPathA(sizeof tmp, tmp);
        GetCurrentDirectoryA(sizeof cwd, cwd);
        previous = cwd;
        static int n = 0;
        folder = std::string(tmp) + "qor_remote_" + std::to_string(GetCurrentProcessId()) + "_" +
                 std::to_string(++n);
        CreateDirectoryA(folder.c_str(), nullptr);
        ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
        CreateDirectoryA("TC", nullptr);
        CreateDirectoryA("Iea", nullptr);
        Start();
    }
    void TearDown() override {
        listener.reset();
        SetCurrentDirectoryA(previous.c_str());
    }
    void Start() {
        listener = std::make_unique<qor::RemoteListener>(host);
        ASSERT_TRUE(listener->Start(nullptr));
        // Bounded wait for the socket: CHECKCOLLECTOR answers once it listens.
        for (int i = 0; i < 100; ++i) {
            if (Exchange(host.port, "CHECKCOLLECTOR\r\n", 1000) == "#OK\n")
                return;
            Sleep(50);
        }
        FAIL() << "the listener did not answer on " << host.port;
    }
    std::string Ask(const std::string& request, bool* closed = nullptr) {
        return Exchange(host.port, request, 8000, closed);
    }
    // A command from the lock holder after which everything earlier is over.
    void Barrier() { ASSERT_EQ(Ask("QOR_BEHV_LIST^5002^").rfind("#OK^", 0), 0u); }
    std::string LastRemote() { return qor::GetLastRemote(host.profile); }
    // Another client's liveness check is answered within a second.
    void StillAnswers() {
        const DWORD t = GetTickCount();
        EXPECT_EQ(Exchange(host.port, "CHECKCOLLECTOR\r\n", 1000), "#OK\n");
        EXPECT_LT(GetTickCount() - t, 1000u);
    }
    std::string Files() { return Tree(folder); }
};

TEST_F(Listener, EveryCommandsReply) {
    struct Row {
        const char* request;
        const char* reply;
    };
    const Row rows[] = {
        {"CHECKCOLLECTOR\r\n", "#OK\n"},
        {"QOR_CURRENTSETTINGS^5002^", "#OK^COLLECTOR_PORT=5001^MODE=1"},
        {"QOR_MODE^5002^-NORMAL -SILENT\r\n", "#OK\n"},
        {"QOR_NEWSETTINGS^5002^COLLECTOR_PORT=5001^", "#OK^12/19/2026 11:40\n"},
        {"QOR_BEHV_LIST^5002^", "#OK^^\n"},
        {"QOR_IEA_LIST^5002^", "#OK^^\n"},
        {"QOR_TN3270_ACTIVATE^5002^", "#NOK^\n"},
        {"QOR_SHUTDOWN^5002^", ""},
        {"QOR_BEHV_NEXT^5002^", ""},
        {"GET / HTTP/1.1\r\n", ""},
        {"HELLO^5002^", ""},
    };
    for (const Row& r : rows) {
        bool closed = false;
        EXPECT_EQ(Ask(r.request, &closed), r.reply) << r.request;
        EXPECT_TRUE(closed) << r.request;
    }
    Barrier();
    EXPECT_EQ(host.Copy(host.modes), std::vector<std::string>{"QOR_MODE^5002^-NORMAL -SILENT\r\n"});
    EXPECT_EQ(host.Copy(host.applied),
              std::vector<std::string>{"QOR_NEWSETTINGS^5002^COLLECTOR_PORT=5001^"});
    EXPECT_EQ(host.Copy(host.posts), std::vector<int32_t>{qor::kRqNewSettings});
    EXPECT_TRUE(host.Copy(host.tn3270).empty());
}

TEST_F(Listener, InertWordsNeverTakeTheLock) {
    for (const char* r : {"GET / HTTP/1.1\r\n", "QOR_SHUTDOWN^5002^", "NOPE^5002^", "CHECKCOLLECTOR^5002^",
                          "QOR_MODEX^5002^"})
        Ask(r);
    EXPECT_EQ(LastRemote(), "");
    Barrier();
    EXPECT_NE(LastRemote(), "");
}

TEST_F(Listener, AFailedStoreIsRefusedAndPostsNothing) {
    host.storeOk = false;
    EXPECT_EQ(Ask("QOR_NEWSETTINGS^5002^MODE=2^"), "#NOK^\n");
    Barrier();
    EXPECT_TRUE(host.Copy(host.posts).empty());
}

TEST_F(Listener, RecycleAndStopAnswerThenEndTheListener) {
    EXPECT_EQ(Ask("QOR_RECYCLE^5002^"), "#OK\n");
    listener->Stop();
    EXPECT_EQ(host.Copy(host.stops), std::vector<int>{1});
    EXPECT_EQ(host.stoppedByCommand, 1);
    // The port is free again for the next Collector.
    Start();
    EXPECT_EQ(Ask("QOR_STOP^5002^"), "#OK\n");
    listener->Stop();
    EXPECT_EQ(host.Copy(host.stops), (std::vector<int>{1, 0}));
    EXPECT_EQ(host.Copy(host.tn3270), std::vector<int>{40});
}

struct LockRow {
    const char* name;
    ProbeAnswer answer;
    bool refused;
};

TEST_F(Listener, TheLockHolderIsAskedAtItsRecordedAddress) {
    const LockRow rows[] = {
        {"holder answers", ProbeAnswer::Ok, true},
        {"holder closes", ProbeAnswer::Close, false},
        {"holder silent", ProbeAnswer::Silent, false},
    };
    for (const LockRow& r : rows) {
        Responder holder(r.answer);
        // Another host at another loopback address, where the responder listens too.
        const std::string recorded = "holderhost^" + std::to_string(holder.port()) + "^127.0.0.2";
        host.profile.WriteString("RemoteSettings", "LastRemote", recorded.c_str());
        Controller slow(host.port);
        ASSERT_TRUE(slow.Send("QOR_BEHV_LIST^5002^"));
        // The listener still answers the liveness check while the probe waits.
        const DWORD before = GetTickCount();
        EXPECT_EQ(Ask("CHECKCOLLECTOR\r\n"), "#OK\n") << r.name;
        EXPECT_LT(GetTickCount() - before, 1000u) << r.name;
        const std::string reply = slow.ReadAll(8000);
        EXPECT_EQ(holder.probes(), 1) << r.name;
        EXPECT_EQ(holder.last(), "REMOTECHECK\n") << r.name;
        if (r.refused) {
            EXPECT_EQ(reply, "#LOCK^" + recorded + "\n") << r.name;
            EXPECT_EQ(LastRemote(), recorded) << r.name;
        } else {
            EXPECT_EQ(reply, "#OK^^\n") << r.name;
            EXPECT_NE(LastRemote(), recorded) << r.name;
            EXPECT_NE(LastRemote().find("^5002^127.0.0.1"), std::string::npos) << LastRemote();
        }
    }
    // A holder that cannot be reached loses the lock.
    host.profile.WriteString("RemoteSettings", "LastRemote",
                             ("holderhost^" + std::to_string(manager_test::UnusedPort()) +
                              "^127.0.0.2").c_str());
    EXPECT_EQ(Ask("QOR_BEHV_LIST^5002^"), "#OK^^\n");
    // A holder outside the allowed addresses is not probed at all.
    Responder outside(ProbeAnswer::Ok);
    host.thisMachine = false;
    host.allowed = "127.0.0.1";
    host.profile.WriteString("RemoteSettings", "LastRemote",
                             ("holderhost^" + std::to_string(outside.port()) + "^127.0.0.2").c_str());
    EXPECT_EQ(Ask("QOR_BEHV_LIST^5002^"), "#OK^^\n");
    EXPECT_EQ(outside.probes(), 0);
}

TEST_F(Listener, PeersNotAllowedAreClosedSilently) {
    host.thisMachine = false;
    host.allowed = "10.255.0.0/16, 192.0.2.7";
    bool closed = false;
    EXPECT_EQ(Ask("QOR_MODE^5002^-DEBUG", &closed), "");
    EXPECT_TRUE(closed);
    EXPECT_EQ(Ask("CHECKCOLLECTOR\r\n"), "");
    EXPECT_EQ(LastRemote(), "");
    // Read at each accept: allowing the address lets it in.
    host.allowed = "127.0.0.0/8";
    EXPECT_EQ(Ask("QOR_MODE^5002^-DEBUG"), "#OK\n");
    EXPECT_EQ(host.Copy(host.modes), std::vector<std::string>{"QOR_MODE^5002^-DEBUG"});
}

TEST_F(Listener, MovesBetweenTheLiveAndSwitchedOffFolders) {
    WriteFileText("TC\\A.dat", "a");
    EXPECT_EQ(Ask("QOR_BEHV_DELETE^5002^A.dat%B.dat%"), "#NOK^1\n");
    EXPECT_TRUE(Exists("Tc_Delete\\A.dat"));
    EXPECT_FALSE(Exists("TC\\A.dat"));
    EXPECT_EQ(Ask("QOR_BEHV_LIST^5002^"), "#OK^^A.dat%OFF\n");
    EXPECT_EQ(Ask("QOR_BEHV_ACTIVATE^5002^A.dat"), "#OK^\n");
    EXPECT_EQ(ReadFileText("TC\\A.dat"), "a");
    WriteFileText("Iea\\x.iea", "i");
    EXPECT_EQ(Ask("QOR_IEA_DELETE^5002^x.iea%"), "#OK^\n");
    EXPECT_EQ(Ask("QOR_IEA_LIST^5002^"), "#OK^^x.iea%OFF\n");
    Barrier();
    EXPECT_EQ(host.Copy(host.posts), (std::vector<int32_t>{90, 80, 150}));
}

TEST_F(Listener, RefusedNamesMoveNothing) {
    WriteFileText("TC\\A.dat", "a");
    WriteFileText("secret.dat", "s");
    const std::string before = Files();
    const char* names[] = {"..\\secret.dat", "C:secret.dat", "sub\\secret.dat", "/secret.dat",
                           "CON.dat", "A.dat:stream", "A.txt", "A.iea",
                           "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.dat"};
    for (const char* name : names) {
        EXPECT_EQ(Ask(std::string("QOR_BEHV_ACTIVATE^5002^") + name + "%"), "#NOK^1\n") << name;
        EXPECT_EQ(Ask(std::string("QOR_BEHV_DELETE^5002^") + name + "%"), "#NOK^1\n") << name;
    }
    Barrier();
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(host.Copy(host.posts).empty());
}

TEST_F(Listener, TerminalRuleFileRenames) {
    EXPECT_EQ(Ask("QOR_TN3270_ACTIVATE^5002^"), "#NOK^\n");
    WriteFileText("TN3270.RUL", "r");
    EXPECT_EQ(Ask("QOR_TN3270_LIST^5002^"), "#OK^TN3270.RUL%ON^\n");
    EXPECT_EQ(Ask("QOR_TN3270_DELETE^5002^"), "#OK^\n");
    EXPECT_TRUE(Exists("TN3270.DEL"));
    host.tn3270Ok = false;
    EXPECT_EQ(Ask("QOR_TN3270_ACTIVATE^5002^"), "#NOK^\n");
    EXPECT_TRUE(Exists("TN3270.RUL"));
    Barrier();
    EXPECT_EQ(host.Copy(host.tn3270), (std::vector<int>{10, 10}));
}

// One NEW: the header and bytes of each file, then the controller's close.
struct Sent {
    std::string header, bytes;
};

std::vector<std::string> SendFiles(int port, const char* word, const std::vector<Sent>& files) {
    std::vector<std::string> replies;
    Controller c(port);
    c.Send(std::string(word) + "^5002^");
    replies.push_back(c.ReadSome(5000));
    for (const Sent& f : files) {
        c.Send(f.header);
        const std::string r = c.ReadSome(5000);
        replies.push_back(r);
        if (r != "#OK^\n")
            break;
        c.Send(f.bytes);
    }
    return replies;
}

TEST_F(Listener, NewFilesArriveWholeAndReloadOnce) {
    const std::string big(300000, 'x');
    EXPECT_EQ(SendFiles(host.port, "QOR_BEHV_NEW",
                        {{"ONE.dat^5", "hello"}, {"TWO.dat^" + std::to_string(big.size()), big}}),
              (std::vector<std::string>{"#OK^To receive data files.\n", "#OK^\n", "#OK^\n"}));
    Barrier();
    EXPECT_EQ(ReadFileText("TC\\ONE.dat"), "hello");
    EXPECT_EQ(ReadFileText("TC\\TWO.dat"), big);
    EXPECT_EQ(SendFiles(host.port, "QOR_TN3270_NEW", {{"TN3270.RUL^3", "abc"}}).back(), "#OK^\n");
    Barrier();
    EXPECT_EQ(ReadFileText("TN3270.RUL"), "abc");
    EXPECT_EQ(host.Copy(host.posts), std::vector<int32_t>{100});
    EXPECT_EQ(host.Copy(host.tn3270), std::vector<int>{10});
}

TEST_F(Listener, BrokenTransfersLeaveTheOldFiles) {
    WriteFileText("TC\\OLD.dat", "old contents");
    WriteFileText("TN3270.RUL", "rules");
    const std::string before = Files();
    struct Row {
        const char* word;
        const char* header;
    };
    const Row refused[] = {
        {"QOR_BEHV_NEW", "..\\OLD.dat^3"},  {"QOR_BEHV_NEW", "C:OLD.dat^3"},
        {"QOR_BEHV_NEW", "sub/OLD.dat^3"},  {"QOR_BEHV_NEW", "NUL.dat^3"},
        {"QOR_BEHV_NEW", "OLD.dat:s^3"},    {"QOR_BEHV_NEW", "OLD.txt^3"},
        {"QOR_BEHV_NEW", "OLD.dat^99999999999"}, {"QOR_BEHV_NEW", "OLD.dat^-1"},
        {"QOR_BEHV_NEW", "OLD.dat^12abc"},  {"QOR_BEHV_NEW", "OLD.dat^1048577"},
        {"QOR_TN3270_NEW", "QorAgent.exe^3"}, {"QOR_IEA_NEW", "OLD.dat^3"},
    };
    for (const Row& r : refused) {
        EXPECT_EQ(SendFiles(host.port, r.word, {{r.header, "abc"}}).back(), "#NOK^\n") << r.header;
        StillAnswers();
    }
    // 10 of 100 bytes, then the close.
    {
        Controller c(host.port);
        c.Send("QOR_BEHV_NEW^5002^");
        EXPECT_EQ(c.ReadSome(5000), "#OK^To receive data files.\n");
        c.Send("OLD.dat^100");
        EXPECT_EQ(c.ReadSome(5000), "#OK^\n");
        c.Send("0123456789");
    }
    // A good file, then a stall longer than the silence allowed: neither is kept.
    {
        Controller c(host.port);
        c.Send("QOR_BEHV_NEW^5002^");
        c.ReadSome(5000);
        c.Send("NEW.dat^2");
        c.ReadSome(5000);
        c.Send("ok");
        c.Send("OLD.dat^100");
        EXPECT_EQ(c.ReadSome(5000), "#OK^\n");
        c.Send("0123456789");
        StillAnswers();
        bool closed = false;
        // The listener gives up after its silence and closes.
        c.ReadAll(15000, &closed);
        EXPECT_TRUE(closed);
    }
    // More files than one connection may bring.
    std::vector<Sent> many(qor::kMaxTransferFiles + 1, Sent{"", "x"});
    for (size_t i = 0; i < many.size(); ++i)
        many[i].header = "F" + std::to_string(i) + ".dat^1";
    EXPECT_EQ(SendFiles(host.port, "QOR_BEHV_NEW", many).back(), "#NOK^\n");
    Barrier();
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(host.Copy(host.posts).empty());
    EXPECT_TRUE(host.Copy(host.tn3270).empty());
}

TEST_F(Listener, HostileRequestsChangeNothing) {
    Barrier();
    const std::string holder = LastRemote();
    const std::string before = Files();
    // 2,047 bytes and more: refused whole.
    for (size_t size : {size_t{2047}, size_t{5000}}) {
        std::string request = "QOR_NEWSETTINGS^5002^MODE=2^";
        request.resize(size, 'A');
        EXPECT_EQ(Ask(request), "#NOK^\n") << size;
        StillAnswers();
    }
    // Two ZOOMs: the second is closed at once, the first stays open.
    Controller zoom(host.port);
    zoom.Send("QOR_ZOOM^40^");
    bool closed = false;
    zoom.ReadAll(500, &closed);
    EXPECT_FALSE(closed);
    StillAnswers();
    EXPECT_EQ(Ask("QOR_ZOOM^40^", &closed), "");
    EXPECT_TRUE(closed);
    // An interval outside the tone's range is closed at once.
    EXPECT_EQ(Ask("QOR_ZOOM^5^", &closed), "");
    EXPECT_TRUE(closed);
    zoom.Close();
    Barrier();
    EXPECT_EQ(LastRemote(), holder);
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(host.Copy(host.applied).empty());
}

TEST_F(Listener, ANewSettingsInTwoPiecesIsAppliedWhole) {
    Controller c(host.port);
    c.Send("QOR_NEWSETTINGS^5002^MODE");
    Sleep(30); // two segments, as a slow network delivers them
    c.Send("=2^COLLECTOR_PORT=6001^");
    EXPECT_EQ(c.ReadAll(5000), "#OK^12/19/2026 11:40\n");
    Barrier();
    EXPECT_EQ(host.Copy(host.applied),
              std::vector<std::string>{"QOR_NEWSETTINGS^5002^MODE=2^COLLECTOR_PORT=6001^"});
}

TEST_F(Listener, SilentClientsCostTheOthersNothing) {
    std::vector<std::unique_ptr<Controller>> silent;
    for (int i = 0; i < 4; ++i) {
        silent.push_back(std::make_unique<Controller>(host.port));
        ASSERT_TRUE(silent.back()->connected());
    }
    const DWORD start = GetTickCount();
    for (int i = 0; i < 20; ++i) {
        const DWORD t = GetTickCount();
        EXPECT_EQ(Ask("CHECKCOLLECTOR\r\n"), "#OK\n");
        EXPECT_LT(GetTickCount() - t, 1000u);
    }
    // The request deadline closes the silent ones.
    for (auto& s : silent) {
        bool closed = false;
        s->ReadAll(qor::kRequestDeadlineMs + 3000, &closed);
        EXPECT_TRUE(closed);
    }
    EXPECT_GE(GetTickCount() - start, qor::kRequestDeadlineMs - 500);
    EXPECT_EQ(LastRemote(), "");
}

} // namespace
