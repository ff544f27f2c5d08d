// The Collector's socket session against the real manager, with the provider stand-in
// playing a monitored program: registration through the module reading, the pipe, the
// records' effects, and PipeThread's end on a close and a reload during a blocked read.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "reading.h"
#include "recording_sds_document.h"
#include "sds_session.h"
#include "lx2api_binding.h"
#include "sds_test_support.h"

namespace {

class NoEcho : public qor::RoundTripSource {
public:
    uint32_t RoundTrip(uint32_t, uint32_t, uint32_t) override { return 0; }
};

class RecordingErrors : public qor::SdsErrorSink {
public:
    void SendError(int32_t code, const char* text) override {
        Codes.push_back(std::to_string(code) + ":" + text);
    }
    std::vector<std::string> Codes;
};

const char kModules[] = "MODULE=SDSCLASSIC.EXE\r\n"
                        "SDS_UPDATE=0x8005, 1, 0, BOTH\r\n"
                        "MODULE=SDSFOLDER\r\n"
                        "SDS_UPDATE=0x8005, 1, 0, BOTH\r\n"
                        "MODULE=SDSWEB.EXE\r\n"
                        "USE_CUSTOM_METHOD=1, 5000\r\n"
                        "SDS_UPDATE=0x8006, 1, 0, BOTH\r\n"
                        "MODULE=SDSPLAIN\r\n"
                        "SDS_UPDATE=0x8005, 1, 0, BOTH\r\n"
                        "MODULE=SDSCAF\r\n"
                        "SDS_UPDATE=0x8005, 1, 0, BOTH\r\n"
                        "MODULE=SDSFENCE\r\n"
                        "SDS_UPDATE=0x8005, 1, 0, BOTH\r\n";

struct Road {
    Road() : reading("sds_session") {
        options.enableResponseTime = 1;
        options.secondProbeSize = 512;
        options.pingFrequency = 60;
        reading.Folder.WriteModule("a.dat", kModules);
        session = std::make_unique<qor::CSdsSession>(reading.Store, doc, echo, options, &errors);
    }
    // What the document's loading does: open, read the modules (which registers them),
    // connect and start the thread.
    bool Load() {
        if (!session->OpenSdsSession())
            return false;
        reading.Store.SetSdsRegistrar(session.get());
        reading.Read();
        if (!session->ConnectSds())
            return false;
        session->StartPipeThread();
        return session->PipeThreadRunning();
    }
    std::vector<std::string> Without(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& c : doc.Calls())
            if (c.compare(0, prefix.size(), prefix) != 0)
                out.push_back(c);
        return out;
    }

    sdstest::ManagerProcess manager;
    Reading reading;
    RecordingSdsDocument doc;
    NoEcho echo;
    RecordingErrors errors;
    qor::SdsOptions options;
    std::unique_ptr<qor::CSdsSession> session;
};

// Each script ends with a connect record of the fence module: when its status arrives,
// every record before it has been handled (one pipe, in order).
const char kFence[] = "path C:\\apps\\SDSFENCE.EXE";

struct Case {
    const char* what;
    std::vector<std::string> script;
    std::vector<std::string> calls; // the document's calls before the fence's
};

// First: the custom-method mark is process-wide and set by the later readings.
TEST(SdsSession, WithoutResponseTimesOrCustomModulesThereIsNoThread) {
    Road road;
    road.options.enableResponseTime = 0;
    road.reading.Folder.WriteModule("a.dat", "MODULE=SDSCLASSIC.EXE\r\nSDS_UPDATE=0x8005\r\n");
    road.session = std::make_unique<qor::CSdsSession>(road.reading.Store, road.doc, road.echo,
                                                      road.options, &road.errors);
    ASSERT_TRUE(road.manager.Start());
    if (qor::CustomMethodMark() != 0)
        GTEST_SKIP() << "a custom-method module was read earlier in this process";
    EXPECT_FALSE(road.Load());
    EXPECT_FALSE(road.session->PipeThreadRunning());
    // Only the notify-message registration was made.
    sdstest::AreaView area;
    ASSERT_TRUE(area.ok());
    EXPECT_EQ(area.CountNamed("SDSCLASSIC.EXE"), 1);
    road.session->CloseSdsSession();
}

TEST(SdsSession, RecordsOfAMonitoredProgram) {
    const Case cases[] = {
        {"connect posts N/A and finds the module in the name",
         {"path C:\\apps\\SDSCLASSIC.EXE", "connect 10.1.2.3 80"},
         {"30 m=0 N/A", "status m=0 1"}},
        {"a module only in a folder: not for connect, found by a send",
         {"path C:\\SDSFOLDER\\app.exe", "connect 10.1.2.3 80", "server 10.1.2.3 80", "send 40"},
         {"30 m=-1 N/A", "status m=1 4", "send", "net 40 64/512 k=1", "9 m=1 a=50462986 app.exe"}},
        {"remote address 0 posts no code 9",
         {"path C:\\apps\\SDSCLASSIC.EXE", "send 40"},
         {"status m=0 4", "send", "net 40 64/512 k=1"}},
        {"a GET of a gif with a Host line counts the request only",
         {"path C:\\apps\\SDSWEB.EXE", "server 10.1.2.3 8080",
          "sendtext GET /logo.gif HTTP/1.1\\r\\nHost: www.a.test\\r\\n\\r\\n"},
         {"status m=2 4", "http b=0 r=1 t=5000 p=8080 SDS_SEND2"}},
        {"Host without a blank gives the whole host",
         {"path C:\\apps\\SDSWEB.EXE", "server 10.1.2.3 80",
          "sendtext GET /index.html HTTP/1.1\\r\\nHost:www.a.test\\r\\n\\r\\n"},
         {"status m=2 4", "30 m=2 http://www.a.test/index.html", "http b=0 r=1 t=5000 p=80 SDS_SEND1",
          "33 m=2 http://www.a.test/index.html"}},
        {"an absolute URL stays as it is",
         {"path C:\\apps\\SDSWEB.EXE", "server 10.1.2.3 80",
          "sendtext GET http://other.test/p HTTP/1.1\\r\\nHost: www.a.test\\r\\n\\r\\n"},
         {"status m=2 4", "30 m=2 http://other.test/p", "http b=0 r=1 t=5000 p=80 SDS_SEND1",
          "33 m=2 http://other.test/p"}},
        {"no Content-Length counts 10 bytes",
         {"path C:\\apps\\SDSWEB.EXE", "server 10.1.2.3 80",
          "recvtext HTTP/1.1 200 OK\\r\\n\\r\\n<html></html>"},
         {"status m=2 5", "http b=10 r=-1 t=5000 p=80 SDS_RECV", "31"}},
        {"a path without a backslash is the name",
         {"path SDSPLAIN.EXE", "connect 10.1.2.3 80", "server 10.1.2.3 80", "send 40"},
         {"30 m=3 N/A", "status m=3 1", "status m=3 4", "send", "net 40 64/512 k=1",
          "9 m=3 a=50462986 SDSPLAIN.EXE"}},
        {"an accented name ends before the accent",
         {"path C:\\apps\\SDSCAF\xc9X.EXE", "server 10.1.2.3 80", "send 40"},
         {"status m=4 4", "send", "net 40 64/512 k=1", "9 m=4 a=50462986 SDSCAF"}},
    };
    Road road;
    ASSERT_TRUE(road.manager.Start());
    ASSERT_TRUE(road.Load());
    EXPECT_TRUE(WasLogged("The SDS Pipe Thread has started successfully."));
    for (const Case& c : cases) {
        road.doc.Clear();
        std::vector<std::string> script = c.script;
        script.push_back(kFence);
        script.push_back("connect 10.9.9.9 80");
        const sdstest::StandinRun run = sdstest::RunStandin(script);
        ASSERT_EQ(run.exitCode, 0) << c.what << "\n" << run.output;
        ASSERT_TRUE(road.doc.WaitFor("status m=5 1")) << c.what;
        // The stand-in's pid and tid are its own; the calls are compared without them.
        std::vector<std::string> calls;
        for (std::string s : road.doc.Calls()) {
            const size_t key = s.find('/');
            if (key != std::string::npos && s.rfind("status", 0) != 0) {
                const size_t from = s.rfind(' ', key);
                const size_t to = s.find(' ', key);
                s.erase(from, (to == std::string::npos ? s.size() : to) - from);
            }
            if (s.rfind("http", 0) == 0)
                s.erase(4, s.find(" b=") - 4);
            if (s.rfind("send", 0) == 0)
                s = "send";
            calls.push_back(s);
        }
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[calls.size() - 2], "30 m=5 N/A") << c.what; // the fence
        calls.resize(calls.size() - 2);
        EXPECT_EQ(calls, c.calls) << c.what;
    }
    road.session->CloseSdsSession();
    EXPECT_FALSE(road.session->PipeThreadRunning());
    EXPECT_TRUE(WasLogged("The SDS Pipe Thread has been terminated."));
    EXPECT_FALSE(road.session->SessionOpen());
    EXPECT_EQ(road.session->Session(), 0);
    EXPECT_EQ(road.session->ReadPipe(), -1);
}

TEST(SdsSession, AReloadDuringABlockedReadEndsTheThreadAndTheNextSessionReads) {
    Road road;
    ASSERT_TRUE(road.manager.Start());
    ASSERT_TRUE(road.Load());
    for (int round = 0; round < 2; ++round) {
        // The thread is waiting in its read: nothing has been sent.
        ASSERT_TRUE(road.session->PipeThreadRunning());
        ClearLog();
        road.session->CloseSdsSession();
        EXPECT_FALSE(road.session->PipeThreadRunning()) << round;
        EXPECT_TRUE(WasLogged("The SDS Pipe Thread has been terminated.")) << round;
        EXPECT_TRUE(WasLogged("SDS Disconnect OK")) << round;
        EXPECT_TRUE(WasLogged("SDS Close Session OK")) << round;
        road.doc.Clear();
        ASSERT_TRUE(road.Load()) << round;
        const sdstest::StandinRun run =
            sdstest::RunStandin({"path C:\\apps\\SDSCLASSIC.EXE", "connect 10.1.2.3 80"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_TRUE(road.doc.WaitFor("status m=0 1")) << round;
        // One session's registrations only: the record came once.
        EXPECT_EQ(road.doc.CountOf("30 "), 1) << round;
    }
}

TEST(SdsSession, MissingLibraryOrManagerIsReportedAndNothingStays) {
    Road road;
    road.session = std::make_unique<qor::CSdsSession>(
        road.reading.Store, road.doc, road.echo, road.options, &road.errors, "NO_SUCH_LX2.DLL");
    ClearLog();
    EXPECT_EQ(road.session->OpenSdsSession(), 0);
    EXPECT_TRUE(WasLogged("SDS is not installed. Cannot load the LX2API"));
    EXPECT_FALSE(road.session->ConnectSds());
    EXPECT_EQ(road.session->ReadPipe(), -1);
}

TEST(SdsSession, AFailedFirstRegistrationClosesTheSessionAndReportsError6) {
    Road road;
    ASSERT_TRUE(road.manager.Start());
    ASSERT_EQ(road.session->OpenSdsSession(), 1);
    sdstest::AreaView area;
    ASSERT_TRUE(area.ok());
    ClearLog();
    // The library no longer knows the session (as after a failure inside it): the
    // registration fails with an error code.
    ASSERT_EQ(lx2::SDSCloseSession(road.session->Session()), 1);
    road.session->RegisterSdsApplication("SDSCLASSIC.EXE", 0x8005, 0);

    EXPECT_FALSE(road.session->SessionOpen());
    EXPECT_EQ(road.errors.Codes, std::vector<std::string>{"6:"});
    EXPECT_EQ(CountLoggedContaining("SDSRegisterApplication() status, rc = "), 1);
    EXPECT_FALSE(road.session->ConnectSds());
    EXPECT_EQ(area.FreeCount(), sds::kLastEntry);
    EXPECT_EQ(road.session->Session(), 0);
    // A session can be opened again afterwards.
    EXPECT_EQ(road.session->OpenSdsSession(), 1);
    road.session->CloseSdsSession();
}

} // namespace
