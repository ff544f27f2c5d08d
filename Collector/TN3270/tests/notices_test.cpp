// The terminal option's message boxes under Wine: each appears with its caption and text,
// the caller waits until it is dismissed, and the work goes on afterwards.
#include "codepages.h"
#include "notices.h"
#include "rules.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace qor::tn;

namespace {

struct Seen {
    std::atomic<bool> found{false};
    std::string text;
};

// Waits for a box with the caption (bounded, so that a missing box fails instead of
// hanging), reads its message and presses OK. The box is shown only once its texts are set.
void DismissBox(const char* caption, Seen* seen) {
    for (int i = 0; i < 3000 && !seen->found; ++i) {
        HWND box = FindWindowA("#32770", caption);
        if (box && IsWindowVisible(box)) {
            char buf[512] = {};
            GetDlgItemTextA(box, 0xFFFF, buf, sizeof buf);
            seen->text = buf;
            seen->found = true;
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return;
        }
        Sleep(10);
    }
}

TEST(Notices, InvalidCodePageShowsTheBoxAndFallsBack) {
    Seen seen;
    std::thread dismiss(DismissBox, kCodePageNoticeCaption, &seen);
    std::vector<std::string> log;
    CodePage page;
    LoadCodePage("999", page,
                 {[&](const std::string& s) { log.push_back(s); }, ShowInvalidCodePageNotice});
    dismiss.join();
    EXPECT_TRUE(seen.found);
    EXPECT_EQ(seen.text, "Invalid Code Page.  Using English U.S (037)");
    EXPECT_STREQ(page.name, "037");
    EXPECT_EQ(page[0xC1], 'A');
    EXPECT_EQ(log, (std::vector<std::string>{"Invalid Code Page specification: 999\n",
                                             "Code Page 037 loaded\n"}));
}

class BoxOutput : public CompileOutput {
public:
    std::string log;
    void Log(const std::string& t) override { log += t; }
    void Listing(const std::string& t) override { log += t; }
    void Error(const std::string& path, const CompileError& e) override {
        ShowRuleErrorBox(path, e);
        log += FormatErrorLines(path, e);
    }
    void Fatal(const std::string& m) override { log += m; }
};

TEST(Notices, RuleErrorBoxNamesFileLineTextAndMessage) {
    Seen seen;
    std::thread dismiss(DismissBox, kRuleErrorCaption, &seen);
    BoxOutput out;
    CompileResult r = CompileRuleText(
        "C:\\tn\\tn3270.rul", "APPLID: RETURN(\"A\");\n   TRANID: &SYSBAD = 1 RETURN(\"B\");", out);
    dismiss.join();
    EXPECT_EQ(r.status, CompileStatus::Failed);
    EXPECT_TRUE(seen.found);
    EXPECT_EQ(seen.text, "Rulebase: C:\\tn\\tn3270.rul\nLine(2)\nTRANID: &SYSBAD = 1 "
                         "RETURN(\"B\");\nInvalid variable \"&SYSBAD\"");
    // The log lines follow once the box is gone.
    EXPECT_NE(out.log.find(" C:\\tn\\tn3270.rul (2) : TRANID: &SYSBAD = 1 RETURN(\"B\");\n"
                           "*** Error *** Invalid variable \"&SYSBAD\"\n"),
              std::string::npos)
        << out.log;
}

} // namespace
