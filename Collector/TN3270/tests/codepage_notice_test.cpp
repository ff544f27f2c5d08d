// The unsupported-page notice under Wine: the box appears with its caption and text, the
// load waits until it is dismissed, and the 037 table is in force afterwards.
#include "codepage_notice.h"
#include "codepages.h"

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

// Waits for the box (bounded, so that a missing box fails instead of hanging), reads its
// message and presses OK.
void DismissBox(Seen* seen) {
    for (int i = 0; i < 3000 && !seen->found; ++i) {
        HWND box = FindWindowA("#32770", kCodePageNoticeCaption);
        if (box) {
            char buf[256] = {};
            GetDlgItemTextA(box, 0xFFFF, buf, sizeof buf);
            seen->text = buf;
            seen->found = true;
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return;
        }
        Sleep(10);
    }
}

TEST(CodePageNotice, InvalidPageShowsTheBoxAndFallsBack) {
    Seen seen;
    std::thread dismiss(DismissBox, &seen);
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

} // namespace
