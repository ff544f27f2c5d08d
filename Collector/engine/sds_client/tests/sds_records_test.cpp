// Socket event records of a monitored program through the record handler, with modules
// read from real module files: which notifications and store updates each record makes.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

#include "reading.h"
#include "recording_sds_document.h"
#include "sds_client.h"
#include "sds_test_modules.h"

using sds::SdsMessageHeader;

namespace {

// Echoes answered from a script of round trips (0 = no answer); a closed gate holds every
// echo until it opens.
class ScriptedEcho : public qor::RoundTripSource {
public:
    uint32_t RoundTrip(uint32_t, uint32_t size, uint32_t timeoutMs) override {
        std::unique_lock<std::mutex> g(lock_);
        gate_.wait(g, [this] { return open_; });
        Sizes.push_back(size);
        Timeouts.push_back(timeoutMs);
        if (next_ >= Answers.size())
            return 0;
        return Answers[next_++];
    }
    void Close() {
        std::lock_guard<std::mutex> g(lock_);
        open_ = false;
    }
    void Open() {
        {
            std::lock_guard<std::mutex> g(lock_);
            open_ = true;
        }
        gate_.notify_all();
    }
    std::vector<uint32_t> Answers, Sizes, Timeouts;

private:
    std::mutex lock_;
    std::condition_variable gate_;
    bool open_ = true;
    size_t next_ = 0;
};

struct Fixture {
    Fixture() : reading("sds_records") {
        reading.Folder.WriteModule("a.dat", sdsmodules::kModules);
        reading.Read();
        options.firstProbeSize = 64;
        options.secondProbeSize = 1024;
        options.pingFrequency = 60;
    }
    qor::SdsRecordHandler& Handler() {
        if (!handler) {
            probes = std::make_unique<qor::SdsProbes>(echo, doc, options, [this] { return now; });
            handler = std::make_unique<qor::SdsRecordHandler>(reading.Store, doc, *probes, options,
                                                              [this] { return now; });
        }
        return *handler;
    }
    int Feed(uint32_t flags, const char* path, const std::string& data, uint32_t address = 0,
             int32_t length = -1) {
        SdsMessageHeader h;
        std::memset(&h, 0, sizeof h);
        h.flags = flags;
        h.pid = 11;
        h.tid = 22;
        std::strncpy(h.path, path, sizeof h.path - 1);
        h.dataLength = length < 0 ? static_cast<int32_t>(data.size()) : length;
        h.remoteAddr = address;
        h.remotePort = 80;
        h.dataPresent = data.empty() ? 0 : 1;
        return Handler().Handle(h, data.data(), data.size());
    }

    Reading reading;
    RecordingSdsDocument doc;
    ScriptedEcho echo;
    qor::SdsOptions options;
    uint32_t now = 1000;
    std::unique_ptr<qor::SdsProbes> probes;
    std::unique_ptr<qor::SdsRecordHandler> handler;
};

const uint32_t kServer = 10 | (1 << 8) | (2 << 16) | (3 << 24);

TEST(SdsTextReaders, ApplicationNameFromPath) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\apps\\Monitor.exe", "Monitor.exe"},
        {"monitor.exe", "monitor.exe"},
        {"C:\\apps\\caf\xe9.exe", "caf"},
        {"C:\\apps\\run.exe?x", "run.exe"},
        {"C:\\a\\0123456789012345678901234567890123456789", "01234567890123456789012345678901"},
        {"C:\\apps\\", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qor::AppNameFromPath(c.path, std::strlen(c.path) + 1), c.name) << c.path;
    // A path field without a terminator is read only within its size.
    char field[8];
    std::memcpy(field, "ABCDEFGH", 8);
    EXPECT_EQ(qor::AppNameFromPath(field, sizeof field), "ABCDEFGH");
}

TEST(SdsTextReaders, HttpRequests) {
    struct Case {
        const char* request;
        const char* url;
    } cases[] = {
        {"GET /index.html HTTP/1.1\r\nHost: www.example.test\r\n\r\n",
         "http://www.example.test/index.html"},
        {"GET /index.html HTTP/1.1\r\nHost:www.example.test\r\n\r\n",
         "http://www.example.test/index.html"},
        {"POST /form HTTP/1.0\r\nHost: a.test\r\n\r\n", "http://a.test/form"},
        {"GET /logo.gif HTTP/1.1\r\nHost: a.test\r\n\r\n", ""},
        {"GET /photo.JPG HTTP/1.1\r\nHost: a.test\r\n\r\n", ""},
        {"GET http://other.test/page HTTP/1.1\r\nHost: a.test\r\n\r\n", "http://other.test/page"},
        {"GET HTTP://other.test/x.gif HTTP/1.1\r\nHost: a.test\r\n\r\n", ""},
        {"GET /index.html HTTP/1.1\r\n\r\n", ""},
        {"HEAD / HTTP/1.1\r\nHost: a.test\r\n\r\n", "http://a.test"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qor::ParseHttpRequest(c.request, std::strlen(c.request)), c.url) << c.request;
    // Only the record's data length counts: the host line beyond it is not seen.
    const char cut[] = "GET /a HTTP/1.1\r\nHost: a.test\r\n";
    EXPECT_EQ(qor::ParseHttpRequest(cut, 17), "");
}

TEST(SdsTextReaders, ContentLength) {
    struct Case {
        const char* response;
        uint32_t length;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n", 1234},
        {"HTTP/1.1 200 OK\r\nContent-Length:  010 \r\n\r\n", 10},
        {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: 0x20\r\n\r\n", 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99", 0},
        {"HTTP/1.1 200 OK\r\n\r\n", 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n", 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qor::GetContentLength(c.response, std::strlen(c.response)), c.length)
            << c.response;
}

TEST(SdsRecords, ResultCodeFollowsTheFirstFlagInOrder) {
    Fixture f;
    struct Case {
        uint32_t flags;
        int result;
    } cases[] = {
        {sds::DEST_NODE | sds::CLOSE_NODE, 1},
        {sds::CLOSE_NODE | sds::SEND_BYTE, 8},
        {sds::SEND_BYTE | sds::SEND_DATA, 2},
        {sds::RECV_BYTE | sds::RECV_DATA, 3},
        {sds::SEND_DATA, 4},
        {sds::RECV_DATA, 5},
        {sds::SESS_SWCH, 6},
        {sds::APP_END, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.Feed(c.flags, "C:\\x\\none.exe", ""), c.result) << c.flags;
}

TEST(SdsRecords, ConnectPostsNotApplicableAndFindsTheModuleOnlyInTheName) {
    struct Case {
        const char* path;
        std::vector<std::string> calls;
    } cases[] = {
        {"C:\\x\\none.exe", {"30 11/22 m=-1 N/A"}},
        {"C:\\MONITOR\\app.exe", {"30 11/22 m=-1 N/A"}},
        {"C:\\apps\\SENDONLY.EXE", {"30 11/22 m=1 N/A", "status m=1 1"}},
    };
    for (const Case& c : cases) {
        Fixture f;
        EXPECT_EQ(f.Feed(sds::DEST_NODE, c.path, ""), 1);
        EXPECT_EQ(f.doc.Calls(), c.calls) << c.path;
    }
}

TEST(SdsRecords, ClassicDataPaths) {
    struct Case {
        const char* what;
        uint32_t flags;
        const char* path;
        int length;
        uint32_t address;
        std::vector<std::string> calls;
    } cases[] = {
        {"module in a folder, send to a server",
         sds::SEND_DATA,
         "C:\\MONITOR\\app.exe",
         200,
         kServer,
         {"status m=0 4", "send 11/22 tid a=50462986 api=0", "net 11/22 200 64/1024 k=1",
          "9 11/22 m=0 a=50462986 app.exe"}},
        {"address 0: timings but no code 9",
         sds::SEND_DATA,
         "C:\\MONITOR\\app.exe",
         200,
         0,
         {"status m=0 4", "send 11/22 tid a=0 api=0", "net 11/22 200 64/1024 k=1"}},
        {"below the minimum",
         sds::SEND_DATA,
         "C:\\MONITOR\\app.exe",
         99,
         kServer,
         {"status m=0 4", "send 11/22 tid a=50462986 api=0", "net 11/22 99 64/1024 k=1"}},
        {"receive sets the tick",
         sds::RECV_DATA,
         "C:\\MONITOR\\app.exe",
         100,
         kServer,
         {"status m=0 5", "tick 11/22 tid 1000", "send 11/22 tid a=50462986 api=0",
          "net 11/22 100 64/1024 k=2", "9 11/22 m=0 a=50462986 app.exe"}},
        {"receive refused by SEND",
         sds::RECV_DATA,
         "C:\\x\\SENDONLY.EXE",
         10,
         kServer,
         {"status m=1 5", "tick 11/22 tid 1000", "send 11/22 tid a=50462986 api=0",
          "net 11/22 10 64/1024 k=2"}},
        {"paired module uses the previous one",
         sds::SEND_DATA,
         "C:\\x\\PAIRED.EXE",
         5,
         kServer,
         {"status m=4 4", "send 77/88 tid a=50462986 api=0", "net 77/88 5 64/1024 k=1"}},
        {"no module", sds::SEND_DATA, "C:\\x\\none.exe", 500, kServer, {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.doc.LastPid = 77;
        f.doc.LastTid = 88;
        f.Feed(c.flags, c.path, std::string(static_cast<size_t>(c.length), 'x'), c.address);
        EXPECT_EQ(f.doc.Calls(), c.calls) << c.what;
    }
}

TEST(SdsRecords, CustomMethodPaths) {
    const std::string gif = "GET /logo.gif HTTP/1.1\r\nHost: a.test\r\n\r\n";
    const std::string page = "GET /p HTTP/1.1\r\nHost: a.test\r\n\r\n";
    const std::string bare = "HTTP/1.1 200 OK\r\n\r\nabcdefghijklmnopqrstuvwxyz";
    const std::string sized = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc";
    struct Case {
        const char* what;
        uint32_t flags;
        const char* path;
        std::string data;
        bool urlFlag, expired;
        std::vector<std::string> calls;
    } cases[] = {
        {"a page",
         sds::SEND_DATA,
         "C:\\x\\WEBAPP.EXE",
         page,
         false,
         false,
         {"status m=2 4", "30 11/22 m=2 http://a.test/p", "http 11 b=0 r=1 t=5000 p=80 SDS_SEND1",
          "33 11/22 m=2 http://a.test/p"}},
        {"a page, URL flag set",
         sds::SEND_DATA,
         "C:\\x\\WEBAPP.EXE",
         page,
         true,
         false,
         {"status m=2 4", "30 11/22 m=2 http://a.test/p", "http 11 b=0 r=1 t=5000 p=80 SDS_SEND1"}},
        {"a gif counts the request only",
         sds::SEND_DATA,
         "C:\\x\\WEBAPP.EXE",
         gif,
         false,
         false,
         {"status m=2 4", "http 11 b=0 r=1 t=5000 p=80 SDS_SEND2"}},
        {"a gif with a URL control id",
         sds::SEND_DATA,
         "C:\\x\\WEBURL.EXE",
         gif,
         false,
         false,
         {"status m=3 4", "30 11/22 m=3 N/A"}},
        {"ten bytes are too few",
         sds::SEND_DATA,
         "C:\\x\\WEBAPP.EXE",
         "0123456789",
         false,
         false,
         {"status m=2 4"}},
        {"no length counts 10",
         sds::RECV_DATA,
         "C:\\x\\WEBAPP.EXE",
         bare,
         false,
         false,
         {"status m=2 5", "http 11 b=10 r=-1 t=5000 p=80 SDS_RECV", "31 11/22"}},
        {"the rest of the length",
         sds::RECV_DATA,
         "C:\\x\\WEBAPP.EXE",
         sized,
         false,
         false,
         {"status m=2 5",
          "http 11 b=" + std::to_string(100 - static_cast<int>(sized.size())) +
              " r=-1 t=5000 p=80 SDS_RECV",
          "31 11/22"}},
        {"expired",
         sds::RECV_DATA,
         "C:\\x\\WEBAPP.EXE",
         bare,
         false,
         true,
         {"status m=2 5", "http 11 b=10 r=-1 t=5000 p=80 SDS_RECV", "10 11"}},
        {"receive refused by the pipe option",
         sds::RECV_DATA,
         "C:\\x\\WEBSEND.EXE",
         bare,
         false,
         false,
         {"status m=5 5", "http 11 b=10 r=-1 t=3000 p=80 SDS_RECV"}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.doc.UrlFlag = c.urlFlag;
        f.doc.Expired = c.expired;
        f.Feed(c.flags, c.path, c.data, kServer);
        EXPECT_EQ(f.doc.Calls(), c.calls) << c.what;
    }
}

TEST(SdsProbes, SeriesResults) {
    struct Case {
        const char* what;
        std::vector<uint32_t> answers;
        std::vector<std::string> rtt; // what the probe tells the document
        int32_t rtt1, rtt2;           // what the server map keeps
    } cases[] = {
        {"both answer", {30, 45}, {"rtt 11/22 30 45 a=50462986"}, 30, 45},
        {"third echo answers", {0, 2000, 30, 45}, {"rtt 11/22 30 45 a=50462986"}, 30, 45},
        {"RTT1 above RTT2 keeps RTT1", {50, 20}, {"rtt 11/22 50 50 a=50462986"}, 50, 50},
        {"no answer keeps the old values", {0, 0, 0}, {}, 0, 0},
        {"second size unanswered", {30, 0, 0, 0}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.echo.Answers = c.answers;
        f.doc.SendAnswer = true;
        f.Feed(sds::SEND_DATA, "C:\\MONITOR\\app.exe", std::string(200, 'x'), kServer);
        f.probes->Drain();
        std::vector<std::string> rtt;
        for (const std::string& s : f.doc.Calls())
            if (s.rfind("rtt", 0) == 0)
                rtt.push_back(s);
        EXPECT_EQ(rtt, c.rtt) << c.what;
        EXPECT_EQ(f.probes->Lookup(kServer).rtt1, c.rtt1) << c.what;
        EXPECT_EQ(f.probes->Lookup(kServer).rtt2, c.rtt2) << c.what;
        for (uint32_t t : f.echo.Timeouts)
            EXPECT_EQ(t, 2000u);
    }
}

TEST(SdsProbes, FrequencyRationsProbesAndLaterRecordsUseTheLastTimes) {
    Fixture f;
    f.echo.Answers = {30, 45, 60, 70};
    f.doc.SendAnswer = true;
    const std::string block(200, 'x');
    f.Feed(sds::SEND_DATA, "C:\\MONITOR\\app.exe", block, kServer);
    f.probes->Drain();
    f.now += 60000; // not more than PING_FREQ seconds: not due
    f.Feed(sds::SEND_DATA, "C:\\MONITOR\\app.exe", block, kServer);
    f.probes->Drain();
    f.now += 1;
    f.Feed(sds::SEND_DATA, "C:\\MONITOR\\app.exe", block, kServer);
    f.probes->Drain();
    std::vector<std::string> rtt;
    for (const std::string& s : f.doc.Calls())
        if (s.rfind("rtt", 0) == 0)
            rtt.push_back(s);
    EXPECT_EQ(rtt,
              (std::vector<std::string>{"rtt 11/22 30 45 a=50462986", "rtt 11/22 30 45 a=50462986",
                                        "rtt 11/22 60 70 a=50462986"}));
    EXPECT_EQ(f.echo.Sizes, (std::vector<uint32_t>{64, 1024, 64, 1024}));
    EXPECT_EQ(f.probes->ServerCount(), 1u);
}

TEST(SdsProbes, AServerThatHoldsItsEchoesDoesNotHoldTheRecords) {
    Fixture f;
    f.echo.Answers = {30, 45};
    f.doc.SendAnswer = true;
    f.echo.Close();
    f.Feed(sds::SEND_DATA, "C:\\MONITOR\\app.exe", std::string(200, 'x'), kServer);
    // The probe waits at the closed gate; the next records are handled all the same.
    for (int i = 0; i < 5; ++i)
        f.Feed(sds::SEND_DATA, "C:\\MONITOR\\app.exe", std::string(200, 'x'),
               kServer + 256u * i + 256u);
    EXPECT_EQ(f.doc.CountOf("9 "), 6);
    EXPECT_EQ(f.doc.CountOf("rtt"), 0);
    f.echo.Open();
    EXPECT_TRUE(f.doc.WaitFor("rtt"));
    f.probes->Drain();
}

} // namespace
