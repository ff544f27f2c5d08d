// Captured sessions of real peers replayed through the session processing: s3270 against
// the Hercules console (TN3270) and against our scripted TN3270E host. Each capture is
// replayed as recorded and again cut into small socket records, which must not change
// the transactions, their names or the screen.
#include "session_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace qor::tn;
using namespace qor::tn::testing;

namespace {

struct Chunk {
    char dir;
    uint32_t ms;
    std::vector<uint8_t> bytes;
};

std::vector<Chunk> ReadCapture(const std::string& name) {
    std::ifstream in(std::string(TN_CAPTURE_DIR) + "/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<Chunk> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream f(line);
        Chunk c;
        std::string hex;
        f >> c.dir >> c.ms >> hex;
        c.bytes = Bytes(hex);
        EXPECT_EQ(c.bytes.size() * 2, hex.size()) << line.substr(0, 40);
        out.push_back(std::move(c));
    }
    return out;
}

// Replays chunks through a session; piece 0 keeps the recorded socket records, otherwise
// each is cut into pieces of that many bytes.
void Replay(SessionRig& rig, const std::vector<Chunk>& chunks, size_t piece) {
    for (const Chunk& c : chunks) {
        const size_t step = piece ? piece : c.bytes.size();
        for (size_t off = 0; off < c.bytes.size(); off += step) {
            std::vector<uint8_t> part(c.bytes.begin() + long(off),
                                      c.bytes.begin() + long(std::min(off + step, c.bytes.size())));
            if (c.dir == 'C')
                rig.Client(part, c.ms);
            else
                rig.Host(part, c.ms);
        }
    }
    rig.session->Close(rig.cx);
}

const char kHerculesRules[] = "APPLID: SEARCH(0, 0, \"MAINFRAME\") RETURN(\"HERCULES\");\n"
                              "TRANID: FIND(1, 2, \"Hercules Version\") RETURN(\"LOGO\");\n"
                              "TRANID: &SYSKEY = &SYSENTER RETURN(&SYSCROW, &SYSCCOL + 1, 8) ONINPUT;\n";

// The rules that name the scripted host's screens, shared with the option's own tests.
std::string TestHostRules() {
    std::ifstream in(std::string(TN_CAPTURE_DIR) + "/testhost_tn3270e.rul");
    EXPECT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CaptureReplay : public ::testing::TestWithParam<size_t> {};

TEST_P(CaptureReplay, HerculesLogoAndEnter) {
    SessionRig rig(kHerculesRules, TRACE_IO | TRACE_BUFFER | TRACE_RULE);
    Replay(rig, ReadCapture("hercules_logo.cap"), GetParam());
    EXPECT_EQ(rig.sink.Calls(), "U HERCULES - LOGO #0|S HERCULES - Hercules #1|P HERCULES - Hercules");
    const Scb& s = rig.session->scb();
    EXPECT_STREQ(s.terminalType, "IBM-3278-2-E");
    EXPECT_EQ(s.bufferSize, 1920);
    EXPECT_EQ(rig.Row(1).substr(0, 30), " Hercules Version  : 3.13");
    EXPECT_EQ(rig.Row(7), " Device number     : 0010");
    EXPECT_TRUE(rig.sink.logs.empty());
}

TEST_P(CaptureReplay, TestHostTn3270eSession) {
    SessionRig rig(TestHostRules(), TRACE_IO | TRACE_BUFFER | TRACE_RULE);
    Replay(rig, ReadCapture("testhost_tn3270e.cap"), GetParam());
    EXPECT_EQ(rig.sink.Calls(), "U TESTHOST - LOGON #0|S TESTHOST - SIGNON #1|"
                                "U TESTHOST - MENU #1|S TESTHOST - ENTER #2|"
                                "U TESTHOST - REPORT #2|S TESTHOST - PF3 #3|"
                                "U TESTHOST - SIGNOFF #3|S TESTHOST - CLEAR #4|"
                                "U TESTHOST - CLEARED #4|P TESTHOST - CLEARED");
    const Scb& s = rig.session->scb();
    EXPECT_STREQ(s.terminalType, "IBM-3278-4-E");
    EXPECT_EQ(s.rows, 24);
    EXPECT_EQ(s.bufferSize, 1920);
    EXPECT_EQ(rig.Row(1), " CLEARED");
    EXPECT_TRUE(rig.sink.logs.empty());
    // The user id shows in the IO trace; the password typed into the non-display field
    // shows nowhere, neither as text nor as its EBCDIC bytes.
    EXPECT_NE(rig.sink.trace.find("USER1"), std::string::npos);
    EXPECT_EQ(rig.sink.trace.find("S3CR3T"), std::string::npos);
    EXPECT_EQ(rig.sink.trace.find("f3 c3 d9 f3"), std::string::npos);
    EXPECT_EQ(rig.sink.trace.find("e2 f3"), std::string::npos);
}

TEST(CaptureReplayGeometry, LongRecordSetsModel4Screen) {
    SessionRig rig(TestHostRules());
    std::vector<Chunk> chunks = ReadCapture("testhost_tn3270e.cap");
    ASSERT_GE(chunks.size(), 12u);
    chunks.resize(12); // up to the Erase/Write Alternate of the report
    Replay(rig, chunks, 0);
    const Scb& s = rig.session->scb();
    EXPECT_EQ(s.rows, 43);
    EXPECT_EQ(s.columns, 80);
    EXPECT_EQ(s.bufferSize, 3440);
    EXPECT_EQ(rig.Row(43).substr(0, 15), " REPORT LINE 43");
}

INSTANTIATE_TEST_SUITE_P(Pieces, CaptureReplay, ::testing::Values(0, 1, 7, 512),
                         [](const auto& info) {
                             return info.param ? "Cut" + std::to_string(info.param) : std::string("AsRecorded");
                         });

} // namespace
