#include "notification_copy.h"
#include "notification_dispatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qor;

TEST(WriterCodes, OnlyWhatTheWritersSend) {
    const uint32_t allowed[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                14, 15, 16, 17, 18, 19, 30, 31, 32, 33, 34, 35};
    for (uint32_t c = 0; c < 2000; ++c) {
        bool want = false;
        for (uint32_t a : allowed)
            want = want || a == c;
        EXPECT_EQ(IsWriterCode(c), want) << c;
    }
    EXPECT_FALSE(IsWriterCode(0xFFFFFFFFu));
}

TEST(EntryIndex, OutsideTheRecordsIsNoApplication) {
    struct Case {
        int32_t index;
        uint32_t count;
        int32_t want;
    };
    const Case cases[] = {{0, 1, 0},           {0, 0, -1},
                          {5, 6, 5},           {6, 6, -1},
                          {39, 40, 39},        {39, 99, 39},
                          {40, 99, -1},        {-1, 40, -1},
                          {INT32_MIN, 40, -1}, {INT32_MAX, 0xFFFFFFFFu, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ValidEntryIndex(c.index, c.count), c.want) << c.index << "/" << c.count;
}

TEST(CopyNotification, UnterminatedTextsAreCutAtTheirField) {
    auto view = std::make_unique<SharedMemory>();
    std::memset(view.get(), 'A', sizeof *view);
    view->NotificationCode = QOR_STATUS_TEXT;
    view->ApplicationCount = 3;
    view->Notification.EntryIndex = 2;
    view->Notification.Pid = 4321;
    NotificationCopy n;
    CopyNotification(*view, n);
    EXPECT_EQ(n.code, static_cast<uint32_t>(QOR_STATUS_TEXT));
    EXPECT_EQ(n.entry, 2);
    EXPECT_EQ(n.block.Pid, 4321u);
    struct Field {
        const char* name;
        const char* text;
        size_t size;
    };
    const Field fields[] = {
        {"StatusText", n.block.StatusText, sizeof n.block.StatusText},
        {"CopyText", n.block.CopyText, sizeof n.block.CopyText},
        {"Title", n.block.Title, sizeof n.block.Title},
        {"Url", n.block.Url, sizeof n.block.Url},
        {"Trans", n.block.Trans, sizeof n.block.Trans},
        {"Exe", n.block.Exe, sizeof n.block.Exe},
        {"ApiTransaction", n.block.ApiTransaction, sizeof n.block.ApiTransaction}};
    for (const Field& f : fields)
        EXPECT_EQ(strnlen(f.text, f.size), f.size - 1) << f.name;

    // Short texts stay whole; a bad index becomes "no application".
    std::strcpy(view->Notification.Title, "N/A");
    view->Notification.EntryIndex = 3;
    CopyNotification(*view, n);
    EXPECT_STREQ(n.block.Title, "N/A");
    EXPECT_EQ(n.entry, -1);
    // The copy stays as it was when the block changes afterwards.
    std::strcpy(view->Notification.Title, "next");
    EXPECT_STREQ(n.block.Title, "N/A");
}

struct Recorder : NotificationHandlers {
    std::vector<std::string> calls;
    void Add(const char* name, int arg, const char* label, const NotificationCopy& n) {
        calls.push_back(std::string(name) + "(" + std::to_string(arg) + "," + (label ? label : "") +
                        ")#" + std::to_string(n.sequence));
    }
    void OnStatusUpdate(int f, const NotificationCopy& n) override {
        Add("OnStatusUpdate", f, nullptr, n);
    }
    void OnFtpStart(const NotificationCopy& n) override { Add("OnFtpStart", -1, nullptr, n); }
    void OnFtpDone(const NotificationCopy& n) override { Add("OnFtpDone", -1, nullptr, n); }
    void OnFtpCancel(const NotificationCopy& n) override { Add("OnFtpCancel", -1, nullptr, n); }
    void OnKeyStop(const NotificationCopy& n) override { Add("OnKeyStop", -1, nullptr, n); }
    void OnScrolling(const NotificationCopy& n) override { Add("OnScrolling", -1, nullptr, n); }
    void OnKeyInterrupt(int f, const NotificationCopy& n) override {
        Add("OnKeyInterrupt", f, nullptr, n);
    }
    void OnCustomActivate(const NotificationCopy& n) override {
        Add("OnCustomActivate", -1, nullptr, n);
    }
    void OnCustomUpdate(const NotificationCopy& n) override {
        Add("OnCustomUpdate", -1, nullptr, n);
    }
    void OnCustomComplete(int f, const char* l, const NotificationCopy& n) override {
        Add("OnCustomComplete", f, l, n);
    }
    void OnCustomCompleteAll(const NotificationCopy& n) override {
        Add("OnCustomCompleteAll", -1, nullptr, n);
    }
    void OnCustomScrolling(const NotificationCopy& n) override {
        Add("OnCustomScrolling", -1, nullptr, n);
    }
    void OnPellamActivate(const NotificationCopy& n) override {
        Add("OnPellamActivate", -1, nullptr, n);
    }
    void OnPellamComplete(int k, const NotificationCopy& n) override {
        Add("OnPellamComplete", k, nullptr, n);
    }
    void OnConnectNode(const NotificationCopy& n) override { Add("OnConnectNode", -1, nullptr, n); }
    void UpdateElapsedTime(const NotificationCopy& n) override {
        Add("UpdateElapsedTime", -1, nullptr, n);
    }
    std::string OnApplStatusText(const NotificationCopy& n) override {
        Add("OnApplStatusText", -1, nullptr, n);
        return std::string(300, 'x');
    }
    void OnHttpUrl(const NotificationCopy& n) override { Add("OnHttpUrl", -1, nullptr, n); }
    void OnWindowUrl(const NotificationCopy& n) override { Add("OnWindowUrl", -1, nullptr, n); }
    void UpdateWindowTitle(const NotificationCopy& n) override {
        Add("UpdateWindowTitle", -1, nullptr, n);
    }
};

TEST(Dispatch, EveryPrivateMessageRunsItsHandler) {
    struct Case {
        uint32_t message;
        const char* call; // "" for the messages that are not a handler's
    };
    const Case cases[] = {
        {1124, ""},
        {1125, "OnStatusUpdate(0,)"},
        {1126, "OnFtpStart(-1,)"},
        {1127, "OnFtpDone(-1,)"},
        {1128, "OnFtpCancel(-1,)"},
        {1129, "OnKeyStop(-1,)"},
        {1130, "OnScrolling(-1,)"},
        {1131, "OnKeyInterrupt(0,)"},
        {1132, "OnCustomActivate(-1,)"},
        {1133, "OnCustomUpdate(-1,)"},
        {1134, "OnCustomComplete(0,WM_QOR_CUSTOM_COMPLETE)"},
        {1135, "OnCustomCompleteAll(-1,)"},
        {1136, "OnCustomScrolling(-1,)"},
        {1137, "OnCustomComplete(1,WM_QOR_CUSTOM_COMPLETE_1)"},
        {1138, "OnKeyInterrupt(1,)"},
        {1139, "OnPellamActivate(-1,)"},
        {1140, "OnPellamComplete(2,)"},
        {1141, "OnPellamComplete(1,)"},
        {1142, "OnPellamComplete(3,)"},
        {1143, "OnStatusUpdate(1,)"},
        {1144, ""},
        {1145, ""},
        {1146, ""},
        {1147, ""},
        {1148, ""},
        {1149, ""},
        {1150, ""},
        {1151, ""},
        {1152, ""},
        {1153, ""},
        {1154, "OnConnectNode(-1,)"},
        {1155, "UpdateElapsedTime(-1,)"},
        {1156, "OnApplStatusText(-1,)"},
        {1157, "OnHttpUrl(-1,)"},
        {1158, "OnWindowUrl(-1,)"},
        {1159, "UpdateWindowTitle(-1,)"},
        {1160, ""},
        {0, ""},
    };
    for (const Case& c : cases) {
        Recorder r;
        NotificationCopy n;
        n.sequence = c.message;
        const DispatchEntry& e = DispatchEntryFor(c.message);
        std::string pane = "untouched";
        bool ran = RunNotificationHandler(e, n, r, &pane);
        bool want = *c.call != '\0';
        EXPECT_EQ(ran, want) << c.message;
        EXPECT_EQ(NeedsCopy(e.action), want) << c.message;
        if (want) {
            ASSERT_EQ(r.calls.size(), 1u) << c.message;
            EXPECT_EQ(r.calls[0], std::string(c.call) + "#" + std::to_string(c.message));
        } else {
            EXPECT_TRUE(r.calls.empty()) << c.message;
        }
        EXPECT_EQ(pane, c.message == 1156 ? std::string(259, 'x') : "untouched") << c.message;
        // A writer's code c travels as 1124 + c and lands on a handler.
        if (c.message >= 1124 && c.message <= 1159 && IsWriterCode(c.message - 1124)) {
            EXPECT_TRUE(want) << c.message;
        }
    }
    struct ModeCase {
        uint32_t message;
        NotifyAction action;
        int arg;
    };
    const ModeCase modes[] = {
        {1144, NotifyAction::Mode, 0},        {1145, NotifyAction::Mode, 1},
        {1146, NotifyAction::Mode, 2},        {1147, NotifyAction::Mode, 3},
        {1148, NotifyAction::State, 0},       {1149, NotifyAction::State, 1},
        {1151, NotifyAction::NewSettings, 0}, {1152, NotifyAction::NewBehaviour, 0},
        {1150, NotifyAction::None, 0},        {1153, NotifyAction::None, 0}};
    for (const ModeCase& m : modes) {
        EXPECT_EQ(DispatchEntryFor(m.message).action, m.action) << m.message;
        EXPECT_EQ(DispatchEntryFor(m.message).arg, m.arg) << m.message;
    }
}

} // namespace
