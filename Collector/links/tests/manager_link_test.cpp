// The manager link against the manager stand-in on the own host's address: what arrives,
// how each kind of answer is taken, a manager that is not there, and sends from several
// threads at once.
#include <gtest/gtest.h>

#include "manager_link.h"
#include "manager_records.h"
#include "manager_standin.h"

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using manager_test::Answer;
using manager_test::ManagerStandIn;

struct RecordingHost : qor::ManagerLink::Host {
    int32_t port = 0;
    std::mutex lock;
    std::vector<std::string> taken;
    int32_t Port() override { return port; }
    void TakeSettings(const std::string& upper) override {
        std::lock_guard<std::mutex> g(lock);
        taken.push_back(upper);
    }
};

const char kStatus[] = "QOR_STATUS^5001^V2.0.3^81^-hidden^NULL^NULL^NULL^ON^-nosilent\n";

struct AnswerCase {
    Answer answer;
    std::string text;
    bool taken;
    std::string takenText;
};

TEST(ManagerLink, StatusAnswersOfEveryKind) {
    const std::string padding(1500, '.');
    const AnswerCase cases[] = {
        {Answer::Text, "#OK\n", false, ""},
        {Answer::Text, "yes^max_display_lines=30^", true, "YES^MAX_DISPLAY_LINES=30^"},
        {Answer::Text, "#OK^Yes^LOG_FILE_DAYS=9^\n", true, "#OK^YES^LOG_FILE_DAYS=9^\n"},
        {Answer::None, "", false, ""},
        // Only the first 1,024 bytes are read.
        {Answer::Text, "YES^MAX_DISPLAY_LINES=35^" + padding + "LOG_FILE_DAYS=77^", true,
         ("YES^MAX_DISPLAY_LINES=35^" + padding).substr(0, qor::kManagerReplyLimit)},
        // After the wait the answer no longer counts.
        {Answer::Late, "YES^MAX_DISPLAY_LINES=36^", false, ""},
        {Answer::CloseAtOnce, "", false, ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const AnswerCase& c = cases[i];
        ManagerStandIn manager;
        ASSERT_TRUE(manager.listening());
        manager.Queue(c.answer, c.text);
        RecordingHost host;
        host.port = manager.port();
        qor::ManagerLink link(host);
        bool fresh = true;
        EXPECT_EQ(link.Send(kStatus, true, &fresh), qor::kSendDelivered) << "row " << i;
        EXPECT_EQ(fresh, c.taken) << "row " << i;
        ASSERT_TRUE(manager.WaitForRecords(1, 10000)) << "row " << i;
        EXPECT_EQ(manager.Texts(), std::vector<std::string>{kStatus}) << "row " << i;
        if (c.taken) {
            ASSERT_EQ(host.taken.size(), 1u) << "row " << i;
            EXPECT_EQ(host.taken[0], c.takenText) << "row " << i;
        } else {
            EXPECT_TRUE(host.taken.empty()) << "row " << i;
        }
    }
}

TEST(ManagerLink, ASilentManagerHoldsTheStatusForTheWholeWait) {
    ManagerStandIn manager;
    ASSERT_TRUE(manager.listening());
    manager.SetDefault(Answer::None);
    RecordingHost host;
    host.port = manager.port();
    qor::ManagerLink link(host);
    const DWORD start = GetTickCount();
    EXPECT_EQ(link.Send(kStatus, true), qor::kSendDelivered);
    // The answer's wait cannot end early (Wine's timer may round a little).
    EXPECT_GE(GetTickCount() - start, qor::kManagerReplyWaitMs - 100);
}

TEST(ManagerLink, RecordsWithoutWaitArriveWholeAndTakeNoAnswer) {
    ManagerStandIn manager;
    ASSERT_TRUE(manager.listening());
    manager.Queue(Answer::Text, "YES^MAX_DISPLAY_LINES=30^");
    RecordingHost host;
    host.port = manager.port();
    qor::ManagerLink link(host);
    const std::string settings = "QOR_SETTINGS^MAX_DISPLAY_LINES=25^LOG_STATUS_MSG=FALSE\n";
    EXPECT_EQ(link.Send(qor::FormatErrorRecord(7, ""), false), qor::kSendDelivered);
    EXPECT_EQ(link.Send(settings, false), qor::kSendDelivered);
    ASSERT_TRUE(manager.WaitForRecords(2, 10000));
    EXPECT_EQ(manager.Texts(), (std::vector<std::string>{"#ERROR,7,", settings}));
    EXPECT_TRUE(host.taken.empty());
}

TEST(ManagerLink, NoManagerListeningIsAConnectFailure) {
    RecordingHost host;
    host.port = manager_test::UnusedPort();
    ASSERT_NE(host.port, 0);
    qor::ManagerLink link(host);
    bool fresh = true;
    EXPECT_EQ(link.Send(kStatus, true, &fresh), qor::kSendNoConnect);
    EXPECT_FALSE(fresh);
    EXPECT_EQ(link.Send("#ERROR,4,", false), qor::kSendNoConnect);
}

TEST(ManagerLink, SendsFromSeveralThreadsAtOnceEachArriveWhole) {
    ManagerStandIn manager;
    ASSERT_TRUE(manager.listening());
    RecordingHost host;
    host.port = manager.port();
    qor::ManagerLink link(host);
    constexpr int kThreads = 6, kEach = 5;
    std::vector<std::thread> threads;
    std::set<std::string> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kEach; ++k)
            expected.insert(qor::FormatErrorRecord(t, std::to_string(k).c_str()));
        threads.emplace_back([&link, t] {
            for (int k = 0; k < kEach; ++k)
                EXPECT_EQ(link.Send(qor::FormatErrorRecord(t, std::to_string(k).c_str()), false),
                          qor::kSendDelivered);
        });
    }
    for (std::thread& t : threads)
        t.join();
    ASSERT_TRUE(manager.WaitForRecords(kThreads * kEach, 20000));
    const std::vector<std::string> texts = manager.Texts();
    EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()), expected);
    EXPECT_EQ(texts.size(), expected.size());
}

} // namespace
