// The sign-on's loop against a recorded peer: retries in steps, the stop, the settings
// rounds and the one-at-a-time state. The peer's pause is counted, not slept.
#include <gtest/gtest.h>

#include "sign_on.h"

#include <deque>
#include <string>
#include <vector>

namespace {

struct RecordingPeer : qor::SignOn::Peer {
    qor::SignOn* signOn = nullptr;
    // Results of the coming status sends (0 once empty) and whether each brought settings.
    std::deque<std::pair<int, bool>> results;
    std::vector<std::string> sent; // "status N" / "settings"
    int pauses = 0;
    int stopFlagAtPause = -1; // the pause after which the stop flag is set
    int askStopAtPause = -1;  // ... after which the shut-down asks the sign-on to stop
    int askStopAtStatus = -1; // ... during which status send
    bool stopFlag = false;
    int statuses = 0;

    std::string StatusRecord() override { return "status " + std::to_string(statuses + 1); }
    int SendStatus(const std::string& record, bool* newSettings) override {
        sent.push_back(record);
        ++statuses;
        if (statuses == askStopAtStatus)
            signOn->AskStop();
        std::pair<int, bool> r{0, false};
        if (!results.empty()) {
            r = results.front();
            results.pop_front();
        }
        *newSettings = r.second;
        return r.first;
    }
    void SendSettings() override { sent.push_back("settings"); }
    bool StopFlag() override { return stopFlag; }
    void Pause(uint32_t ms) override {
        EXPECT_EQ(ms, qor::kSignOnStepMs);
        ++pauses;
        if (pauses == stopFlagAtPause)
            stopFlag = true;
        if (pauses == askStopAtPause)
            signOn->AskStop();
    }
};

struct SignOnRun {
    qor::SignOn signOn;
    RecordingPeer peer;
    SignOnRun() { peer.signOn = &signOn; }
    void Go() {
        ASSERT_TRUE(signOn.TryBegin());
        EXPECT_EQ(signOn.State(), qor::kSignOnRunning);
        signOn.Run(peer);
        EXPECT_EQ(signOn.State(), qor::kSignOnEnded);
    }
};

TEST(SignOn, DeliveredAtOnceThenTheSettings) {
    SignOnRun r;
    r.Go();
    EXPECT_EQ(r.peer.sent, (std::vector<std::string>{"status 1", "settings"}));
    EXPECT_EQ(r.peer.pauses, 0);
}

TEST(SignOn, RetriesEveryThirtySecondsInOneSecondSteps) {
    SignOnRun r;
    r.peer.results = {{-2, false}, {-1, false}, {-3, false}};
    r.Go();
    EXPECT_EQ(r.peer.sent, (std::vector<std::string>{"status 1", "status 2", "status 3", "status 4",
                                                     "settings"}));
    EXPECT_EQ(r.peer.pauses, 3 * 30);
}

TEST(SignOn, TheStopEndsTheWaitAfterThatStepAndSendsNoSettings) {
    struct Case {
        int flagAt, askAt;
    } cases[] = {{1, -1}, {17, -1}, {30, -1}, {45, -1}, {-1, 1}, {-1, 29}};
    for (const Case& c : cases) {
        SignOnRun r;
        r.peer.results = {{-2, false}, {-2, false}, {-2, false}};
        r.peer.stopFlagAtPause = c.flagAt;
        r.peer.askStopAtPause = c.askAt;
        r.Go();
        const int at = c.flagAt > 0 ? c.flagAt : c.askAt;
        // No step after the one in which the stop came.
        EXPECT_EQ(r.peer.pauses, at) << at;
        EXPECT_EQ(r.peer.sent.size(), static_cast<size_t>(1 + (at - 1) / 30)) << at;
        for (const std::string& s : r.peer.sent)
            EXPECT_NE(s, "settings") << at;
    }
}

TEST(SignOn, AStopAskedDuringTheStatusSendsNoSettings) {
    SignOnRun r;
    r.peer.askStopAtStatus = 1;
    r.peer.results = {{0, true}};
    r.Go();
    EXPECT_EQ(r.peer.sent, (std::vector<std::string>{"status 1"}));
}

TEST(SignOn, NewSettingsSignOnAgainAtMostThreeRounds) {
    struct Case {
        int settingsAnswers;
        std::vector<std::string> sent;
    } cases[] = {
        {1, {"status 1", "settings", "status 2", "settings"}},
        {2, {"status 1", "settings", "status 2", "settings", "status 3", "settings"}},
        {100, {"status 1", "settings", "status 2", "settings", "status 3", "settings"}},
    };
    for (const Case& c : cases) {
        SignOnRun r;
        for (int i = 0; i < c.settingsAnswers; ++i)
            r.peer.results.push_back({0, true});
        r.Go();
        EXPECT_EQ(r.peer.sent, c.sent) << c.settingsAnswers;
    }
}

TEST(SignOn, OneAtATimeAndTheStopHandOver) {
    qor::SignOn s;
    EXPECT_FALSE(s.AskStop()) << "nothing runs";
    EXPECT_TRUE(s.TryBegin());
    EXPECT_FALSE(s.TryBegin()) << "a second sign-on while one runs";
    EXPECT_TRUE(s.AskStop());
    EXPECT_EQ(s.State(), qor::kSignOnStopAsked);
    EXPECT_FALSE(s.TryBegin()) << "nor while it is being stopped";
    EXPECT_FALSE(s.AskStop());
    s.Abandon();
    EXPECT_EQ(s.State(), qor::kSignOnEnded);
    EXPECT_TRUE(s.TryBegin());
}

} // namespace
