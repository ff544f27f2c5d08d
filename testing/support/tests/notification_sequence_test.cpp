// What the sequence check reports: nothing for equal sequences; otherwise the index where
// they part and every code by name and index on both sides.
#include "notification_sequence.h"

#include "shared_memory.h"

#include <gtest/gtest.h>

namespace {

using namespace qor;
using Codes = std::vector<uint32_t>;

TEST(NotificationSequence, EqualSequencesMatch) {
    EXPECT_TRUE(qtest::SequenceMatches({}, {}));
    EXPECT_TRUE(qtest::SequenceMatches({QOR_CUSTOM_ACTIVATE, QOR_CUSTOM_COMPLETE},
                                       {QOR_CUSTOM_ACTIVATE, QOR_CUSTOM_COMPLETE}));
}

TEST(NotificationSequence, DifferencesNameTheCodesAndTheIndex) {
    struct Case {
        Codes expected, received;
        std::vector<std::string> parts; // each must appear in the message
    };
    const Case cases[] = {
        {{QOR_CUSTOM_ACTIVATE, QOR_CUSTOM_UPDATE},
         {QOR_CUSTOM_ACTIVATE, QOR_CUSTOM_COMPLETE},
         {"differs at index 1", ">   1  QOR_CUSTOM_UPDATE (9)", "QOR_CUSTOM_COMPLETE (10)",
          "    0  QOR_CUSTOM_ACTIVATE (8)"}},
        {{QOR_RESPONSE}, {}, {"differs at index 0", "expected 1, received 0", "QOR_RESPONSE (1)"}},
        {{}, {QOR_TITLE_UPDATE}, {"differs at index 0", "-", "QOR_TITLE_UPDATE (35)"}},
        {{QOR_FTP_START}, {QOR_FTP_START, 77}, {"differs at index 1", " 77\n"}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const auto r = qtest::SequenceMatches(cases[i].expected, cases[i].received);
        ASSERT_FALSE(r) << "row " << i;
        const std::string message = r.message();
        for (const std::string& part : cases[i].parts)
            EXPECT_NE(message.find(part), std::string::npos)
                << "row " << i << " lacks \"" << part << "\" in:\n"
                << message;
    }
}

} // namespace
