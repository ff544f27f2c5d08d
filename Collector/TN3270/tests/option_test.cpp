// The terminal option's window-free parts: its command line, what it does with each pipe
// command, the pipe's message layout, and records dispatched to sessions by connection.
#include "option_command_line.h"
#include "option_pipe_commands.h"
#include "option_sessions.h"
#include "session_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qor;
using namespace qor::tn;
using namespace qor::tn::testing;

namespace {

struct LineCase {
    const char* line;
    const char* codePage;
    std::vector<std::string> emulators;
    uint32_t mask;
    bool trace, tray, trayMenu;
};

TEST(OptionCommandLine, TokensSelectCodePageEmulatorsTrayAndTrace) {
    const LineCase cases[] = {
        {"/E EMUL1.EXE EMUL2.EXE /T IO RULE /C 273", "273", {"EMUL1.EXE", "EMUL2.EXE"}, 5, true,
         false, false},
        {"/C 037 285", "285", {}, 0, false, false, false},
        {"/IMX", "037", {}, 0, false, true, true},
        {"/I", "037", {}, 0, false, true, false},
        {"/e wc3270.exe \"pcomm.exe\" /t buffer junk", "037", {"WC3270.EXE", "PCOMM.EXE"}, 2, true,
         false, false},
        // Words that begin like a switch are names while an /E list runs.
        {"/E CALC.EXE TERM.EXE /C 2731", "273", {"CALC.EXE", "TERM.EXE"}, 0, false, false, false},
        {"DOV3270.EXE /T", "037", {}, 0, true, false, false},
        {"", "037", {}, 0, false, false, false},
    };
    for (const LineCase& c : cases) {
        OptionSettings s;
        ParseOptionCommandLine(c.line, s);
        EXPECT_STREQ(s.codePage, c.codePage) << c.line;
        EXPECT_EQ(s.emulators, c.emulators) << c.line;
        EXPECT_EQ(s.traceMask, c.mask) << c.line;
        EXPECT_EQ(s.trace, c.trace) << c.line;
        EXPECT_EQ(s.tray, c.tray) << c.line;
        EXPECT_EQ(s.trayMenu, c.trayMenu) << c.line;
    }
}

TEST(OptionCommandLine, ReadsOnlyTheFirst1023Characters) {
    std::string line = "/E " + std::string(1019, 'A') + " LATE.EXE";
    OptionSettings s;
    ParseOptionCommandLine(line.c_str(), s);
    ASSERT_EQ(s.emulators.size(), 1u);
    EXPECT_EQ(s.emulators[0].size(), 1019u);
}

Tn3270Message Message(int32_t code, const std::string& text = "") {
    uint8_t bytes[kTn3270MaxMessage];
    const size_t n = EncodeTn3270Message(code, text.data(), text.size(), bytes);
    Tn3270Message m;
    EXPECT_TRUE(DecodeTn3270Message(bytes, n, m));
    return m;
}

TEST(OptionPipeCommands, EachCodeHasItsActionAndLogLine) {
    struct Case {
        int32_t code;
        const char* text;
        PipeAction action;
        const char* line;
    } cases[] = {
        {10, "", PipeAction::Recompile, "Read ZYT-PIPE cmd: TN3270_NEW_RULES\n"},
        {20, "/E A.EXE ", PipeAction::Restart, "Read ZYT-PIPE cmd: TN3270_REPLACE_BM /E A.EXE \n"},
        {30, "B.EXE", PipeAction::None, "Read ZYT-PIPE cmd: TN3270_DEL_MB B.EXE\n"},
        {40, "", PipeAction::Shutdown, "Read ZYT-PIPE cmd: TN3270_SHUTDOWN\n"},
        {50, "", PipeAction::Idle, "Read ZYT-PIPE cmd: TN3270_IDLE\n"},
        {60, "", PipeAction::Activate, "Read ZYT-PIPE cmd TN3270_ACTIVATE\n"},
        {70, "", PipeAction::Activate, "Read ZYT-PIPE cmd TN3270_ACTIVATE\n"},
        {80, "", PipeAction::None, "Read ZYT-PIPE cmd TN3270_SETTINGS\n"},
        {90, "", PipeAction::None, "Read ZYT-PIPE cmd TN3270_HEARTBEAT\n"},
        {55, "", PipeAction::None, "Invalid ZYT-PIPE cmd: 55\n"},
        {-1, "", PipeAction::None, "Invalid ZYT-PIPE cmd: -1\n"},
    };
    for (const Case& c : cases) {
        const PipeCommandPlan p = PlanPipeCommand(Message(c.code, c.text), 0);
        EXPECT_EQ(p.action, c.action) << c.code;
        EXPECT_EQ(p.logLine, c.line) << c.code;
    }
}

TEST(OptionPipeCommands, ARunOfHeartbeatsIsLoggedOnce) {
    EXPECT_EQ(PlanPipeCommand(Message(90), 90).logLine, "");
    EXPECT_EQ(PlanPipeCommand(Message(90), 50).logLine, "Read ZYT-PIPE cmd TN3270_HEARTBEAT\n");
    EXPECT_EQ(PlanPipeCommand(Message(50), 90).logLine, "Read ZYT-PIPE cmd: TN3270_IDLE\n");
}

TEST(PipeMessage, CodeLittleEndianThenTextCutTo1023) {
    uint8_t out[kTn3270MaxMessage];
    EXPECT_EQ(EncodeTn3270Message(20, nullptr, 5, out), 4u);
    const std::string list = "/E X.EXE ";
    ASSERT_EQ(EncodeTn3270Message(0x01020314, list.data(), list.size(), out), 4 + list.size());
    EXPECT_EQ(std::memcmp(out, "\x14\x03\x02\x01/E X.EXE ", 13), 0);
    const std::string huge(1500, 'H');
    EXPECT_EQ(EncodeTn3270Message(20, huge.data(), huge.size(), out), 4 + kTn3270MaxText);
}

TEST(PipeMessage, ShortAndOverlongMessagesAreRefusedTextsTerminated) {
    uint8_t bytes[kTn3270MaxMessage + 1] = {20, 0, 0, 0, 'A', 'B'};
    Tn3270Message m;
    for (size_t n = 0; n < 4; ++n)
        EXPECT_FALSE(DecodeTn3270Message(bytes, n, m)) << n;
    EXPECT_FALSE(DecodeTn3270Message(bytes, kTn3270MaxMessage + 1, m));
    std::memset(m.text, 'Z', sizeof m.text);
    ASSERT_TRUE(DecodeTn3270Message(bytes, 5, m));
    EXPECT_EQ(m.code, 20);
    EXPECT_STREQ(m.text, "A");
    std::memset(bytes + 4, 'Q', kTn3270MaxMessage - 4);
    ASSERT_TRUE(DecodeTn3270Message(bytes, kTn3270MaxMessage, m));
    EXPECT_EQ(std::strlen(m.text), kTn3270MaxMessage - 4);
}

TEST(RecordKinds, FirstFlagInTheOptionsOrder) {
    EXPECT_EQ(KindOf(sds::APP_START | sds::APP_END), RecordKind::AppStart);
    EXPECT_EQ(KindOf(sds::SEND_BYTE | sds::SEND_DATA), RecordKind::SendData);
    EXPECT_EQ(KindOf(sds::RECV_BYTE | sds::RECV_DATA), RecordKind::RecvByte);
    EXPECT_EQ(KindOf(sds::RECV_DATA), RecordKind::RecvData);
    EXPECT_EQ(KindOf(sds::DEST_NODE | sds::CLOSE_NODE), RecordKind::DestNode);
    EXPECT_EQ(KindOf(sds::EOP), RecordKind::None);
    EXPECT_EQ(KindOf(0), RecordKind::None);
}

// Records of several connections through one table, with a recording sink.
class Table : public ::testing::Test {
protected:
    void SetUp() override {
        BuildCodePage("037", page);
        rules = MustCompile("APPLID: SEARCH(0, 0, \"MENU\") RETURN(\"HOST\");\n"
                            "TRANID: &SYSKEY = &SYSENTER RETURN(\"ENTER\") ONINPUT;\n"
                            "TRANID: SEARCH(0, 0, \"MENU\") RETURN(\"MENU\");\n");
        cx.rules = &rules;
        cx.page = &page;
        cx.sink = &sink;
    }
    void Record(uint32_t flags, uint32_t pid, uint16_t port, const std::vector<uint8_t>& data = {},
                const char* path = "C:\\Program Files\\wc3270\\WC3270.EXE") {
        sds::SdsMessageHeader h{};
        h.flags = flags;
        h.pid = pid;
        h.tid = pid + 1;
        h.remotePort = port;
        h.dataLength = int32_t(data.size());
        h.dataPresent = data.empty() ? 0 : 1;
        std::strncpy(h.path, path, sizeof h.path);
        table.Dispatch(KindOf(flags), h, data.empty() ? nullptr : data.data(), data.size(), cx);
    }
    // A negotiated TN3270 session on pid/port with a menu screen, then ENTER on it.
    void Session(uint32_t pid, uint16_t port) {
        Record(sds::DEST_NODE, pid, port);
        Record(sds::SEND_DATA, pid, port, Bytes(kTn3270Client));
        Record(sds::RECV_DATA, pid, port, Bytes(kTn3270Host));
        Record(sds::RECV_DATA, pid, port, Bytes("f5 c3 11 40 40 1d 60 \"MENU\" ff ef"));
        Record(sds::SEND_DATA, pid, port, Bytes("7d 40 40 ff ef"));
    }

    CodePage page;
    RuleSet rules;
    RecordingSink sink;
    SessionContext cx;
    SessionTable table;
};

TEST_F(Table, OpenDataAndCloseOfOneConnection) {
    Session(100, 23);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_STREQ(table.Find(100, 23)->scb().program, "WC3270.EXE");
    EXPECT_EQ(table.Find(100, 23)->scb().tid, 101u);
    Record(sds::CLOSE_NODE, 100, 23);
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(sink.Calls(), "U HOST - MENU #0|S HOST - ENTER #1|P HOST - ENTER");
    EXPECT_NE(sink.trace.find("OPEN Port: 23\n"), std::string::npos);
    EXPECT_NE(sink.trace.find("CLOSE Port 23\n"), std::string::npos);
    EXPECT_TRUE(sink.logs.empty());
}

TEST_F(Table, ConnectionsAreKeyedByProcessAndPort) {
    Session(100, 23);
    Session(100, 992);
    Session(200, 23);
    EXPECT_EQ(table.size(), 3u);
    Record(sds::CLOSE_NODE, 100, 992);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_NE(table.Find(100, 23), nullptr);
    EXPECT_NE(table.Find(200, 23), nullptr);
    EXPECT_EQ(table.Find(100, 992), nullptr);
}

TEST_F(Table, AnEndedProgramStopsAndFreesEachOfItsConnections) {
    Session(100, 23);
    Session(100, 24);
    Session(300, 23);
    sink.calls.clear();
    Record(sds::APP_END, 100, 0);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_NE(table.Find(300, 23), nullptr);
    EXPECT_EQ(sink.Calls(), "P HOST - ENTER|P HOST - ENTER");
    ASSERT_EQ(sink.logs.size(), 1u);
    EXPECT_EQ(sink.logs[0], "Program ended: pid=100, 2 SCB(s) closed\n");
}

TEST_F(Table, ASecondOpenOfTheSameConnectionReplacesTheFirst) {
    Session(100, 23);
    sink.calls.clear();
    Record(sds::DEST_NODE, 100, 23);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(sink.Calls(), "P HOST - ENTER") << "the replaced one's transaction is ended";
    EXPECT_EQ(table.Find(100, 23)->scb().transactionCounter, 0u);
}

TEST_F(Table, RecordsOfUnknownConnectionsAreLoggedAndDropped) {
    Record(sds::SEND_DATA, 7, 23, Bytes("7d 40 40 ff ef"));
    Record(sds::RECV_DATA, 7, 23, Bytes("f5 c3"));
    Record(sds::CLOSE_NODE, 7, 23);
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(sink.Calls(), "");
    ASSERT_EQ(sink.logs.size(), 3u);
    EXPECT_EQ(sink.logs[0], "SCB not found for SEND. pid: 7 port: 23\n");
    EXPECT_EQ(sink.logs[1], "SCB not found for RECV. pid: 7 port: 23\n");
    EXPECT_EQ(sink.logs[2], "SCB not found for APP_END. pid=7, port=23\n");
}

TEST_F(Table, IdleMakesNoTimingCallsButSessionsStayCurrent) {
    cx.idle = true;
    Session(100, 23);
    Record(sds::CLOSE_NODE, 100, 23);
    EXPECT_EQ(sink.Calls(), "");
    EXPECT_EQ(table.size(), 0u);
    cx.idle = false;
    Session(100, 23);
    EXPECT_EQ(table.Find(100, 23)->scb().transactionCounter, 1u);
    EXPECT_EQ(sink.Calls(), "U HOST - MENU #0|S HOST - ENTER #1");
}

TEST_F(Table, ThePortZeroConnectionIsKeptButNotFollowed) {
    Record(sds::DEST_NODE, 100, 0);
    Record(sds::SEND_DATA, 100, 0, Bytes("'user secret'"));
    Record(sds::CLOSE_NODE, 100, 0);
    EXPECT_EQ(sink.Calls(), "");
    EXPECT_EQ(sink.trace.find("secret"), std::string::npos);
}

TEST(RecordTrace, OneLineWithAddressFromItsLowestByteAndTheProgramName) {
    RecordingSink sink;
    sds::SdsMessageHeader h{};
    h.flags = sds::RECV_DATA;
    h.dataLength = 12;
    h.pid = 77;
    h.tid = 78;
    h.remotePort = 23;
    h.remoteAddr = 0x0100007F;
    std::strcpy(h.path, "C:\\apps\\WC3270.EXE");
    TraceRecord(sink, KindOf(h.flags), h);
    EXPECT_EQ(sink.trace,
              "RECV_DATA 0012 PID:0077 TID:0078 PORT:0023 127.0.0.1       WC3270.EXE\n");
}

} // namespace
