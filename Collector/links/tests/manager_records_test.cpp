// The manager client's records: the status record's fields, the error record and how an
// answer is read.
#include <gtest/gtest.h>

#include "manager_records.h"

#include <string>

namespace {

struct StatusCase {
    qor::StatusFields f;
    const char* record;
};

TEST(StatusRecord, FieldsFromModeStateAndDate) {
    const StatusCase cases[] = {
        {{5001, 0, "", true, 1}, "QOR_STATUS^5001^V2.0.3^81^-hidden^NULL^NULL^NULL^ON^-nosilent\n"},
        {{5001, 1, "", false, 0}, "QOR_STATUS^5001^V2.0.3^81^-normal^NULL^NULL^NULL^OFF^-silent\n"},
        {{6000, 2, "12/19/2026 10:05", true, 1},
         "QOR_STATUS^6000^V2.0.3^81^-admin^12/19/2026 10:05^NULL^NULL^ON^-nosilent\n"},
        {{-1, 3, "", true, 7}, "QOR_STATUS^-1^V2.0.3^81^-debug^NULL^NULL^NULL^ON^-nosilent\n"},
        // Unknown modes count as hidden; any nonzero state is not silent.
        {{70000, 4, "", true, -1},
         "QOR_STATUS^70000^V2.0.3^81^-hidden^NULL^NULL^NULL^ON^-nosilent\n"},
        {{5001, -1, "01/02/2027 03:04", false, 0},
         "QOR_STATUS^5001^V2.0.3^81^-hidden^01/02/2027 03:04^NULL^NULL^OFF^-silent\n"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(qor::BuildStatusRecord(cases[i].f), cases[i].record) << "row " << i;
}

TEST(ErrorRecord, CodeCommaTextWithoutLineEnd) {
    EXPECT_EQ(qor::FormatErrorRecord(7, ""), "#ERROR,7,");
    EXPECT_EQ(qor::FormatErrorRecord(4, nullptr), "#ERROR,4,");
    EXPECT_EQ(qor::FormatErrorRecord(12, "pipe"), "#ERROR,12,pipe");
}

TEST(ManagerPort, OverrideFirstThenTheWordLow16Bits) {
    struct Case {
        int32_t over, word, port;
    } cases[] = {{0, 9200, 9200}, {9300, 9200, 9300}, {0, 0x12345, 0x2345}, {0x10050, 9200, 0x50}};
    for (const Case& c : cases)
        EXPECT_EQ(qor::ManagerPort(c.over, c.word), c.port) << c.over << " " << c.word;
}

TEST(Answer, UpperCasedAndCutAtTheLimit) {
    EXPECT_TRUE(qor::AnswerCarriesSettings(qor::UpperAnswer("yes^max_display_lines=30^", 25)));
    EXPECT_EQ(qor::UpperAnswer("yes^max_display_lines=30^", 25), "YES^MAX_DISPLAY_LINES=30^");
    EXPECT_TRUE(qor::AnswerCarriesSettings("#OK^YES^A=1^"));
    EXPECT_FALSE(qor::AnswerCarriesSettings("#OK\n"));
    EXPECT_FALSE(qor::AnswerCarriesSettings("YES"));
    // Only the first 1,024 bytes are examined.
    std::string late(qor::kManagerReplyLimit - 3, ' ');
    late += "YES^";
    EXPECT_FALSE(qor::AnswerCarriesSettings(qor::UpperAnswer(late.data(), late.size())));
    std::string early(qor::kManagerReplyLimit - 4, ' ');
    early += "yes^";
    EXPECT_TRUE(qor::AnswerCarriesSettings(qor::UpperAnswer(early.data(), early.size())));
}

} // namespace
