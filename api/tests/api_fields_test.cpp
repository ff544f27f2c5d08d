// The fields of one timing-interface notification: cuts, null texts, fixed texts.
#include "api_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace qor;

namespace {

struct FieldCase {
    const char* name;
    const char* transaction; // null stays null
    size_t transactionLen;   // when transaction is "", a text of this many characters
    const char* module;
    size_t moduleLen;
    std::string wantTransaction;
    std::string wantModule;
};

std::string Text(size_t n, char first) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += char(first + i % 26);
    return s;
}

class FieldsTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldsTest, WritesCutTextsFixedTextsAndIds) {
    const FieldCase& c = GetParam();
    std::string trans = c.transaction && !*c.transaction
                            ? Text(c.transactionLen, 'a')
                            : std::string(c.transaction ? c.transaction : "");
    std::string module =
        c.module && !*c.module ? Text(c.moduleLen, 'A') : std::string(c.module ? c.module : "");
    NotificationBlock b;
    std::memset(&b, 0x5A, sizeof b);
    // Whatever the hook library left in Title and Trans before.
    std::memset(b.Title, 'T', sizeof b.Title - 1);
    b.Title[sizeof b.Title - 1] = 0;
    const char* tp = c.transaction ? trans.c_str() : nullptr;
    const char* mp = c.module ? module.c_str() : nullptr;

    api::FillApiNotification(b, 4242, 17, tp, mp);

    EXPECT_EQ(std::string(b.ApiTransaction), c.wantTransaction);
    EXPECT_EQ(std::string(b.Exe), c.wantModule);
    EXPECT_STREQ(b.Title, "N/A");
    EXPECT_STREQ(b.Trans, "N/A");
    EXPECT_EQ(b.Pid, 4242u);
    EXPECT_EQ(b.Tid, 17u);
    // Fields the call does not own stay as they were.
    EXPECT_EQ(static_cast<unsigned char>(b.StatusText[0]), 0x5Au);
    EXPECT_EQ(static_cast<unsigned char>(b.Url[0]), 0x5Au);
    EXPECT_EQ(b.EntryIndex, int32_t(0x5A5A5A5A));
}

const std::string k259 = Text(259, 'a');
const std::string k33 = Text(33, 'A');

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldsTest,
    ::testing::Values(FieldCase{"Short", "LOGON", 0, "EMU.EXE", 0, "LOGON", "EMU.EXE"},
                      FieldCase{"Empty", "", 0, "", 0, "", ""},
                      FieldCase{"NullTexts", nullptr, 0, nullptr, 0, "", ""},
                      FieldCase{"NullTransaction", nullptr, 0, "EMU.EXE", 0, "", "EMU.EXE"},
                      FieldCase{"Exact259And33", "", 259, "", 33, k259, k33},
                      FieldCase{"Cut260And34", "", 260, "", 34, k259, k33},
                      FieldCase{"Cut300And40", "", 300, "", 40, k259, k33},
                      FieldCase{"Length258And32", "", 258, "", 32, Text(258, 'a'), Text(32, 'A')}),
    [](const ::testing::TestParamInfo<FieldCase>& i) { return std::string(i.param.name); });

} // namespace
