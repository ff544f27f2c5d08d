#include "agent_log_control.h"
#include "agent_settings.h"
#include "log_test_util.h"
#include "settings_record.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using qor::SettingsRecord;
using qor::SettingsTextContext;
namespace sw = qor::sw;

namespace {

SettingsRecord Defaults(bool citrix = false) {
    SettingsRecord r;
    qor::FillSettingsDefaults(r, citrix);
    return r;
}

SettingsTextContext Ready(bool citrix = false) {
    SettingsTextContext c;
    c.behaviourStoreExists = true;
    c.citrix = citrix;
    return c;
}

std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : text) {
        if (ch == '^') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    out.push_back(cur);
    return out;
}

const char kDefaultText[] =
    "QOR_SETTINGS^MAX_DISPLAY_LINES=25^LOG_STATUS_MSG=FALSE^ARM_VERSION=2^ENABLE_ROMA=FALSE"
    "^TASKBAR_ICON=1^TITLE_STYLE=2^REVERSE_TITLES=FALSE^ENABLE_HISTORY_LOG=TRUE^ENABLE_IEA=TRUE"
    "^EXCLUDE_MSECS_FLAG=TRUE^AUTO_DELETE_LOG=FALSE^LOG_FILE_DAYS=10^EXCLUDE_MSECS=50"
    "^UPDATE_SYMPATHY_TIME=50^INPUT_SYMPATHY_TIME=10^SIZEMOVE_SYMPATHY_TIME=1000"
    "^FOCUS_SYMPATHY_TIME=0^TRAN_THREASHOLD=1^MESSAGE_SIZE=1024^FRAMES_URL_SELECT=2"
    "^RESOLVE_SERVER_NAMES=FALSE^COLLECTOR_PORT=5001^MGRCLIENT_PORT=9200^PING_SIZE=600"
    "^PING_FREQ=120^TN3270_SET=OFF^DISABLE_TN3270=FALSE^TN3270_TRACE_IO=FALSE"
    "^TN3270_BUFFER=FALSE^TN3270_RULE=FALSE^ENABLE_IE5_SUPPORT=FALSE^TN_3270_HOST_LANGUAGE=18"
    "^SAP_GUI_ID_SELECTION=5^SAP_GUI_ID_DISABLE=TRUE^ENABLE_RESPONSE_TIME=TRUE"
    "^DISPLAY_DEBUG_SEGMENTATION=FALSE^LOG_DEBUG_SEGMENTATION=FALSE"
    "^TRANSACTION_URL_ENABLE=TRUE^HISTORY_EXCLUDE_LOGONID=FALSE\n";

TEST(SettingsRecord, DefaultsAndLayout) {
    const SettingsRecord r = Defaults();
    uint8_t bytes[512];
    std::memcpy(bytes, &r, sizeof bytes);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 4)), "2.0.3");
    EXPECT_EQ(bytes[9], 0);
    EXPECT_EQ(bytes[10], 0);
    EXPECT_EQ(bytes[11], 0);
    char version[7];
    r.VersionText(version);
    EXPECT_STREQ(version, "2.0.3");
    // COLLECTOR_PORT at byte 100, little-endian.
    EXPECT_EQ(bytes[100] | bytes[101] << 8, 5001);
    struct Case {
        int word;
        int32_t plain, citrix;
    } cases[] = {
        {sw::MAX_DISPLAY_LINES, 25, 25},
        {sw::TASKBAR_ICON, 1007, 1007},
        {sw::TITLE_STYLE, 1033, 1033},
        {sw::ENABLE_HISTORY_LOG, 1, 1},
        {sw::LOG_FILE_DAYS, 10, 10},
        {sw::SIZEMOVE_SYMPATHY_TIME, 1000, 1000},
        {sw::MESSAGE_SIZE, 1024, 64},
        {sw::FRAMES_URL_SELECT, 1062, 1062},
        {sw::MGRCLIENT_PORT, 9200, 9200},
        {sw::DISABLE_TN3270, 0, 1},
        {sw::TN_3270_HOST_LANGUAGE, 18, 18},
        {sw::SAP_GUI_ID_SELECTION, 1087, 1087},
        {sw::AGENT_TRACE_LEVEL, 1, 1},
        {sw::HOOK_TRACE_LEVEL, 1, 1},
        {sw::TRACED_MODULE_COUNT, 0, 0},
        {sw::CITRIX_EDITION, 0, 1},
        {sw::CITRIX_MAX_USER_COUNT, 999, 999},
        {sw::HISTORY_EXCLUDE_LOGONID, 0, 0},
        {sw::RESERVED_5, 0, 0},
    };
    const SettingsRecord c = Defaults(true);
    for (const Case& k : cases) {
        EXPECT_EQ(r.word[k.word], k.plain) << "word " << k.word;
        EXPECT_EQ(c.word[k.word], k.citrix) << "citrix word " << k.word;
    }
}

TEST(SettingsText, DefaultRecordInBothForms) {
    const SettingsRecord r = Defaults();
    const std::string one = qor::RenderSettingsText(r, 1, Ready());
    EXPECT_EQ(one, kDefaultText);
    EXPECT_EQ(one.rfind("QOR_SETTINGS^MAX_DISPLAY_LINES=25^LOG_STATUS_MSG=FALSE^ARM_VERSION=2"
                        "^ENABLE_ROMA=FALSE^TASKBAR_ICON=1^TITLE_STYLE=2^",
                        0),
              0u);
    EXPECT_EQ(Fields(one).size(), 40u); // header and 39 fields
    const std::string two = qor::RenderSettingsText(r, 2, Ready());
    EXPECT_EQ(two, "#OK" + one.substr(std::strlen("QOR_SETTINGS")));
}

TEST(SettingsText, CitrixAddsTheUserCountLast) {
    SettingsRecord r = Defaults(true);
    r.word[sw::CITRIX_MAX_USER_COUNT] = 40;
    const std::string t = qor::RenderSettingsText(r, 1, Ready(true));
    const auto f = Fields(t);
    ASSERT_EQ(f.size(), 41u);
    EXPECT_EQ(f.back(), "CITRIX_MAX_USER_COUNT=40\n");
    EXPECT_NE(t.find("^MESSAGE_SIZE=64^"), std::string::npos);
    EXPECT_NE(t.find("^DISABLE_TN3270=TRUE^"), std::string::npos);
    // The edition mark of the record alone does not add it: the running system decides.
    EXPECT_EQ(Fields(qor::RenderSettingsText(r, 1, Ready(false))).size(), 40u);
}

TEST(SettingsText, EmptyBeforeTheBehaviourStoreExists) {
    SettingsTextContext c;
    EXPECT_EQ(qor::RenderSettingsText(Defaults(), 1, c), "");
    EXPECT_EQ(qor::RenderSettingsText(Defaults(), 2, c), "");
}

TEST(SettingsText, TerminalOptionField) {
    struct Case {
        qor::Tn3270Presence p;
        const char* field;
    } cases[] = {{qor::Tn3270Presence::NotFound, "TN3270_SET=OFF"},
                 {qor::Tn3270Presence::Stopped, "TN3270_SET=DISABLED"},
                 {qor::Tn3270Presence::Running, "TN3270_SET=ENABLED"}};
    for (const Case& k : cases) {
        SettingsTextContext c = Ready();
        c.tn3270 = k.p;
        EXPECT_EQ(Fields(qor::RenderSettingsText(Defaults(), 1, c))[26], k.field);
    }
}

TEST(SettingsText, UrlOptionsLockOverridesTheRecord) {
    SettingsRecord r = Defaults();
    r.word[sw::FRAMES_URL_SELECT] = 1063;
    r.word[sw::ENABLE_IE5_SUPPORT] = 1;
    SettingsTextContext c = Ready();
    std::string t = qor::RenderSettingsText(r, 1, c);
    EXPECT_NE(t.find("^FRAMES_URL_SELECT=3^"), std::string::npos);
    EXPECT_NE(t.find("^ENABLE_IE5_SUPPORT=TRUE^"), std::string::npos);
    EXPECT_NE(t.find("^TRANSACTION_URL_ENABLE=TRUE^"), std::string::npos);
    c.urlOptionsLocked = true;
    t = qor::RenderSettingsText(r, 1, c);
    EXPECT_NE(t.find("^FRAMES_URL_SELECT=1^"), std::string::npos);
    EXPECT_NE(t.find("^ENABLE_IE5_SUPPORT=FALSE^"), std::string::npos);
    EXPECT_NE(t.find("^TRANSACTION_URL_ENABLE=FALSE^"), std::string::npos);

    // Locked, a received text cannot change them either.
    qor::ApplySettingsText(r, "FRAMES_URL_SELECT=1^ENABLE_IE5_SUPPORT=FALSE^", true);
    EXPECT_EQ(r.word[sw::FRAMES_URL_SELECT], 1063);
    EXPECT_EQ(r.word[sw::ENABLE_IE5_SUPPORT], 1);
    qor::ApplySettingsText(r, "FRAMES_URL_SELECT=1^ENABLE_IE5_SUPPORT=FALSE^", false);
    EXPECT_EQ(r.word[sw::FRAMES_URL_SELECT], 1061);
    EXPECT_EQ(r.word[sw::ENABLE_IE5_SUPPORT], 0);
}

TEST(SettingsText, RadioWordsAndOptionNumbers) {
    struct Case {
        int word;
        const char* key;
        int32_t first;
        int options;
    } cases[] = {{sw::TASKBAR_ICON, "TASKBAR_ICON", 1007, 3},
                 {sw::TITLE_STYLE, "TITLE_STYLE", 1032, 2},
                 {sw::FRAMES_URL_SELECT, "FRAMES_URL_SELECT", 1061, 3},
                 {sw::SAP_GUI_ID_SELECTION, "SAP_GUI_ID_SELECTION", 1083, 5}};
    for (const Case& k : cases) {
        for (int option = 1; option <= k.options; ++option) {
            SettingsRecord r = Defaults();
            r.word[k.word] = k.first + option - 1;
            const std::string field = std::string(k.key) + "=" + std::to_string(option);
            EXPECT_NE(qor::RenderSettingsText(r, 1, Ready()).find("^" + field + "^"),
                      std::string::npos)
                << field;
            SettingsRecord back = Defaults();
            back.word[k.word] = 0;
            qor::ApplySettingsText(back, (field + "^").c_str(), false);
            EXPECT_EQ(back.word[k.word], k.first + option - 1) << field;
        }
        // Outside the group: an empty field, its separator kept; an unknown number: no change.
        for (int32_t bad : {k.first - 1, k.first + k.options, 0, -1}) {
            SettingsRecord r = Defaults();
            r.word[k.word] = bad;
            const std::string t = qor::RenderSettingsText(r, 1, Ready());
            EXPECT_EQ(t.find(std::string(k.key) + "="), std::string::npos) << k.key << bad;
            EXPECT_EQ(Fields(t).size(), 40u);
        }
        SettingsRecord r = Defaults();
        const int32_t before = r.word[k.word];
        qor::ApplySettingsText(r, (std::string(k.key) + "=9^" + k.key + "=0^").c_str(), false);
        EXPECT_EQ(r.word[k.word], before) << k.key;
    }
    SettingsRecord r = Defaults();
    r.word[sw::TASKBAR_ICON] = 0;
    EXPECT_NE(qor::RenderSettingsText(r, 1, Ready()).find("^ENABLE_ROMA=FALSE^^TITLE_STYLE=2^"),
              std::string::npos);
}

TEST(SettingsText, FlagsRenderByTheirRule) {
    struct Case {
        int word;
        const char* key;
        bool exactlyOne;
    } cases[] = {{sw::LOG_STATUS_MSG, "LOG_STATUS_MSG", true},
                 {sw::REVERSE_TITLES, "REVERSE_TITLES", true},
                 {sw::ENABLE_HISTORY_LOG, "ENABLE_HISTORY_LOG", true},
                 {sw::ENABLE_IEA, "ENABLE_IEA", true},
                 {sw::EXCLUDE_MSECS_FLAG, "EXCLUDE_MSECS_FLAG", true},
                 {sw::AUTO_DELETE_LOG, "AUTO_DELETE_LOG", true},
                 {sw::RESOLVE_SERVER_NAMES, "RESOLVE_SERVER_NAMES", false},
                 {sw::DISABLE_TN3270, "DISABLE_TN3270", false},
                 {sw::TN3270_TRACE_IO, "TN3270_TRACE_IO", false},
                 {sw::TN3270_BUFFER, "TN3270_BUFFER", false},
                 {sw::TN3270_RULE, "TN3270_RULE", false},
                 {sw::ENABLE_IE5_SUPPORT, "ENABLE_IE5_SUPPORT", false},
                 {sw::SAP_GUI_ID_DISABLE, "SAP_GUI_ID_DISABLE", false},
                 {sw::ENABLE_RESPONSE_TIME, "ENABLE_RESPONSE_TIME", false},
                 {sw::DISPLAY_DEBUG_SEGMENTATION, "DISPLAY_DEBUG_SEGMENTATION", false},
                 {sw::LOG_DEBUG_SEGMENTATION, "LOG_DEBUG_SEGMENTATION", false},
                 {sw::HISTORY_EXCLUDE_LOGONID, "HISTORY_EXCLUDE_LOGONID", false}};
    for (const Case& k : cases) {
        for (int32_t v : {0, 1, 2, -1}) {
            SettingsRecord r = Defaults();
            r.word[k.word] = v;
            const bool on = k.exactlyOne ? v == 1 : v != 0;
            const std::string field = std::string(k.key) + (on ? "=TRUE" : "=FALSE");
            const std::string t = qor::RenderSettingsText(r, 1, Ready());
            EXPECT_TRUE(t.find("^" + field + "^") != std::string::npos ||
                        t.find("^" + field + "\n") != std::string::npos)
                << field << " for " << v;
        }
        SettingsRecord r = Defaults();
        qor::ApplySettingsText(r, (std::string(k.key) + "=TRUE").c_str(), false);
        EXPECT_EQ(r.word[k.word], 1) << k.key;
        qor::ApplySettingsText(r, (std::string(k.key) + "=FALSE").c_str(), false);
        EXPECT_EQ(r.word[k.word], 0) << k.key;
        qor::ApplySettingsText(r, (std::string(k.key) + "=YES^" + k.key + "=true").c_str(), false);
        EXPECT_EQ(r.word[k.word], 0) << k.key;
    }
}

TEST(SettingsText, ParseSettingsNumber) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"LOG_FILE_DAYS=30^X", 30},
        {"LOG_FILE_DAYS=0x1E^", 30},
        {"LOG_FILE_DAYS=036^", 30},
        {"COLLECTOR_PORT=0x1389^", 5001},
        {"LOG_FILE_DAYS=abc^", 0},
        {"LOG_FILE_DAYS=^", 0},
        {"LOG_FILE_DAYS=12abc^", 12},
        {"LOG_FILE_DAYS=-7^", -7},
        {"LOG_FILE_DAYS=30", 30},   // last field of a text
        {"LOG_FILE_DAYS=30\n", 30}, // last field with its line end
        {"LOG_FILE_DAYS=30\r\nX", 30},
        {"LOG_FILE_DAYS=", -1}, // cut off: nothing to read
        {"LOG_FILE_DAYS", -1},
        {"LOG_FILE_DAYS=99999999999999999999^", INT32_MAX},
        {"LOG_FILE_DAYS=-99999999999999999999^", INT32_MIN},
        {"LOG_FILE_DAYS=2147483648^", INT32_MAX},
        {"LOG_FILE_DAYS=000000000000000000000000000000000000000000000000000012^", 10},
        {"LOG_FILE_DAYS=0x^", 0},
        {"LOG_FILE_DAYS=08^", 0},
        {"LOG_FILE_DAYS= +0x10^", 16},
    };
    for (const Case& k : cases)
        EXPECT_EQ(qor::ParseSettingsNumber(k.text), k.value) << k.text;
    EXPECT_EQ(qor::ParseSettingsNumber(nullptr), -1);
}

TEST(SettingsText, ApplyTable) {
    struct Case {
        const char* text;
        int word;
        int32_t value; // expected afterwards (defaults otherwise)
    } cases[] = {
        {"TASKBAR_ICON=2", sw::TASKBAR_ICON, 1008},
        {"REVERSE_TITLES=TRUE^REVERSE_TITLES=FALSE^", sw::REVERSE_TITLES, 1},
        {"REVERSE_TITLES=FALSE^REVERSE_TITLES=TRUE^", sw::REVERSE_TITLES, 1},
        {"QOR_SETTINGS^LOG_FILE_DAYS=30", sw::LOG_FILE_DAYS, 30},
        {"QOR_SETTINGS^LOG_FILE_DAYS=30^", sw::LOG_FILE_DAYS, 30},
        {"QOR_SETTINGS^LOG_FILE_DAYS=30\n", sw::LOG_FILE_DAYS, 30},
        {"QOR_SETTINGS^LOG_FILE_DAYS=", sw::LOG_FILE_DAYS, 10},
        {"log_file_days=30^", sw::LOG_FILE_DAYS, 10},   // keys are case-sensitive
        {"xxLOG_FILE_DAYS=31^", sw::LOG_FILE_DAYS, 31}, // found anywhere
        {"LOG_FILE_DAYS=-1^", sw::LOG_FILE_DAYS, 10},   // -1 means no number
        {"COLLECTOR_PORT=0x1389^", sw::COLLECTOR_PORT, 5001},
        {"MGRCLIENT_PORT=010^", sw::MGRCLIENT_PORT, 8},
        {"CITRIX_MAX_USER_COUNT=12^", sw::CITRIX_MAX_USER_COUNT, 12},
        {"CITRIX_MAX_USER_COUNT=12", sw::CITRIX_MAX_USER_COUNT, 12},
        {"EXCLUDE_MSECS=70^EXCLUDE_MSECS_FLAG=FALSE^", sw::EXCLUDE_MSECS, 70},
        {"EXCLUDE_MSECS=70^EXCLUDE_MSECS_FLAG=FALSE^", sw::EXCLUDE_MSECS_FLAG, 0},
        {"TN_3270_HOST_LANGUAGE=3^", sw::TN_3270_HOST_LANGUAGE, 3},
        {"ARM_VERSION=4^ENABLE_ROMA=TRUE^TN3270_SET=ON^TRANSACTION_URL_ENABLE=FALSE^", sw::FORMAT,
         2},
        {"UNKNOWN_KEY=5^ANOTHER=TRUE^", sw::MAX_DISPLAY_LINES, 25},
        {"", sw::MAX_DISPLAY_LINES, 25},
    };
    for (const Case& k : cases) {
        SettingsRecord r = Defaults();
        qor::ApplySettingsText(r, k.text, false);
        EXPECT_EQ(r.word[k.word], k.value) << k.text;
        // No other word moved.
        SettingsRecord expected = Defaults();
        expected.word[k.word] = k.value;
        if (std::string(k.text).find("EXCLUDE_MSECS=70") != std::string::npos)
            continue;
        EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0) << k.text;
    }
}

SettingsRecord Unusual(bool citrix) {
    SettingsRecord r = Defaults(citrix);
    int32_t n = 3;
    for (int w :
         {sw::MAX_DISPLAY_LINES, sw::LOG_FILE_DAYS, sw::EXCLUDE_MSECS, sw::UPDATE_SYMPATHY_TIME,
          sw::INPUT_SYMPATHY_TIME, sw::SIZEMOVE_SYMPATHY_TIME, sw::FOCUS_SYMPATHY_TIME,
          sw::TRAN_THREASHOLD, sw::MESSAGE_SIZE, sw::COLLECTOR_PORT, sw::MGRCLIENT_PORT,
          sw::PING_SIZE, sw::PING_FREQ, sw::TN_3270_HOST_LANGUAGE})
        r.word[w] = n++ * 7;
    r.word[sw::PING_FREQ] = 0;
    r.word[sw::CITRIX_MAX_USER_COUNT] = 77;
    for (int w = sw::LOG_STATUS_MSG; w <= sw::SAP_GUI_ID_DISABLE; ++w)
        if (r.word[w] == 0 || r.word[w] == 1)
            r.word[w] ^= 1;
    r.word[sw::RESERVED_5] = r.word[6] = r.word[7] = 0; // not in the text
    r.word[sw::HISTORY_EXCLUDE_LOGONID] = 1;
    r.word[sw::TASKBAR_ICON] = 1009;
    r.word[sw::TITLE_STYLE] = 1032;
    r.word[sw::FRAMES_URL_SELECT] = 1061;
    r.word[sw::SAP_GUI_ID_SELECTION] = 1084;
    return r;
}

TEST(SettingsText, ApplyThenRenderRoundTrips) {
    for (bool citrix : {false, true}) {
        const SettingsRecord src = Unusual(citrix);
        const std::string text = qor::RenderSettingsText(src, 1, Ready(citrix));
        SettingsRecord dst = Defaults(citrix);
        qor::ApplySettingsText(dst, text.c_str(), false);
        if (!citrix)
            dst.word[sw::CITRIX_MAX_USER_COUNT] = src.word[sw::CITRIX_MAX_USER_COUNT];
        EXPECT_EQ(std::memcmp(&src, &dst, sizeof src), 0) << text;
        EXPECT_EQ(qor::RenderSettingsText(dst, 2, Ready(citrix)),
                  qor::RenderSettingsText(src, 2, Ready(citrix)));
    }
    // On Citrix the last field, which has no "^" after it, is applied too.
    SettingsRecord dst = Defaults(true);
    qor::ApplySettingsText(dst, qor::RenderSettingsText(Unusual(true), 2, Ready(true)).c_str(),
                           false);
    EXPECT_EQ(dst.word[sw::CITRIX_MAX_USER_COUNT], 77);
}

TEST(SettingsText, HostileTextsLeaveTheRecordValid) {
    const std::string huge(1 << 20, 'A');
    const std::string longNumber = "MAX_DISPLAY_LINES=" + std::string(100000, '9');
    const std::string nested = "LOG_FILE_DAYS=LOG_FILE_DAYS=LOG_FILE_DAYS=5";
    std::string noSeparators;
    for (int i = 0; i < 2000; ++i)
        noSeparators += "TASKBAR_ICON=TITLE_STYLE=";
    const std::string binary("MESSAGE_SIZE=1\0MESSAGE_SIZE=2^", 30);
    struct Case {
        const std::string& text;
        int word;
        int32_t value;
    } cases[] = {
        {huge, sw::MAX_DISPLAY_LINES, 25}, {longNumber, sw::MAX_DISPLAY_LINES, INT32_MAX},
        {nested, sw::LOG_FILE_DAYS, 0},    {noSeparators, sw::TASKBAR_ICON, 1007},
        {binary, sw::MESSAGE_SIZE, 1},
    };
    for (const Case& k : cases) {
        SettingsRecord r = Defaults();
        qor::ApplySettingsText(r, k.text.c_str(), false);
        EXPECT_EQ(r.word[k.word], k.value) << k.text.substr(0, 40);
        char version[7];
        r.VersionText(version);
        EXPECT_STREQ(version, "2.0.3");
        EXPECT_EQ(r.word[sw::FORMAT], 2);
        EXPECT_EQ(Fields(qor::RenderSettingsText(r, 1, Ready())).size(), 40u);
    }
}

// Settings files in a folder of the test's own, with the log beside them.
class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) / (std::string("qorset_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        qor::ResetAppLog();
        qor::AgentLog().traceLevel = 1;
        qor::AgentLog().areaMask = 0;
        ASSERT_TRUE(qor::SetAgentLogFolder(dir_.string().c_str()));
    }
    void TearDown() override {
        qor::ResetAppLog();
        qor::AgentLog().traceLevel = 1;
        qor::AgentLog().areaMask = 0;
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Set() const { return (dir_ / "QorAgent.Set").string(); }
    std::string Tmp() const { return (dir_ / "Collector.Tmp").string(); }
    void WriteBytes(const std::string& path, const void* data, size_t n) {
        std::ofstream out(path, std::ios::binary);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    }
    std::vector<std::string> LogMessages() { return logtest::Messages(dir_ / "QorAgent.log"); }
    fs::path dir_;
};

TEST_F(SettingsFiles, MissingFileGivesDefaults) {
    qor::AgentSettings s;
    EXPECT_FALSE(s.Exists());
    s.ReadConfigFile(Set().c_str());
    EXPECT_TRUE(s.Exists());
    const SettingsRecord d = Defaults();
    EXPECT_EQ(std::memcmp(&s.Record(), &d, sizeof d), 0);
    qor::AgentSettings c(true);
    c.ReadConfigFile(Set().c_str());
    EXPECT_EQ(c.GetMessageSize(), 64);
    EXPECT_EQ(c.GetCitrixFlag(), 1);
    EXPECT_EQ(c.GetDisableTn3270(), 1);
}

TEST_F(SettingsFiles, ShortFileKeepsTheDefaultsBeyondItsEnd) {
    SettingsRecord r = Unusual(false);
    WriteBytes(Set(), &r, 4 * 20); // words 0 to 19
    qor::AgentSettings s;
    s.ReadConfigFile(Set().c_str());
    for (int w = 0; w < 20; ++w)
        EXPECT_EQ(s.Word(w), r.word[w]) << w;
    const SettingsRecord d = Defaults();
    for (int w = 20; w < 128; ++w)
        EXPECT_EQ(s.Word(w), d.word[w]) << w;
    // A long file: only the first 512 bytes count.
    std::vector<uint8_t> big(700, 0xEE);
    std::memcpy(big.data(), &r, sizeof r);
    WriteBytes(Set(), big.data(), big.size());
    s.ReadConfigFile(Set().c_str());
    EXPECT_EQ(std::memcmp(&s.Record(), &r, sizeof r), 0);
}

TEST_F(SettingsFiles, FormatOneUpgrade) {
    struct Case {
        int32_t format, input;
        int32_t format2, input2;
    } cases[] = {{1, 100, 2, 10}, {1, 50, 1, 50}, {2, 100, 2, 100}, {1, 10, 1, 10}};
    for (const Case& k : cases) {
        SettingsRecord r = Defaults();
        r.word[sw::FORMAT] = k.format;
        r.word[sw::INPUT_SYMPATHY_TIME] = k.input;
        WriteBytes(Set(), &r, sizeof r);
        qor::AgentSettings s;
        s.ReadConfigFile(Set().c_str());
        EXPECT_EQ(s.Word(sw::FORMAT), k.format2) << k.format << "/" << k.input;
        EXPECT_EQ(s.GetInputSympathyTime(), k.input2) << k.format << "/" << k.input;
    }
}

TEST_F(SettingsFiles, TraceSettingsAreCopiedBoundedAndDumped) {
    SettingsRecord r = Defaults();
    r.word[sw::AGENT_TRACE_LEVEL] = 2;
    r.word[sw::AGENT_AREA_MASK] = 16;
    r.word[sw::HOOK_TRACE_LEVEL] = 4;
    r.word[sw::HOOK_AREA_MASK] = 1;
    r.word[sw::TRACED_MODULE_COUNT] = 500;
    for (size_t i = 0; i < qor::kTracedModuleCount; ++i)
        std::memset(r.TracedModuleBytes(i), 'a' + int(i), qor::kTracedModuleNameSize);
    WriteBytes(Set(), &r, sizeof r);
    qor::AgentSettings s;
    s.ReadConfigFile(Set().c_str());
    EXPECT_EQ(s.AgentTraceLevel(), 2);
    EXPECT_EQ(s.AgentAreaMask(), 16u);
    EXPECT_EQ(s.HookTraceLevel(), 4);
    EXPECT_EQ(s.HookAreaMask(), 1u);
    EXPECT_EQ(s.TracedModuleCount(), 10);
    EXPECT_EQ(std::string(s.TracedModule(9)), std::string(31, 'j'));
    EXPECT_STREQ(s.TracedModule(10), "");
    EXPECT_EQ(qor::AgentLog().traceLevel, 2);
    EXPECT_EQ(qor::AgentLog().areaMask, 16u);
    const auto msgs = LogMessages();
    ASSERT_EQ(msgs.size(), 15u);
    EXPECT_EQ(msgs[0], "Agent trace set to Info level.");
    EXPECT_EQ(msgs[1], "Agent areas SDS Api will be traced.");
    EXPECT_EQ(msgs[2], "Hook trace set to State level.");
    EXPECT_EQ(msgs[5], "   " + std::string(31, 'a'));

    const qor::TraceSettings t = s.Trace();
    EXPECT_EQ(t.agentLevel, 2);
    EXPECT_EQ(t.hookMask, 1u);
    EXPECT_EQ(t.moduleCount, 10);
    EXPECT_EQ(std::string(t.modules[0]), std::string(31, 'a'));

    r.word[sw::AGENT_TRACE_LEVEL] = 1;
    r.word[sw::TRACED_MODULE_COUNT] = -3;
    WriteBytes(Set(), &r, sizeof r);
    s.ReadConfigFile(Set().c_str());
    EXPECT_EQ(s.TracedModuleCount(), 0);
    EXPECT_EQ(LogMessages().size(), 15u); // level 1: no dump
}

TEST_F(SettingsFiles, WriteAndReadBack) {
    qor::AgentSettings s;
    s.ReadConfigFile(Set().c_str());
    s.ApplySettingsString("LOG_FILE_DAYS=45^TASKBAR_ICON=3^ENABLE_IEA=FALSE^", false);
    ASSERT_TRUE(s.WriteConfigFile(Set().c_str()));
    EXPECT_EQ(fs::file_size(Set()), 512u);
    EXPECT_FALSE(fs::exists(Set() + ".new"));
    qor::AgentSettings t;
    t.ReadConfigFile(Set().c_str());
    EXPECT_EQ(std::memcmp(&s.Record(), &t.Record(), sizeof(SettingsRecord)), 0);
    EXPECT_EQ(t.Word(sw::LOG_FILE_DAYS), 45);
    EXPECT_EQ(t.GetTaskbarIcon(), 1009);
    EXPECT_EQ(t.GetEnableIea(), 0);
}

TEST_F(SettingsFiles, FailedWriteKeepsTheOldFile) {
    qor::AgentSettings s;
    s.ReadConfigFile(Set().c_str());
    s.Record().word[sw::LOG_FILE_DAYS] = 45;
    ASSERT_TRUE(s.WriteConfigFile(Set().c_str()));
    // The temporary file cannot be made: the stored record stays whole.
    fs::create_directories(Set() + ".new");
    s.Record().word[sw::LOG_FILE_DAYS] = 46;
    EXPECT_FALSE(s.WriteConfigFile(Set().c_str()));
    qor::AgentSettings t;
    t.ReadConfigFile(Set().c_str());
    EXPECT_EQ(t.Word(sw::LOG_FILE_DAYS), 45);
    EXPECT_EQ(s.Word(sw::LOG_FILE_DAYS), 46); // the record in memory keeps the new value
    EXPECT_EQ(LogMessages(),
              (std::vector<std::string>{"Error creating or opening data configuration file... "
                                        "Cannot save configuration settings.",
                                        "Error writing data configuration file..."}));
}

TEST_F(SettingsFiles, OverrideFile) {
    struct Case {
        const char* content;
        bool stored;
        int32_t language, sapDisable, port;
    } cases[] = {
        {"codepage=20", false, 18, 1, 5001},
        {"CODEPAGE=5", true, 4, 1, 5001},
        {"codepage=1\r\n", true, 0, 1, 5001},
        {"CODEPAGE=19", true, 18, 1, 5001},
        {"CODEPAGE=0", false, 18, 1, 5001},
        {"CODEPAGE 5", false, 18, 1, 5001},
        {"CODEPAGE=123", true, 11, 1, 5001}, // two characters: 12
        {"DISABLE_SAPID=NO", true, 18, 0, 5001},
        {"disable_sapid=yes\nDISABLE_SAPID=NO", true, 18, 0, 5001},
        {"DISABLE_SAPID=YES", true, 18, 1, 5001},
        {"COLLECTOR_PORT=6000", true, 18, 1, 6000},
        {"collector_port=123456", true, 18, 1, 1234},
        {"COLLECTOR_PORT=7", true, 18, 1, 7},
        {"COLLECTOR_PORT=x", true, 18, 1, 0},
        {"COLLECTOR_PORT", false, 18, 1, 5001},
        {"CODEPAGE=3\nDISABLE_SAPID=NO\nCOLLECTOR_PORT=5002", true, 2, 0, 5002},
        {"nothing useful", false, 18, 1, 5001},
    };
    for (const Case& k : cases) {
        fs::remove(Set());
        {
            std::ofstream out(Tmp(), std::ios::binary);
            out << k.content;
        }
        qor::AgentSettings s;
        s.ReadConfigFile(Set().c_str());
        EXPECT_EQ(s.ApplyOverrideFile(Tmp().c_str(), Set().c_str()), k.stored) << k.content;
        EXPECT_FALSE(fs::exists(Tmp())) << k.content;
        EXPECT_EQ(fs::exists(Set()), k.stored) << k.content;
        EXPECT_EQ(s.GetTn3270HostLanguage(), k.language) << k.content;
        EXPECT_EQ(s.GetSapGuiIdDisable(), k.sapDisable) << k.content;
        EXPECT_EQ(s.Word(sw::COLLECTOR_PORT), k.port) << k.content;
        if (k.stored) {
            qor::AgentSettings t;
            t.ReadConfigFile(Set().c_str());
            EXPECT_EQ(std::memcmp(&s.Record(), &t.Record(), sizeof(SettingsRecord)), 0);
        }
    }
}

TEST_F(SettingsFiles, OverrideReadsOnlyItsFirst256Bytes) {
    std::string content(250, ' ');
    content += "CODEPAGE=5"; // starts inside, ends outside
    {
        std::ofstream out(Tmp(), std::ios::binary);
        out << content;
    }
    qor::AgentSettings s;
    s.ReadConfigFile(Set().c_str());
    EXPECT_FALSE(s.ApplyOverrideFile(Tmp().c_str(), Set().c_str()));
    EXPECT_EQ(s.GetTn3270HostLanguage(), 18);
    EXPECT_FALSE(fs::exists(Tmp()));
}

TEST_F(SettingsFiles, OverrideWaitsForTheRecord) {
    {
        std::ofstream out(Tmp(), std::ios::binary);
        out << "CODEPAGE=5";
    }
    qor::AgentSettings s;
    EXPECT_FALSE(s.ApplyOverrideFile(Tmp().c_str(), Set().c_str()));
    EXPECT_TRUE(fs::exists(Tmp()));
    EXPECT_FALSE(s.ApplyOverrideFile((dir_ / "none.tmp").string().c_str(), Set().c_str()));
}

// The UI thread re-reads the record while another thread renders it: the render sees the
// old record or the new one, never the zeroed one the re-read starts from.
TEST_F(SettingsFiles, RenderDuringReReadNeverSeesAZeroedRecord) {
    SettingsRecord stored = Defaults();
    stored.word[sw::MAX_DISPLAY_LINES] = 40;
    WriteBytes(Set(), &stored, sizeof stored);
    qor::AgentSettings s;
    s.ReadConfigFile(Set().c_str());
    std::atomic<bool> done{false};
    std::atomic<int> renders{0}, bad{0};
    std::thread reader([&] {
        while (!done.load()) {
            const std::string text = s.GetSettingsString(1, Ready());
            if (text.compare(0, 34, "QOR_SETTINGS^MAX_DISPLAY_LINES=40^") != 0)
                ++bad;
            if (s.GetMaxDisplayLines() != 40)
                ++bad;
            ++renders;
        }
    });
    for (int i = 0; i < 2000 || renders.load() < 200; ++i)
        s.ReadConfigFile(Set().c_str());
    done = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0) << "of " << renders.load() << " renders";
}

TEST_F(SettingsFiles, WritersOnTwoThreadsLeaveOneWholeRecord) {
    qor::AgentSettings s;
    s.ReadConfigFile(Set().c_str());
    std::thread other([&] {
        for (int i = 0; i < 100; ++i) {
            s.ApplySettingsString("LOG_FILE_DAYS=45^", false);
            EXPECT_TRUE(s.WriteConfigFile(Set().c_str()));
        }
    });
    for (int i = 0; i < 100; ++i) {
        s.ApplySettingsString("LOG_FILE_DAYS=45^", false);
        EXPECT_TRUE(s.WriteConfigFile(Set().c_str()));
    }
    other.join();
    qor::AgentSettings t;
    t.ReadConfigFile(Set().c_str());
    EXPECT_EQ(t.Word(sw::LOG_FILE_DAYS), 45);
    EXPECT_EQ(fs::file_size(Set()), qor::kSettingsRecordSize);
}

// A received text is applied and stored on its thread while the UI thread re-reads the
// file: every store holds the text's value, none the value the re-read brought back.
TEST_F(SettingsFiles, AReReadNeverComesBetweenAChangeAndItsStore) {
    qor::AgentSettings s;
    s.ReadConfigFile(Set().c_str());
    std::atomic<bool> done{false};
    std::thread ui([&] {
        while (!done.load())
            s.ReadConfigFile(Set().c_str());
    });
    int lost = 0;
    for (int days = 1; days <= 300; ++days) {
        const std::string text = "LOG_FILE_DAYS=" + std::to_string(days) + "^";
        ASSERT_TRUE(s.ApplyAndStore(text.c_str(), false, Set().c_str()));
        SettingsRecord stored{};
        std::ifstream(Set(), std::ios::binary)
            .read(reinterpret_cast<char*>(&stored), sizeof stored);
        lost += stored.word[sw::LOG_FILE_DAYS] != days ? 1 : 0;
    }
    done = true;
    ui.join();
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(s.Word(sw::LOG_FILE_DAYS), 300);
}

TEST(SettingsGetters, OneRecordPerProcess) {
    EXPECT_EQ(&qor::ProcessSettings(), &qor::ProcessSettings());
    EXPECT_FALSE(qor::ProcessSettings().Exists());
}

TEST(SettingsGetters, ReadTheirWords) {
    qor::AgentSettings s;
    for (int w = 0; w < 128; ++w)
        s.Record().word[w] = 1000 + w;
    struct Case {
        int32_t (qor::AgentSettings::*get)() const;
        int word;
    } cases[] = {
        {&qor::AgentSettings::GetMaxDisplayLines, 3},
        {&qor::AgentSettings::GetLogStatusMsg, 4},
        {&qor::AgentSettings::GetTaskbarIcon, 8},
        {&qor::AgentSettings::GetTaskbarIconStyle, 8},
        {&qor::AgentSettings::GetTitleStyle, 9},
        {&qor::AgentSettings::GetReverseTitles, 10},
        {&qor::AgentSettings::GetEnableHistoryLog, 11},
        {&qor::AgentSettings::GetEnableIea, 12},
        {&qor::AgentSettings::GetExcludeMsecsFlag, 13},
        {&qor::AgentSettings::GetExcludeMsecs, 16},
        {&qor::AgentSettings::GetUpdateSympathyTime, 17},
        {&qor::AgentSettings::GetInputSympathyTime, 18},
        {&qor::AgentSettings::GetSizeMoveSympathyTime, 19},
        {&qor::AgentSettings::GetFocusSympathyTime, 20},
        {&qor::AgentSettings::GetTranThreshold, 21},
        {&qor::AgentSettings::GetMessageSize, 22},
        {&qor::AgentSettings::GetFramesUrlSelect, 23},
        {&qor::AgentSettings::GetResolveServerNames, 24},
        {&qor::AgentSettings::GetPingSize, 27},
        {&qor::AgentSettings::GetPingFreq, 28},
        {&qor::AgentSettings::GetEnableResponseTime, 29},
        {&qor::AgentSettings::GetDisableTn3270, 30},
        {&qor::AgentSettings::GetTn3270TraceIo, 31},
        {&qor::AgentSettings::GetTn3270Buffer, 32},
        {&qor::AgentSettings::GetTn3270Rule, 33},
        {&qor::AgentSettings::GetDisplayDebugSegmentation, 34},
        {&qor::AgentSettings::GetLogDebugSegmentation, 35},
        {&qor::AgentSettings::GetEnableIe5Support, 36},
        {&qor::AgentSettings::GetTn3270HostLanguage, 37},
        {&qor::AgentSettings::GetSapGuiIdSelection, 38},
        {&qor::AgentSettings::GetSapGuiIdDisable, 39},
        {&qor::AgentSettings::GetCitrixFlag, 125},
        {&qor::AgentSettings::GetCitrixMaxUserCount, 126},
        {&qor::AgentSettings::GetHistoryExcludeLogonId, 127},
    };
    for (const Case& k : cases)
        EXPECT_EQ((s.*k.get)(), 1000 + k.word) << k.word;
    EXPECT_EQ(s.Word(128), 0);
    EXPECT_EQ(s.Word(-1), 0);
    struct TraceAll {
        int32_t io, buffer, rule;
        bool all;
    } all[] = {
        {1, 1, 1, true}, {2, 5, 1, true}, {0, 1, 1, false}, {1, 0, 1, false}, {1, 1, 0, false}};
    for (const TraceAll& k : all) {
        s.Record().word[sw::TN3270_TRACE_IO] = k.io;
        s.Record().word[sw::TN3270_BUFFER] = k.buffer;
        s.Record().word[sw::TN3270_RULE] = k.rule;
        EXPECT_EQ(s.IsTn3270TraceAll(), k.all);
    }
}

} // namespace

#if defined(_WIN32)
#include <windows.h>

namespace {

TEST(SettingsTerminalOption, FoundOnTheSearchPath) {
    char saved[32767];
    const DWORD n = GetEnvironmentVariableA("PATH", saved, sizeof saved);
    const fs::path dir = fs::path(::testing::TempDir()) / "qorset_path";
    fs::create_directories(dir);
    fs::remove(dir / "DOV3270.EXE");
    const std::string path = dir.string() + ";" + (n ? std::string(saved) : std::string());
    SetEnvironmentVariableA("PATH", path.c_str());
    EXPECT_FALSE(qor::Tn3270ProgramOnPath());
    { std::ofstream(dir / "DOV3270.EXE", std::ios::binary) << "MZ"; }
    EXPECT_TRUE(qor::Tn3270ProgramOnPath());
    SetEnvironmentVariableA("PATH", n ? saved : nullptr);
    fs::remove_all(dir);
}

} // namespace
#endif
