// The transaction handlers over a transaction list, the real store with a clock of the
// test's own, a day file (decoded afterwards) and an ARM client. One table of scenarios:
// the application record and settings, a sequence of notifications with time steps, and
// the rows, store states, history records and ARM reports they must leave. The bench
// (handlers_bench.h) gives the list, day file and ARM client of the build.
#include "behavior_manager.h"
#include "handler_services.h"
#include "handler_text.h"
#include "handlers_bench.h"
#include "recording_log.h"
#include "transaction_handlers.h"
#include "view_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace qor;

namespace {

struct TestClock : AgentClock {
    uint32_t tick = 50000;
    uint32_t Tick() override { return tick; }
    uint64_t UtcMillis() override { return 1144191143000ull + tick; }
};

struct Zone : TimeZoneSource {
    TimeZoneTexts Current() override { return {"UTC", "0"}; }
};

struct KeepAll : BehaviourRules {
    bool CheckInclude(int, const char*, const char*) override { return true; }
    bool CheckExclude(int, const char*, const char*) override { return false; }
    std::string AliasClause(int, const std::string& t) override { return t; }
    std::string AliasTitle(int, const std::string& t) override { return t; }
    std::string AliasPhrase(int, const std::string& t) override { return t; }
    std::string AliasUrl(int, const std::string& t) override { return t; }
    bool FindModule(const char*, int*, int32_t*) override { return false; }
};

// "pid-tid state" of a history line, as its fields 5 and 6 give them, and the SAP fields
// when they are set ("07" and "N/A" otherwise).
std::string HistoryKey(const std::string& line) {
    std::vector<std::string> f;
    std::stringstream s(line);
    std::string item;
    while (std::getline(s, item, '^'))
        f.push_back(item);
    if (f.size() < 8)
        return "short line: " + line;
    const std::string& code = f[f.size() - 2];
    return f[4] + " " + f[5] + (code == "07" ? "" : " " + code + "/" + f.back());
}

// "type exe pid-tid state response transaction title application client network server" of
// a history line.
std::string HistorySummary(const std::string& line) {
    std::vector<std::string> f;
    std::stringstream s(line);
    std::string item;
    while (std::getline(s, item, '^'))
        f.push_back(item);
    if (f.size() < 27)
        return "short line: " + line;
    std::string out;
    for (int i : {2, 3, 4, 5, 6, 9, 10, 20, 24, 25, 26})
        out += (out.empty() ? "" : " ") + f[size_t(i)];
    return out;
}

struct Services : HandlerServices {
    std::vector<std::pair<uint32_t, uint32_t>> sapWindows; // window, process it must belong to
    int locks = 0, held = 0;
    bool LockShared() override {
        ++locks;
        ++held;
        return true;
    }
    void UnlockShared() override { --held; }
    float PerformanceIndex() override { return 1.5f; }
    std::string ServerName(uint32_t, int) override { return "srv.example.com"; }
    std::string WindowTitleOfProcess(uint32_t) override { return "Window Of Process"; }
    std::string WindowUrlOfProcess(uint32_t, int32_t) override { return "N/A"; }
    bool SapIdentification(uint32_t window, uint32_t owner, std::string& code,
                           std::string& id) override {
        sapWindows.push_back({window, owner});
        code = "01";
        id = "PRD";
        return true;
    }
};

enum Op {
    Activate,
    Complete,
    Complete1,
    CompleteAll,
    Update,
    Title,
    StatusText, // arg: kind; a: the matched text
    Status,     // a: status text, b: title, c: URL
    StatusSb,
    FtpStart, // a: Trans, b: Title, c: CopyText
    FtpDone,
    FtpCancel,
    KeyStop,
    Interrupt,
    Interrupt1, // a: status text
    Scroll,
    Connect,
    Receive,
    HttpUrl, // b: the URL
    WindowUrl,
    // Timing interface: a the transaction name, b the executable ("orders.exe" when empty).
    PStart,
    PStop,
    PUpdate,
    PComplete,
    POther,   // a completion of a kind of its own (0)
    SetTimes, // the record's client time (arg) and network time (a) as socket data leave them
};

struct Step {
    Op op;
    uint32_t advance = 0; // ms before the notification
    std::string a = "";
    uint32_t tid = 200;
    int32_t entry = 1;
    int32_t arg = 0;
    std::string b = "";
    std::string c = "";
    uint32_t pid = 100;
};

struct AppRecord {
    int32_t type = 4;
    int32_t pidOnly = 0;
    int32_t custom = 0; // USE_CUSTOM_METHOD
    int32_t timeout = 0;
    const char* moduleUrl = "";
    uint32_t server = 0; // address of the last socket-data update
    int32_t api = 0;     // timing-interface flag
    int32_t urlControl = 0;
    const char* lastTitle = ""; // both records
    uint32_t lastPid = 0;       // both records: ids of the last event
    uint32_t lastTid = 0;
};

struct Config {
    uint32_t sympathy = 0;
    int32_t frames = kIdcMainUrl;
    int32_t ie5 = 0;
    int32_t sapDisable = 1;
};

// A row top first; null texts are not compared. A title starting with '~' is compared by
// its end.
struct Row {
    const char* status;
    const char* key;
    const char* transaction = nullptr;
    const char* title = nullptr;
    const char* connect = nullptr;
    const char* download = nullptr;
    const char* client = nullptr;
    const char* network = nullptr;
    const char* server = nullptr;
    const char* exe = nullptr;
};

struct State {
    uint32_t pid, tid;
    bool pidOnly;
    int32_t state;
};

struct Scenario {
    const char* name;
    AppRecord app;
    Config config;
    std::vector<Step> steps;
    std::vector<Row> rows;
    std::vector<State> states;
    std::vector<std::string> history = {};
    size_t armReports = 0;
    std::vector<std::pair<uint32_t, uint32_t>> sapWindows = {};
    std::vector<std::pair<std::string, size_t>> logs = {};
    int pending = -1;                     // pending starts left, -1 not compared
    const char* moduleUrlAfter = nullptr; // the application record's module URL at the end
};

std::string Text(size_t n, char c) {
    return std::string(n, c);
}

const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> all = {
        {"a hook activation creates an Active row",
         {},
         {},
         {{Activate, 0, "Orders"}},
         {{"Active", "100 200", "N/A", "Orders {N/A}"}},
         {{100, 200, false, ACTIVE}},
         {},
         0},
        {"a later activation completes a long transaction and reports it",
         {},
         {},
         {{Activate, 0, "Orders"}, {Update, 300, "Orders"}, {Activate, 50, "Invoice"}},
         {{"Active", "100 200", "N/A", "Invoice {Orders}"},
          {"Completed", "100 200", "N/A", "Orders {N/A}"}},
         {{100, 200, false, ACTIVE}},
         {"064-0c8 09"},
         1},
        {"a completion below the input sympathy time restarts in place",
         {},
         {500},
         {{Activate, 0, "Orders"}, {Update, 100, "Orders"}, {Complete, 0, "Orders"}},
         {{"Active", "100 200", nullptr, "N/A {N/A}"}},
         {{100, 200, false, ACTIVE}},
         {},
         0,
         {},
         {{"OnCustomComplete() Pid=100 Tid=200 SlotResetTrans=", 1}}},
        {"a response time equal to the input sympathy time completes",
         {},
         {100},
         {{Activate, 0, "Orders"}, {Update, 100, "Orders"}, {Complete1, 0, "Orders"}},
         {{"Completed", "100 200"}},
         {{100, 200, false, COMPLETED}},
         {},
         1},
        {"a response time never computed restarts however long it ran",
         {},
         {500},
         {{Activate, 0, "Orders"}, {Complete, 100000, "Orders"}},
         {{"Active", "100 200"}},
         {{100, 200, false, ACTIVE}},
         {},
         0},
        {"with input sympathy time 0 nothing is short",
         {},
         {0},
         {{Activate, 0, "Orders"}, {Complete, 10, "Orders"}},
         {{"Completed", "100 200"}},
         {{100, 200, false, COMPLETED}},
         {},
         0}, // no times: nothing to report
        {"type 3 with a short response time completes on the next activation",
         {3},
         {500},
         {{Activate, 0, "Orders"}, {Update, 100, "Orders"}, {Activate, 0, "Next"}},
         {{"Active", "100 200"}, {"Completed", "100 200"}},
         {{100, 200, false, ACTIVE}},
         {"064-0c8 09"},
         1},
        {"type 3 whose response time is still 0 restarts",
         {3},
         {500},
         {{Activate, 0, "Orders"}, {Activate, 10, "Next"}},
         {{"Active", "100 200"}},
         {{100, 200, false, ACTIVE}},
         {},
         0},
        {"type 3 asks the SAP reader for its own status bar",
         {3},
         {0, kIdcMainUrl, 0, 0},
         {{Activate, 0, "Orders"}, {Update, 100, "Orders"}, {Activate, 0, "Next"}},
         {{"Active", "100 200"}, {"Completed", "100 200"}},
         {{100, 200, false, ACTIVE}},
         {"064-0c8 09 01/PRD"},
         1,
         {{88, 100}, {88, 100}}},
        {"type 7 takes the status bar of the record before its own, and its process",
         {7, 0, 0, 0, "", 0, 0, 0, "", 300},
         {0, kIdcMainUrl, 0, 0},
         {{Activate, 0, "Orders"}, {Update, 100, "Orders"}, {Activate, 0, "Next"}},
         {{"Active", "100 200"}, {"Completed", "100 200"}},
         {{100, 200, false, ACTIVE}},
         {"064-0c8 09 01/PRD"},
         1,
         {{77, 300}, {77, 300}}},
        {"type 7 at entry 0 has no record before it",
         {7},
         {0, kIdcMainUrl, 0, 0},
         {{Activate, 0, "Orders", 200, 0},
          {Update, 100, "Orders", 200, 0},
          {Activate, 0, "Next", 200, 0}},
         {{"Active", "100 200"}, {"Completed", "100 200"}},
         {{100, 200, false, ACTIVE}},
         {"064-0c8 09"},
         1,
         {}},
        {"pid and thread keys: another thread's activation adds a row",
         {},
         {},
         {{Activate, 0, "Orders"}, {Update, 100, "Orders"}, {Activate, 10, "Other", 201}},
         {{"Active", "100 201"}, {"Active", "100 200"}},
         {{100, 200, false, ACTIVE}, {100, 201, false, ACTIVE}},
         {},
         0},
        {"pid-only keys: another thread's activation completes the process's transaction",
         {4, 1},
         {},
         {{Activate, 0, "Orders"}, {Update, 100, "Orders"}, {Activate, 10, "Other", 201}},
         {{"Active", "100 201"}, {"Completed", "100 200"}},
         {{100, 999, true, ACTIVE}},
         {"064-0c8 09"},
         1},
        {"entry indexes outside the table are no application",
         {},
         {},
         {{Activate, 0, "Orders", 200, 45},
          {Activate, 0, "Orders", 200, -1},
          {Complete, 0, "Orders", 200, 40},
          {Update, 0, "Orders", 200, 77},
          {StatusText, 0, "Posted", 200, 41, 1}},
         {},
         {{100, 200, false, 0}},
         {},
         0,
         {},
         {{"Invalid entry, exiting", 1}, {"Invalid entry, skipped", 0}}},
        {"a custom activation waits for its start event inside the window",
         {104, 0, 3000},
         {},
         {{Activate, 0, "Orders"}, {Update, 1000, "Orders"}},
         {{"Active", "100 200", nullptr, nullptr, "00:00:01.000"}},
         {{100, 200, false, ACTIVE}},
         {},
         0,
         {},
         {{"Update for pending start forced Complete and Activate!", 1}},
         0},
        {"a start event after the window re-arms the pending start",
         {104, 0, 3000},
         {},
         {{Activate, 0, "Orders"}, {Update, 3000, "Orders"}},
         {},
         {{100, 200, false, 0}},
         {},
         0,
         {},
         {},
         1},
        {"a title update without a transaction records a pending start, with one it retitles",
         {},
         {},
         {{Title, 0, "Early", 200}, {Activate, 10, "Orders"}, {Title, 10, "Orders - Customer 7"}},
         {{"Active", "100 200", "N/A", "Orders - Customer 7 {N/A}"}},
         {{100, 200, false, ACTIVE}},
         {},
         0,
         {},
         {},
         1},
        {"a custom activation completes the process's transaction and waits again",
         {104, 0, 3000},
         {},
         {{Activate, 0, "Orders"}, {Update, 100, "Orders"}, {Activate, 200, "Next"}},
         {{"Completed", "100 200", nullptr, nullptr, "00:00:00.100"}},
         {{100, 200, false, COMPLETED}},
         {},
         1,
         {},
         {{"OnCustomActivate() Pid=100 Tid=200 nActiveSlot=0 PendingStartSet", 1}},
         1},
        {"an update with a server names the server in the Transaction column and the module URL",
         {4, 0, 0, 0, "", 0x0100000Au},
         {},
         {{Activate, 0, "Orders"}, {Update, 100, "Orders"}},
         {{"Active", "100 200", "srv.example.com", "Orders {N/A}"}},
         {{100, 200, false, ACTIVE}}},
        {"while the timing-interface flag is set the update leaves the Transaction column",
         {4, 0, 0, 0, "", 0x0100000Au, 1},
         {},
         {{Activate, 0, "Orders"}, {Update, 100, "Orders"}},
         {{"Active", "100 200", "N/A", "Orders {N/A}"}},
         {{100, 200, false, ACTIVE}}},
        {"complete-all relabels rows and leaves the records active",
         {},
         {},
         {{Activate, 0, "Orders"},
          {Activate, 0, "Other", 200, 1, 0, "", "", 101},
          {Update, 100, "Orders"},
          {CompleteAll},
          {Activate, 10, "Again"}},
         {{"Active", "100 200"}, {"Completed", "101 200"}, {"Completed", "100 200"}},
         {{100, 200, false, ACTIVE}, {101, 200, false, ACTIVE}},
         {}, // the reused record was still active: not written
         0},
        {"an update past TIMEOUT completes, and every later one times out too",
         {4, 0, 0, 5000},
         {},
         {{Activate, 0, "Orders"},
          {Update, 10, "Orders"},
          {Update, 5001, "Orders"},
          {Update, 10, "Orders"}},
         {{"Completed", "100 200"}},
         {{100, 200, false, COMPLETED}},
         {},
         1,
         {},
         {{"TIMEOUT", 2}}},
        {"an update exactly TIMEOUT after the last does not time out",
         {4, 0, 0, 5000},
         {},
         {{Activate, 0, "Orders"}, {Update, 10, "Orders"}, {Update, 5000, "Orders"}},
         {{"Active", "100 200"}},
         {{100, 200, false, ACTIVE}},
         {},
         0,
         {},
         {{"TIMEOUT", 0}}},
        {"a short transaction past TIMEOUT restarts, and the next update is in time",
         {4, 0, 0, 5000},
         {10000},
         {{Activate, 0, "Orders"},
          {Update, 10, "Orders"},
          {Update, 5001, "Orders"},
          {Update, 10, "Orders"}},
         {{"Active", "100 200"}},
         {{100, 200, false, ACTIVE}},
         {},
         0,
         {},
         {{"TIMEOUT", 1}}},
        {"a status text of 19 is appended to a title chain of 480",
         {},
         {},
         {{Activate, 0, Text(474, 'o')},
          {StatusText, 10, Text(19, 's'), 200, 1, STATUS_KIND_UPDATE, Text(474, 'o')}},
         {{"Active", "100 200", nullptr, "~{<sssssssssssssssssss>}"}},
         {{100, 200, false, ACTIVE}}},
        {"a status text of 20 is not appended to a title chain of 480",
         {},
         {},
         {{Activate, 0, Text(474, 'o')},
          {StatusText, 10, Text(20, 's'), 200, 1, STATUS_KIND_UPDATE, Text(474, 'o')}},
         {{"Active", "100 200", nullptr, "~ooo {N/A}"}},
         {{100, 200, false, ACTIVE}}},
        {"status texts: start, a kind of its own, then end after the update",
         {},
         {},
         {{StatusText, 0, "Posting", 200, 1, STATUS_KIND_START, "Orders"},
          {StatusText, 10, "Other", 200, 1, 4, "Orders"},
          {StatusText, 100, "Posted", 200, 1, STATUS_KIND_END_UPDATE_TIME, "Orders"}},
         {{"Completed", "100 200", nullptr, "~{<Posted>}"}},
         {{100, 200, false, COMPLETED}},
         {},
         1},
        {"a browser page from Connecting through Downloading to Completed, and the next page",
         {1},
         {},
         {{Status, 0, "Connecting to site www.example.com", 200, 1, 0, "Example",
           "http://www.example.com/"},
          {Status, 200, "Opening page http://www.example.com/index.htm", 200, 1, 0, "Example",
           "http://www.example.com/"},
          {Status, 300, "Done", 200, 1, 0, "Example", "http://www.example.com/"},
          {Status, 1000, "Connecting to site www.example.org", 200, 1, 0, "Next",
           "http://www.example.org/"}},
         {{"Connecting", "100 200", "http://www.example.org/", "Next"},
          {"Completed", "100 200", "http://www.example.com/", "Example"}},
         {{100, 200, false, CONNECTING}},
         {"064-0c8 09"},
         0},
        {"a browser connection that fails",
         {1},
         {},
         {{Status, 0, "Connecting to site www.example.com", 200, 1, 0, "Example",
           "http://www.example.com/"},
          {Status, 200, "Application Error", 200, 1, 0, "Example", "http://www.example.com/"}},
         {{"Failed", "100 200"}},
         {{100, 200, false, CONNECT_FAILED}}},
        {"a stop while downloading, then Done adds nothing",
         {1},
         {},
         {{Status, 0, "Connecting to site www.example.com", 200, 1, 0, "Example",
           "http://www.example.com/"},
          {Status, 200, "Opening page http://www.example.com/a.htm", 200, 1, 0, "Example",
           "http://www.example.com/"},
          {KeyStop, 100},
          {KeyStop, 100},
          {Status, 100, "Done", 200, 1, 0, "Example", "http://www.example.com/"}},
         {{"Stopped", "100 200"}},
         {{100, 200, false, STOPPED}},
         {},
         0,
         {},
         {{"Path(Noadd - Exit)", 1}}},
        {"frames: a new URL while downloading completes the row and adds another",
         {2},
         {0, kIdcFramesUrl},
         {{Status, 0, "Opening page http://a/one.htm", 200, 1, 0, "Frames", "http://a/"},
          {Status, 100, "Opening page http://a/one.htm", 200, 1, 0, "Frames", "http://a/"},
          {Status, 100, "Opening page http://a/two.htm", 200, 1, 0, "Frames", "http://a/"}},
         {{"Downloading", "100 200", "http://a/two.htm"},
          {"Completed", "100 200", "http://a/one.htm"}},
         {{100, 200, false, DOWNLOADING}},
         {"064-0c8 09"},
         0,
         {},
         {{"Path(Same Url - Exit)", 1}}},
        {"frames: a status-bar update for the same URL only updates the times",
         {2},
         {0, kIdcFramesUrl},
         {{Status, 0, "Opening page http://a/one.htm", 200, 1, 0, "Frames", "http://a/"},
          {StatusSb, 100, "http://a/one.htm", 200, 1, 0, "Frames", "http://a/"}},
         {{"Downloading", "100 200", "http://a/one.htm"}},
         {{100, 200, false, DOWNLOADING}}},
        {"a download with progress, then done",
         {},
         {},
         {{FtpStart, 0, "", 200, 1, 0, "Download", "setup.exe (10% of 1200 KB copied)"},
          {FtpStart, 100, "", 200, 1, 0, "Download", "setup.exe (20% of 1200 KB copied)"},
          {FtpStart, 100, "", 200, 1, 0, "Download", "setup.exe (45% of 1200 KB copied)"},
          {FtpStart, 100, "", 200, 1, 0, "Download", "setup.exe (100% of 1200 KB copied)"},
          {FtpDone, 100}},
         {{"FTPed", "100 200", "setup.exe (1200 KB copied)", "Download"}},
         {{100, 200, false, 0}},
         {"064-0c8 06"},
         0},
        {"a cancelled download",
         {},
         {},
         {{FtpStart, 0, "", 200, 1, 0, "Download", "big.iso (1% of 9000 KB copied)"},
          {FtpCancel, 100},
          {FtpDone, 100}},
         {{"FTPCancelled", "100 200", "big.iso (1% of 9000 KB copied)"}},
         {{100, 200, false, 0}},
         {"064-0c8 07"},
         0},
        {"a progress start without a download row is ignored, done without one too",
         {},
         {},
         {{FtpStart, 0, "", 200, 1, 0, "ftp://h/p", "FTPUPDATE=a.zip (3 KB)"}, {FtpDone, 10}},
         {},
         {{100, 200, false, 0}},
         {},
         0},
        {"a pid-only application's download is keyed by process and thread",
         {4, 1},
         {},
         {{Activate, 0, "Orders"},
          {FtpStart, 10, "", 200, 1, 0, "Download", "x.bin (5% of 10 KB copied)"},
          {FtpDone, 100}},
         {{"FTPed", "100 200", "x.bin (10 KB copied)"}, {"Active", "100 200"}},
         {{100, 200, true, ACTIVE}, {100, 200, false, 0}},
         {"064-0c8 06"},
         0},
        {"an interrupt of a connecting page",
         {1},
         {},
         {{Status, 0, "Connecting to site www.example.com", 200, 1, 0, "Example",
           "http://www.example.com/"},
          {Interrupt, 100}},
         {{"Interrupted", "100 200"}},
         {{100, 200, false, INTERRUPTED}}},
        {"an interrupt with the status text Done does nothing, one with https:// interrupts",
         {1},
         {},
         {{Status, 0, "Connecting to site www.example.com", 200, 1, 0, "Example",
           "http://www.example.com/"},
          {Interrupt1, 100, "Done"},
          {Interrupt1, 100, "https://www.example.net/"}},
         {{"Interrupted", "100 200"}},
         {{100, 200, false, INTERRUPTED}}},
        {"an interrupt of a type-2 browser with the IE5 support completes it",
         {2},
         {0, kIdcMainUrl, 1},
         {{Status, 0, "Connecting to site www.example.com", 200, 1, 0, "Example",
           "http://www.example.com/"},
          {Interrupt, 100}},
         {{"Completed", "100 200"}},
         {{100, 200, false, COMPLETED}}},
        {"a stop for a completed row does nothing",
         {},
         {},
         {{Activate, 0, "Orders"}, {Update, 100, "Orders"}, {Complete, 0, "Orders"}, {KeyStop, 10}},
         {{"Completed", "100 200"}},
         {{100, 200, false, COMPLETED}},
         {},
         1},
        // Socket connects and receives, URLs from socket data and from the URL control.
        {"a connect inside the pending-start window starts the transaction",
         {104, 0, 3000},
         {},
         {{Activate, 0, "Orders"}, {Connect, 400, "Orders"}},
         {{"Active", "100 200", nullptr, nullptr, "00:00:00.400"}},
         {{100, 200, false, ACTIVE}},
         {},
         0,
         {},
         {{"OnConnectNode() pid=100 tid=200 Index=1 Appid=104 SDSStatuc=0", 1}},
         0},
        {"a connect without a pending start changes nothing",
         {104, 0, 3000},
         {},
         {{Connect, 0, "Orders"}},
         {},
         {{100, 200, false, 0}},
         {},
         0,
         {},
         {{"OnConnectNode() pid=100", 1}},
         0},
        {"a connect of a process with an active transaction changes nothing",
         {},
         {},
         {{Activate, 0, "Orders"}, {Connect, 100, "Next"}},
         {{"Active", "100 200", "N/A", "Orders {N/A}"}},
         {{100, 200, false, ACTIVE}},
         {},
         0,
         {},
         {},
         0},
        {"a receive starts a pending start and the next one folds the wait into the connect time",
         {104, 0, 3000},
         {},
         {{Activate, 0, "Orders"}, {Receive, 300, "Orders"}, {Receive, 250}, {Receive, 100}},
         {{"Active", "100 200", nullptr, nullptr, "00:00:00.550"}},
         {{100, 200, false, ACTIVE}},
         {},
         0,
         {},
         {{"UpdateElapsedTime() pid=100 tid=200 iPidFlag=0 Update for pending start forced "
           "Complete and Activate!",
           1}},
         0},
        {"a receive after the update time-out completes the transaction",
         {4, 0, 0, 1000},
         {},
         {{Activate, 0, "Orders"}, {Update, 100, "Orders"}, {Receive, 1001}},
         {{"Completed", "100 200"}},
         {{100, 200, false, COMPLETED}},
         {},
         1,
         {},
         {{"OnCustomComplete(UpdateElapsedTime(TO))", 1}, {"TIMEOUT", 1}}},
        {"a receive at the update time-out keeps the transaction",
         {4, 0, 0, 1000},
         {},
         {{Activate, 0, "Orders"}, {Update, 100, "Orders"}, {Receive, 1000}},
         {{"Active", "100 200"}},
         {{100, 200, false, ACTIVE}},
         {},
         0},
        {"an HTTP URL goes to the process's active row below the top row, once",
         {},
         {},
         {{Activate, 0, "Orders"},
          {Activate, 10, "Other", 300, 1, 0, "", "", 101},
          {HttpUrl, 10, "", 200, 1, 0, "http://shop.example.com/cart"},
          {HttpUrl, 10, "", 200, 1, 0, "http://shop.example.com/later"}},
         {{"Active", "101 300", "N/A"}, {"Active", "100 200", "http://shop.example.com/cart"}},
         {{100, 200, false, ACTIVE}, {101, 300, false, ACTIVE}},
         {},
         0},
        {"an HTTP URL that is n/a or empty is not taken, and none starts a transaction",
         {104, 0, 3000},
         {},
         {{HttpUrl, 0, "", 200, 1, 0, "http://early.example.com/"},
          {Activate, 0, "Orders"},
          {Connect, 10},
          {HttpUrl, 10, "", 200, 1, 0, "N/a"},
          {HttpUrl, 10, "", 200, 1, 0, ""}},
         {{"Active", "100 200", ""}},
         {{100, 200, false, ACTIVE}},
         {},
         0},
        {"the first window URL starts a pending start, a later one only re-arms",
         {104, 0, 3000},
         {},
         {{Activate, 0, "Orders"},
          {WindowUrl, 100},
          {Activate, 10, "Other", 300, 1, 0, "", "", 101},
          {WindowUrl, 2500, "", 300, 1, 0, "", "", 101},
          {Update, 2000, "Other", 300, 1, 0, "", "", 101}},
         {{"Active", "101 300"}, {"Active", "100 200"}},
         {{100, 200, false, ACTIVE}, {101, 300, false, ACTIVE}},
         {},
         0,
         {},
         {{"OnWindowUrl() Pid=100 Tid=200 iPidFlag=0 Activate transaction", 1},
          {"OnWindowUrl() Pid=101", 0},
          {"OnWindowUrl(Entry) pid=101 tid=300 PIDONLY=NO nActiveSlot=-1", 1}},
         0},
        {"a window URL fills a Transaction column showing N/A and clears the module URL",
         {4, 0, 0, 0, "http://portal.example.com/orders", 0, 0, 1061},
         {},
         {{Activate, 0, "Orders"}, {WindowUrl, 100}},
         {{"Active", "100 200", "http://portal.example.com/orders"}},
         {{100, 200, false, ACTIVE}},
         {},
         0,
         {},
         {},
         -1,
         ""},
        {"a window URL of N/A leaves the Transaction column and clears the module URL",
         {4, 0, 0, 0, "N/A", 0, 0, 1061},
         {},
         {{Activate, 0, "Orders"}, {WindowUrl, 100}},
         {{"Active", "100 200", "N/A"}},
         {{100, 200, false, ACTIVE}},
         {},
         0,
         {},
         {},
         -1,
         ""},
        {"without a URL control id the module URL is cleared but not shown",
         {4, 0, 0, 0, "http://portal.example.com/orders"},
         {},
         {{Activate, 0, "Orders"}, {WindowUrl, 100}},
         {{"Active", "100 200", "N/A"}},
         {{100, 200, false, ACTIVE}},
         {},
         0,
         {},
         {},
         -1,
         ""},
    };
    return all;
}

// Timing-interface transactions: record 1 carries the module when one is named.
struct PellamScenario {
    const char* name;
    AppRecord app;
    const char* module;   // record 1's module name; "" none
    int32_t responseTime; // ENABLE_RESPONSE_TIME
    int32_t iea;          // the store applies include and exclude rules
    std::vector<Step> steps;
    std::vector<Row> rows;
    std::vector<State> states;
    std::vector<std::string> history; // HistorySummary of each record
    std::vector<std::string> arm;     // ARM report lines
    std::vector<std::pair<std::string, size_t>> logs = {};
    const char* statusBar = nullptr; // first pane at the end
    const char* moduleUrlAfter = nullptr;
};

const char kMinimal[] = "00:00:00.000";

const std::vector<PellamScenario>& PellamScenarios() {
    static const std::vector<PellamScenario> all = {
        {"a start without a module is keyed by the process alone, with type 90 and N/A",
         {},
         "",
         0,
         0,
         {{PStart, 0, "Pay", 200, 1, 0, "nomodule.exe"}},
         {{"Active", "100 200", "Pay", "N/A", kMinimal, kMinimal, kMinimal, kMinimal, kMinimal,
           "NOMODULE.EXE"}},
         {{100, 200, true, ACTIVE}, {100, 200, false, 0}},
         {},
         {}},
        {"without a module another thread's start stops the process's transaction, unreported",
         {},
         "",
         0,
         0,
         {{PStart, 0, "Pay", 200, 1, 0, "nomodule.exe"},
          {PUpdate, 300, "Pay", 200, 1, 0, "nomodule.exe"},
          {PStart, 100, "Ship", 201, 1, 0, "nomodule.exe"}},
         {{"Active", "100 201", "Ship", "N/A"}, {"Completed", "100 200", "N/A - Pay", "N/A"}},
         {{100, 201, true, ACTIVE}},
         {"90   064-0c8 09 0.300 N/A Pay   0.000 0.000 0.000"},
         {},
         {{"ARM transaction of application index", 0}}},
        {"two starts with a module: the first is stopped and reported before the second row",
         {4},
         "ORDERS.EXE",
         0,
         0,
         {{PStart, 0, "Pay"}, {PUpdate, 300, "Pay"}, {PStart, 100, "Ship"}},
         {{"Active", "100 200", "Ship", "N/A", nullptr, kMinimal, nullptr, nullptr, nullptr,
           "ORDERS.EXE"},
          {"Completed", "100 200", "N/A - Pay", "N/A", nullptr, "00:00:00.300", "00:00:00.300",
           kMinimal, kMinimal}},
         {{100, 200, false, ACTIVE}},
         {"90 ORDERS.EXE 064-0c8 09 0.300 N/A Pay Orders 0.000 0.000 0.000"},
         {"tran=Orders status=0 response=300000000", "tran=Client Time status=0 response=300000000",
          "tran=Network Time status=0 response=0", "tran=Application Time status=0 response=0"}},
        {"a stop right after the start has no times: nothing to report, no closing steps",
         {4},
         "ORDERS.EXE",
         0,
         0,
         {{PStart, 0, "Pay"}, {PStop, 300, "Pay"}, {PStop, 10, "Pay"}},
         {{"Completed", "100 200", "Pay", "N/A", kMinimal, kMinimal, kMinimal, kMinimal, kMinimal}},
         {{100, 200, false, COMPLETED}},
         {},
         {},
         {{"Failed segmentation test", 1}}},
        {"update with overflow: client 600 and network 500 of 1000 give 150 and 250",
         {4},
         "ORDERS.EXE",
         1,
         0,
         {{PStart, 0, "Pay"}, {SetTimes, 0, "500", 200, 1, 600}, {PUpdate, 1000, "Pay"}},
         {{"Active", "100 200", "N/A - Pay", "N/A", kMinimal, "00:00:01.000", "00:00:00.600",
           "00:00:00.250", "00:00:00.150"}},
         {{100, 200, false, ACTIVE}},
         {},
         {},
         {{"OnPellamComplete(PELLAM_UPDATE) Line=", 1},
          {"DownloadTime=1000 NetworkTime=500.000000 ClientTime=600", 1},
          {"OnPellamComplete() PID=", 0}},
         ""},
        {"update without overflow shows the receive summary",
         {4},
         "ORDERS.EXE",
         1,
         0,
         {{PStart, 0, "Pay"}, {SetTimes, 0, "300", 200, 1, 200}, {PUpdate, 1000, "Pay"}},
         {{"Active", "100 200", "N/A - Pay", "N/A", kMinimal, "00:00:01.000", "00:00:00.200",
           "00:00:00.300", "00:00:00.500"}},
         {{100, 200, false, ACTIVE}},
         {},
         {},
         {},
         "0 Bytes received in 0 packets;  RTT = 0.000"},
        {"complete with network 500 of 1000: application 500 and the zero client warning",
         {4},
         "ORDERS.EXE",
         1,
         0,
         {{PStart, 0, "Pay"}, {SetTimes, 0, "500", 200, 1, 300}, {PComplete, 1000, "Pay"}},
         {{"Completed", "100 200", "N/A - Pay", "N/A", kMinimal, "00:00:01.000", kMinimal,
           "00:00:00.500", "00:00:00.500"}},
         {{100, 200, false, COMPLETED}},
         {},
         {"tran=Orders status=0 response=1000000000", "tran=Client Time status=0 response=0",
          "tran=Network Time status=0 response=500000000",
          "tran=Application Time status=0 response=500000000"},
         {{"OnPellamComplete() PID=100 TID=200 ClientTime=0 NetworkTime=500.000", 1}},
         ""},
        {"complete with network 1200 of 1000: application 50 and network 950",
         {4},
         "ORDERS.EXE",
         1,
         0,
         {{PStart, 0, "Pay"}, {SetTimes, 0, "1200", 200, 1, 0}, {PComplete, 1000, "Pay"}},
         {{"Completed", "100 200", "N/A - Pay", "N/A", kMinimal, "00:00:01.000", kMinimal,
           "00:00:00.950", "00:00:00.050"}},
         {{100, 200, false, COMPLETED}},
         {},
         {"tran=Orders status=0 response=1000000000", "tran=Client Time status=0 response=0",
          "tran=Network Time status=0 response=950000000",
          "tran=Application Time status=0 response=50000000"}},
        {"without ENABLE_RESPONSE_TIME the client part is all of it",
         {4},
         "ORDERS.EXE",
         0,
         0,
         {{PStart, 0, "Pay"}, {SetTimes, 0, "500", 200, 1, 300}, {PComplete, 1000, "Pay"}},
         {{"Completed", "100 200", "N/A - Pay", "N/A", kMinimal, "00:00:01.000", "00:00:01.000",
           kMinimal, kMinimal}},
         {{100, 200, false, COMPLETED}},
         {},
         {"tran=Orders status=0 response=1000000000",
          "tran=Client Time status=0 response=1000000000", "tran=Network Time status=0 response=0",
          "tran=Application Time status=0 response=0"},
         {{"OnPellamComplete() PID=100 TID=200 ClientTime=1000 NetworkTime=0.000", 1}}},
        {"a completion after the stop, and updates without a row, change nothing",
         {4},
         "ORDERS.EXE",
         0,
         0,
         {{PUpdate, 0, "Pay"},
          {PComplete, 0, "Pay"},
          {PStart, 0, "Pay"},
          {PUpdate, 300, "Pay"},
          {PStop, 0, "Pay"},
          {PComplete, 500, "Pay"},
          {PUpdate, 10, "Pay"}},
         {{"Completed", "100 200", "N/A - Pay", "N/A", nullptr, "00:00:00.300"}},
         {{100, 200, false, COMPLETED}},
         {},
         {"tran=Orders status=0 response=300000000", "tran=Client Time status=0 response=300000000",
          "tran=Network Time status=0 response=0", "tran=Application Time status=0 response=0"}},
        {"a completion of another kind runs only the closing steps, with the server's name",
         {4, 0, 0, 0, "", 0x0100000Au},
         "ORDERS.EXE",
         0,
         0,
         {{PStart, 0, "Pay"}, {POther, 300, "Pay"}},
         {{"Active", "100 200", "srv.example.com - Pay", "N/A", kMinimal, kMinimal, kMinimal,
           kMinimal, kMinimal}},
         {{100, 200, false, ACTIVE}},
         {},
         {},
         {},
         nullptr,
         "srv.example.com - Pay"},
        {"a chained record takes the ids and title of the record before it",
         {7, 0, 0, 0, "", 0, 0, 0, "Host Screen 3", 300, 400},
         "HOST.EXE",
         0,
         0,
         {{PStart, 0, "Logon", 200, 1, 0, "host.exe"},
          {PComplete, 400, "Logon", 200, 1, 0, "host.exe"}},
         {{"Completed", "300 400", "N/A - Logon", "Host Screen 3", kMinimal, "00:00:00.400",
           "00:00:00.400", kMinimal, kMinimal, "HOST.EXE"}},
         {{300, 400, false, COMPLETED}, {100, 200, false, 0}},
         {},
         {"tran=Orders status=0 response=400000000", "tran=Client Time status=0 response=400000000",
          "tran=Network Time status=0 response=0", "tran=Application Time status=0 response=0"}},
        {"the module's include and exclude rules apply to a transaction with a module",
         {4},
         "ORDERS.EXE",
         0,
         1,
         {{PStart, 0, "Pay"}, {PComplete, 300, "Pay"}, {PStart, 100, "Ship"}},
         {{"Active", "100 200", "Ship"}, {"Excluded", "100 200", "N/A - Pay"}},
         {{100, 200, false, ACTIVE}},
         {},
         {"tran=Orders status=0 response=300000000", "tran=Client Time status=0 response=300000000",
          "tran=Network Time status=0 response=0", "tran=Application Time status=0 response=0"}},
        {"no module: no rules, the record is written, and nothing reported",
         {4},
         "",
         0,
         1,
         {{PStart, 0, "Pay"}, {PComplete, 300, "Pay"}, {PStart, 100, "Ship"}},
         {{"Active", "100 200", "Ship"}, {"Completed", "100 200", "N/A - Pay"}},
         {{100, 200, true, ACTIVE}},
         {"90   064-0c8 09 0.300 N/A Pay   0.000 0.000 0.000"},
         {},
         {{"ExcludeCheck URL=", 0}}},
    };
    return all;
}

class HandlersTest : public ::testing::Test {
protected:
    void SetUp() override {
        testlog::Clear();
        services.sapWindows.clear();
        settings = HandlerSettings{};
        bench = qor_test::MakeHandlersBench(clock);
        ASSERT_TRUE(bench);
        view = &bench->List();
        shared.reset(new SharedMemory{});
        shared->ApplicationCount = 3;
        std::strcpy(shared->Applications[0].AppName, "First");
        shared->Applications[0].StatusBarWindow = 77;
        std::strcpy(shared->Applications[1].AppName, "Orders");
        shared->Applications[1].StatusBarWindow = 88;
        StoreEnvironment env;
        env.Clock = &clock;
        env.TimeZone = &zone;
        env.Rows = view;
        env.Rules = &rules;
        env.History = &bench->History();
        env.Arm = &bench->Arm();
        env.Shared = shared.get();
        store = std::make_unique<CAgentData>(env, StoreSettings{});
        HandlerContext c;
        c.Shared = shared.get();
        c.List = view;
        c.Store = store.get();
        c.Behaviour = &behaviour;
        c.Clock = &clock;
        c.Services = &services;
        c.Settings = &settings;
        handlers = std::make_unique<CTransactionHandlers>(c);
    }
    void TearDown() override {
        handlers.reset();
        store.reset();
        view = nullptr;
        bench.reset();
    }

    void SetApp(int entry, const AppRecord& a) {
        ApplicationEntry& e = shared->Applications[entry];
        e.AppId = a.type;
        e.UsePidOnly = a.pidOnly;
        e.CustomMethod = a.custom;
        e.Timeout = a.timeout;
        std::strcpy(e.ModuleUrl, a.moduleUrl);
        e.ServerAddress = a.server;
        e.ApiActive = a.api;
        e.UrlControlId = a.urlControl;
        std::strcpy(e.LastTitle, a.lastTitle);
        e.LastPid = a.lastPid;
        e.LastTid = a.lastTid;
    }

    NotificationCopy Make(const Step& s, int32_t type) {
        static const uint32_t codes[] = {QOR_CUSTOM_ACTIVATE,   QOR_CUSTOM_COMPLETE,
                                         QOR_CUSTOM_COMPLETE_1, QOR_CUSTOM_COMPLETE_ALL,
                                         QOR_CUSTOM_UPDATE,     QOR_TITLE_UPDATE,
                                         QOR_STATUS_TEXT,       QOR_RESPONSE,
                                         QOR_RESPONSE_SB,       QOR_FTP_START,
                                         QOR_FTP_DONE,          QOR_FTP_CANCEL,
                                         QOR_KEY_STOP,          QOR_KEY_INTERRUPT,
                                         QOR_KEY_INTERRUPT_1,   QOR_BROWSE_INTEREST,
                                         QOR_CUSTOM_CONNECT,    QOR_CUSTOM_RECV,
                                         QOR_HTTP_URL,          QOR_WINDOW_URL,
                                         QOR_PELLAM_START,      QOR_PELLAM_STOP,
                                         QOR_PELLAM_UPDATE,     QOR_PELLAM_COMPLETE,
                                         QOR_PELLAM_COMPLETE,   0};
        NotificationCopy n;
        n.code = codes[s.op];
        NotificationBlock& b = n.block;
        b.Pid = s.pid;
        b.Tid = s.tid;
        b.EntryIndex = s.entry;
        b.ApplicationType = type;
        std::strcpy(b.Exe, "orders.exe");
        switch (s.op) {
        case Status:
        case StatusSb:
            CopyBounded(b.StatusText, s.a.c_str());
            CopyBounded(b.Title, s.b.c_str());
            CopyBounded(b.Url, s.c.c_str());
            b.Language = 0;
            break;
        case FtpStart:
            CopyBounded(b.Trans, s.a.c_str());
            CopyBounded(b.Title, s.b.c_str());
            CopyBounded(b.CopyText, s.c.c_str());
            break;
        case Interrupt1:
            CopyBounded(b.StatusText, s.a.c_str());
            break;
        case StatusText: // a: the matched text, b: the update's window title
            CopyBounded(b.Trans, s.b.c_str());
            break;
        case PStart:
        case PStop:
        case PUpdate:
        case PComplete:
        case POther: // as the timing interface writes the block
            CopyBounded(b.ApiTransaction, s.a.c_str());
            CopyBounded(b.Exe, s.b.empty() ? "orders.exe" : s.b.c_str());
            CopyBounded(b.Title, "N/A");
            CopyBounded(b.Trans, "N/A");
            break;
        default:
            CopyBounded(b.Trans, s.a.c_str());
            CopyBounded(b.Title, s.b.c_str());
            break;
        }
        n.entry = ValidEntryIndex(s.entry, shared->ApplicationCount);
        if (s.op == StatusText && n.entry >= 0) {
            ApplicationEntry& e = shared->Applications[n.entry];
            CopyBounded(e.MatchedStatusText, s.a.c_str());
            e.MatchedStatusKind = s.arg;
        }
        // As the mailbox copies them, while the notification's code is in the mailbox.
        if (n.entry >= 0)
            CopyEntryTexts(shared->Applications[n.entry], n.texts);
        return n;
    }

    void Run(const Step& s, int32_t type) {
        NotificationCopy n = Make(s, type);
        switch (s.op) {
        case Activate:
            handlers->OnCustomActivate(n);
            break;
        case Complete:
            handlers->OnCustomComplete(0, "WM_QOR_CUSTOM_COMPLETE", n);
            break;
        case Complete1:
            handlers->OnCustomComplete(1, "WM_QOR_CUSTOM_COMPLETE_1", n);
            break;
        case CompleteAll:
            handlers->OnCustomCompleteAll(n);
            break;
        case Update:
            handlers->OnCustomUpdate(n);
            break;
        case Title:
            handlers->UpdateWindowTitle(n);
            break;
        case StatusText:
            handlers->OnApplStatusText(n);
            break;
        case Status:
            handlers->OnStatusUpdate(0, n);
            break;
        case StatusSb:
            handlers->OnStatusUpdate(1, n);
            break;
        case FtpStart:
            handlers->OnFtpStart(n);
            break;
        case FtpDone:
            handlers->OnFtpDone(n);
            break;
        case FtpCancel:
            handlers->OnFtpCancel(n);
            break;
        case KeyStop:
            handlers->OnKeyStop(n);
            break;
        case Interrupt:
            handlers->OnKeyInterrupt(0, n);
            break;
        case Interrupt1:
            handlers->OnKeyInterrupt(1, n);
            break;
        case Scroll:
            handlers->OnScrolling(n);
            break;
        case Connect:
            handlers->OnConnectNode(n);
            break;
        case Receive:
            handlers->UpdateElapsedTime(n);
            break;
        case HttpUrl:
            handlers->OnHttpUrl(n);
            break;
        case WindowUrl:
            handlers->OnWindowUrl(n);
            break;
        case PStart:
            handlers->OnPellamActivate(n);
            break;
        case PStop:
            handlers->OnPellamComplete(2, n);
            break;
        case PUpdate:
            handlers->OnPellamComplete(1, n);
            break;
        case PComplete:
            handlers->OnPellamComplete(3, n);
            break;
        case POther:
            handlers->OnPellamComplete(0, n);
            break;
        case SetTimes: {
            ViewData* r = store->GetDataPointer({s.pid, s.tid, true});
            if (!r)
                r = store->GetDataPointer({s.pid, s.tid, false});
            ASSERT_NE(r, nullptr);
            r->ClientTime = uint32_t(s.arg);
            r->NetworkTime = std::stof(s.a);
            break;
        }
        }
    }

    void CheckRows(const std::vector<Row>& rows) {
        ASSERT_EQ(view->GetRowCount(), int(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r) {
            const Row& want = rows[r];
            SCOPED_TRACE("row " + std::to_string(r));
            EXPECT_EQ(view->GetItemText(int(r), kColStatus), want.status);
            EXPECT_EQ(view->GetItemText(int(r), kColKey), want.key);
            if (want.transaction) {
                EXPECT_EQ(view->GetItemText(int(r), kColTransaction), want.transaction);
            }
            if (want.title) {
                std::string got = view->GetItemText(int(r), kColTitle);
                if (want.title[0] == '~') {
                    std::string end = want.title + 1;
                    EXPECT_TRUE(got.size() >= end.size() &&
                                got.compare(got.size() - end.size(), end.size(), end) == 0)
                        << got;
                } else {
                    EXPECT_EQ(got, want.title);
                }
            }
            const std::pair<int, const char*> columns[] = {
                {kColConnect, want.connect}, {kColDownload, want.download},
                {kColClient, want.client},   {kColNetwork, want.network},
                {kColServer, want.server},   {kColExecutable, want.exe}};
            for (const auto& c : columns) {
                if (c.second) {
                    EXPECT_EQ(view->GetItemText(int(r), c.first), c.second) << "column " << c.first;
                }
            }
        }
    }

    std::unique_ptr<SharedMemory> shared;
    TestClock clock;
    Zone zone;
    KeepAll rules;
    std::unique_ptr<qor_test::HandlersBench> bench;
    TransactionList* view = nullptr;
    Services services;
    CBehaviorManager behaviour;
    HandlerSettings settings;
    std::unique_ptr<CAgentData> store;
    std::unique_ptr<CTransactionHandlers> handlers;

    // The records of today's day file, summarised.
    std::vector<std::string>
    DayFileRecords(std::string (*summary)(const std::string&) = HistoryKey) {
        const std::string text = bench->DayFileText();
        std::vector<std::string> out;
        size_t from = 0;
        while (from < text.size()) {
            size_t at = text.find("\r\n", from);
            if (at == std::string::npos) {
                out.push_back("unterminated: " + text.substr(from));
                break;
            }
            out.push_back(summary(text.substr(from, at - from)));
            from = at + 2;
        }
        return out;
    }
};

size_t CountLines(const std::string& fragment) {
    size_t n = 0;
    for (const std::string& l : testlog::Lines())
        if (l.find(fragment) != std::string::npos)
            ++n;
    return n;
}

TEST_F(HandlersTest, Scenarios) {
    for (const Scenario& sc : Scenarios()) {
        SCOPED_TRACE(sc.name);
        TearDown();
        SetUp();
        SetApp(0, sc.app);
        SetApp(1, sc.app);
        settings.InputSympathyTime = sc.config.sympathy;
        settings.FramesUrlSelect = sc.config.frames;
        settings.EnableIe5Support = sc.config.ie5;
        settings.SapGuiIdDisable = sc.config.sapDisable;
        for (const Step& s : sc.steps) {
            clock.tick += s.advance;
            Run(s, sc.app.type);
        }
        CheckRows(sc.rows);
        for (const State& s : sc.states)
            EXPECT_EQ(store->GetTransactionState({s.pid, s.tid, s.pidOnly}), s.state)
                << s.pid << " " << s.tid << " " << s.pidOnly;
        EXPECT_EQ(DayFileRecords(), sc.history);
        EXPECT_EQ(bench->ArmReports(), sc.armReports);
        EXPECT_EQ(services.sapWindows, sc.sapWindows);
        for (const auto& l : sc.logs)
            EXPECT_EQ(CountLines(l.first), l.second) << l.first;
        if (sc.pending >= 0) {
            EXPECT_EQ(store->PendingCount(), size_t(sc.pending));
        }
        if (sc.moduleUrlAfter) {
            EXPECT_STREQ(shared->Applications[1].ModuleUrl, sc.moduleUrlAfter);
        }
    }
}

TEST_F(HandlersTest, AStatusTextIsTheNotificationsOwnNotTheNextWritersOne) {
    SetApp(1, {});
    NotificationCopy n = Make(Step{StatusText, 0, "Posting", 200, 1, STATUS_KIND_START}, 4);
    // The next writer fills the record before the UI thread comes to the first notification.
    CopyBounded(shared->Applications[1].MatchedStatusText, "Newer");
    shared->Applications[1].MatchedStatusKind = STATUS_KIND_UPDATE;
    handlers->OnApplStatusText(n);
    ASSERT_EQ(view->GetRowCount(), 1) << "the copy's kind (a start) decides";
    EXPECT_EQ(store->GetStatusText({100, 200, false}), "Posting");
    EXPECT_STREQ(shared->Applications[1].MatchedStatusText, "Newer") << "left to its notification";
    EXPECT_EQ(services.locks, 1) << "the write back is made under the writers' lock";
    // Its own text, still there when it is handled, is taken.
    NotificationCopy again = Make(Step{StatusText, 10, "Posted", 200, 1, 4}, 4);
    handlers->OnApplStatusText(again);
    EXPECT_STREQ(shared->Applications[1].MatchedStatusText, "");
}

std::string BrowseField(const std::string& line) {
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string item; std::getline(s, item, '^');)
        f.push_back(item);
    return f.size() > 7 ? f[4] + " " + f[7] : "short line: " + line;
}

TEST_F(HandlersTest, TwoTransactionsOfAKeyClosedWhileRunningKeepTheirBrowseTimes) {
    SetApp(1, {});
    Run(Step{Activate, 0, "Orders"}, 4);
    clock.tick += 100;
    Run(Step{Complete, 0, "Orders"}, 4);
    clock.tick += 1500;
    Run(Step{Activate, 0, "Invoices"}, 4);
    clock.tick += 100;
    Run(Step{Complete, 0, "Invoices"}, 4);
    clock.tick += 300;
    store->CloseAll(); // the Collector closes while the program runs
    // Each from its own last activity (its start): the first up to the second's start.
    EXPECT_EQ(DayFileRecords(BrowseField),
              (std::vector<std::string>{"064-0c8 1.600", "064-0c8 0.400"}));
}

TEST_F(HandlersTest, NothingHappensWithoutSharedMemoryOrView) {
    SetApp(1, {});
    handlers->Context().Shared = nullptr;
    Step s{Activate, 0, "Orders"};
    Run(s, 4);
    Run(Step{FtpStart, 0, "", 200, 1, 0, "T", "f (1 KB)"}, 4);
    EXPECT_EQ(view->GetRowCount(), 0);
    EXPECT_EQ(store->Count(), 0u);
    handlers->Context().Shared = shared.get();
    handlers->Context().List = nullptr;
    Run(s, 4);
    Run(Step{CompleteAll}, 4);
    EXPECT_EQ(store->Count(), 0u);
    EXPECT_EQ(CountLines("ERROR 02 (AgentDoc.OnCustomCompleteAll) Internal memory error."), 1u);
}

TEST_F(HandlersTest, CompletionWritesTheFromTitleCutAtTheBrace) {
    const struct {
        Op second;
        std::string trans;
        size_t want;
    } cases[] = {
        {Activate, Text(300, 'a'), 258},
        {Complete, Text(300, 'a'), 259},
        {Complete, "Orders {Main}", 7},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SetApp(1, {});
        Run(Step{Activate, 0, c.trans}, 4);
        clock.tick += 100;
        Run(Step{Update, 0, c.trans}, 4);
        Run(Step{c.second, 0, "Next"}, 4);
        std::string from = FieldText(shared->Applications[1].FromTitle);
        EXPECT_EQ(from.size(), c.want) << c.trans.size();
        EXPECT_EQ(from.find('{'), std::string::npos);
        // The Title column kept the whole text.
        int last = view->GetRowCount() - 1;
        EXPECT_EQ(view->GetItemText(last, kColTitle).find(c.trans.substr(0, 100)), 0u);
    }
}

TEST_F(HandlersTest, BrowserLanguageIsLearntOnceFromARecognisableText) {
    SetApp(1, {1});
    Step unknown{Status, 0, "Bonjour", 200, 1, 0, "T", "http://x/"};
    Run(unknown, 1);
    EXPECT_EQ(handlers->CachedLanguage(1), 0);
    EXPECT_EQ(view->GetRowCount(), 0);
    Run(Step{Status, 0, "Connexion au site x", 200, 1, 0, "T", "http://x/"}, 1);
    EXPECT_EQ(handlers->CachedLanguage(1), LANGUAGE_FR);
    EXPECT_EQ(handlers->CachedLanguage(2), 0);
    ASSERT_EQ(view->GetRowCount(), 1);
    EXPECT_EQ(view->GetItemText(0, kColStatus), "Connecting");
}

TEST_F(HandlersTest, ScrollingRaisesTheInterestOfTheLastRow) {
    SetApp(1, {});
    Run(Step{Activate, 0, "Orders"}, 4);
    // Four scrolls stay "Initial", the fifth is "Minor".
    for (int i = 0; i < 4; ++i)
        Run(Step{Scroll}, 4);
    EXPECT_EQ(view->GetItemText(0, kColInterest), "Initial");
    Run(Step{Scroll}, 4);
    EXPECT_EQ(view->GetItemText(0, kColInterest), "Minor");
    Step custom{Scroll};
    NotificationCopy n = Make(custom, 102);
    std::string now = view->GetItemText(0, kColInterest);
    handlers->OnCustomScrolling(n); // type 102 is left alone
    EXPECT_EQ(view->GetItemText(0, kColInterest), now);
}

TEST_F(HandlersTest, TimingInterfaceScenarios) {
    for (const PellamScenario& sc : PellamScenarios()) {
        SCOPED_TRACE(sc.name);
        TearDown();
        SetUp();
        SetApp(0, sc.app);
        SetApp(1, sc.app);
        std::strcpy(shared->Applications[1].ModuleName, sc.module);
        settings.EnableResponseTime = sc.responseTime;
        store->Settings().EnableIea = sc.iea;
        bench->ClearStatusBar();
        for (const Step& s : sc.steps) {
            clock.tick += s.advance;
            Run(s, sc.app.type);
        }
        CheckRows(sc.rows);
        for (const State& s : sc.states)
            EXPECT_EQ(store->GetTransactionState({s.pid, s.tid, s.pidOnly}), s.state)
                << s.pid << " " << s.tid << " " << s.pidOnly;
        // A start marks the module's record; nothing marks a record without one.
        bool started = false;
        for (const Step& s : sc.steps)
            started = started || s.op == PStart;
        EXPECT_EQ(shared->Applications[1].ApiActive, sc.module[0] && started ? 1 : 0);
        EXPECT_EQ(shared->Applications[0].ApiActive, 0);
        EXPECT_EQ(bench->ArmReportLines(), sc.arm);
        for (const auto& l : sc.logs)
            EXPECT_EQ(CountLines(l.first), l.second) << l.first;
        if (sc.statusBar) {
            EXPECT_EQ(bench->StatusBarText(), sc.statusBar);
        }
        if (sc.moduleUrlAfter) {
            EXPECT_STREQ(shared->Applications[1].ModuleUrl, sc.moduleUrlAfter);
        }
        EXPECT_EQ(DayFileRecords(HistorySummary), sc.history);
    }
}

TEST_F(HandlersTest, TimingInterfaceNeedsSharedMemoryAndView) {
    SetApp(1, {});
    std::strcpy(shared->Applications[1].ModuleName, "ORDERS.EXE");
    for (int pass = 0; pass < 2; ++pass) {
        handlers->Context().Shared = pass == 0 ? nullptr : shared.get();
        handlers->Context().List = pass == 0 ? view : nullptr;
        Run(Step{PStart, 0, "Pay"}, 4);
        Run(Step{PUpdate, 100, "Pay"}, 4);
        Run(Step{PComplete, 100, "Pay"}, 4);
    }
    EXPECT_EQ(view->GetRowCount(), 0);
    EXPECT_EQ(store->Count(), 0u);
    EXPECT_EQ(shared->Applications[1].ApiActive, 0);
}

} // namespace
