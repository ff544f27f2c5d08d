// The event table: each row is one browser event with its arguments, the navigating flag
// before it and the ready state the browser would report, and what must come of it.
#include <gtest/gtest.h>

#include "event_rule.h"

#include <string>
#include <vector>

namespace {

using namespace zbho;

constexpr uint16_t kI4 = 3, kI2 = 2, kBstr = 8;
constexpr int kNoState = -1; // the browser must not be asked

struct Row {
    const char* what;
    int32_t dispid;
    bool has_params;
    uint32_t arg_count;
    EventArg args[2];
    bool navigating_before;
    int32_t ready_state; // reported when asked; kNoState: must not be asked
    std::vector<Msg> messages;
    bool sent;       // the first message is sent, not posted
    bool disconnect; // before the message
    bool navigating_after;
};

const Row kRows[] = {
    {"quit", 253, true, 0, {}, false, kNoState, {Msg::OnQuit}, true, true, false},
    {"quit while navigating", 253, true, 0, {}, true, kNoState, {Msg::OnQuit}, true, true, true},
    {"before navigate", 100, true, 0, {}, false, kNoState, {Msg::BeforeNavigate}, false, false, true},
    {"before navigate 2", 250, true, 7, {{kBstr, 0}, {kBstr, 0}}, false, kNoState,
     {Msg::BeforeNavigate}, false, false, true},
    {"navigate complete", 101, true, 0, {}, true, kNoState, {}, false, false, true},
    {"navigate complete 2", 252, true, 2, {}, true, kNoState, {}, false, false, true},
    {"document complete", 259, true, 2, {}, true, kNoState, {Msg::DocumentComplete}, false, false,
     false},
    {"download complete", 104, true, 0, {}, true, kNoState, {Msg::DownloadComplete}, false, false,
     true},
    {"download begin", 106, true, 0, {}, false, kNoState, {Msg::BeginDownload}, false, false, false},
    {"title change", 113, true, 1, {{kBstr, 0}}, false, kNoState, {Msg::TitleUpdate}, false, false,
     false},
    {"progress 0 of 0, interactive", 108, true, 2, {{kI4, 0}, {kI4, 0}}, false, 3,
     {Msg::ProgressUpdate, Msg::ReadyStateInteractive}, false, false, false},
    {"progress 0 of 0, complete", 108, true, 2, {{kI4, 0}, {kI4, 0}}, false, 4,
     {Msg::ProgressUpdate, Msg::ReadyStateComplete}, false, false, false},
    {"progress 0 of 0, loading", 108, true, 2, {{kI4, 0}, {kI4, 0}}, false, 1,
     {Msg::ProgressUpdate}, false, false, false},
    {"progress 0 of 0, uninitialised", 108, true, 2, {{kI4, 0}, {kI4, 0}}, false, 0,
     {Msg::ProgressUpdate}, false, false, false},
    {"progress 0 of 0 while navigating", 108, true, 2, {{kI4, 0}, {kI4, 0}}, true, kNoState,
     {Msg::ProgressUpdate}, false, false, true},
    {"progress 5 of 0", 108, true, 2, {{kI4, 0}, {kI4, 5}}, false, kNoState,
     {Msg::ProgressUpdate}, false, false, false},
    {"progress 0 of 100", 108, true, 2, {{kI4, 100}, {kI4, 0}}, false, kNoState,
     {Msg::ProgressUpdate}, false, false, false},
    {"progress, maximum not VT_I4", 108, true, 2, {{kI2, 0}, {kI4, 0}}, false, kNoState,
     {Msg::ProgressUpdate}, false, false, false},
    {"progress, progress not VT_I4", 108, true, 2, {{kI4, 0}, {kI2, 0}}, false, kNoState,
     {Msg::ProgressUpdate}, false, false, false},
    {"progress with one argument", 108, true, 1, {{kI4, 0}, {kI4, 0}}, false, kNoState,
     {Msg::ProgressUpdate}, false, false, false},
    {"progress with three arguments", 108, true, 3, {{kI4, 0}, {kI4, 0}}, false, 4,
     {Msg::ProgressUpdate, Msg::ReadyStateComplete}, false, false, false},
    {"status text change", 102, true, 1, {{kBstr, 0}}, true, kNoState, {}, false, false, true},
    {"unknown event", 9999, true, 0, {}, false, kNoState, {}, false, false, false},
    {"no argument block", 250, false, 0, {}, false, kNoState, {}, false, false, false},
};

std::string Names(const std::vector<Msg>& ms) {
    std::string s;
    for (Msg m : ms)
        s += std::string(kMessageNames[int(m)]) + " ";
    return s;
}

TEST(EventRule, TableOfEvents) {
    int index = 0;
    for (const Row& r : kRows) {
        SCOPED_TRACE(std::to_string(index++) + ": " + r.what);
        Event e;
        e.dispid = r.dispid;
        e.has_params = r.has_params;
        e.arg_count = r.arg_count;
        e.args[0] = r.args[0];
        e.args[1] = r.args[1];
        EventState state;
        state.navigating = r.navigating_before;
        const EventAction a = DecideEvent(e, state);

        std::vector<Msg> got;
        if (a.has_message)
            got.push_back(a.message);
        if (a.ask_ready_state) {
            EXPECT_NE(r.ready_state, kNoState) << "the ready state was asked for";
            Msg m;
            if (ReadyStateMessage(r.ready_state, m))
                got.push_back(m);
        }
        EXPECT_EQ(Names(got), Names(r.messages));
        EXPECT_EQ(a.invalid, !r.has_params);
        EXPECT_EQ(a.send, r.sent);
        EXPECT_EQ(a.disconnect, r.disconnect);
        EXPECT_EQ(state.navigating, r.navigating_after);
    }
}

TEST(EventRule, DocumentCompleteFlagFollowsTheDocument) {
    EventState s;
    Event done;
    done.dispid = 259;
    DecideEvent(done, s);
    EXPECT_TRUE(s.document_complete);
    Event nav;
    nav.dispid = 252;
    DecideEvent(nav, s);
    EXPECT_FALSE(s.document_complete);
}

// A page load: BeforeNavigate, progress and downloads, DocumentComplete, then a progress of
// 0 of 0 asks for the ready state.
TEST(EventRule, PageLoadSequence) {
    struct Step {
        int32_t dispid;
        uint32_t args;
        std::vector<Msg> expected;
    } steps[] = {
        {250, 7, {Msg::BeforeNavigate}},
        {106, 0, {Msg::BeginDownload}},
        {108, 2, {Msg::ProgressUpdate}},
        {104, 0, {Msg::DownloadComplete}},
        {259, 2, {Msg::DocumentComplete}},
        {108, 2, {Msg::ProgressUpdate, Msg::ReadyStateComplete}},
    };
    EventState s;
    int index = 0;
    for (const Step& st : steps) {
        SCOPED_TRACE(index++);
        Event e;
        e.dispid = st.dispid;
        e.arg_count = st.args;
        e.args[0] = {kI4, 0};
        e.args[1] = {kI4, 0};
        const EventAction a = DecideEvent(e, s);
        std::vector<Msg> got;
        if (a.has_message)
            got.push_back(a.message);
        Msg m;
        if (a.ask_ready_state && ReadyStateMessage(kReadyComplete, m))
            got.push_back(m);
        EXPECT_EQ(Names(got), Names(st.expected));
    }
}

} // namespace
