// The tests' message loop: a filter takes messages before dispatch, a condition ends the
// pump as soon as a message makes it true, and a bound ends it when nothing does.
#include "message_pump.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr UINT kPing = WM_APP + 7;

int g_dispatched = 0;

LRESULT CALLBACK CountingProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kPing) {
        ++g_dispatched;
        return 0;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

struct Pump : ::testing::Test {
    HWND window = nullptr;
    void SetUp() override {
        WNDCLASSA c{};
        c.lpfnWndProc = CountingProc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "qtest_pump";
        RegisterClassA(&c);
        window = CreateWindowA("qtest_pump", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, c.hInstance,
                               nullptr);
        ASSERT_NE(window, nullptr);
        g_dispatched = 0;
    }
    void TearDown() override { DestroyWindow(window); }
};

TEST_F(Pump, TheFilterTakesWhatItClaimsAndTheRestIsDispatched) {
    PostMessageA(window, kPing, 1, 0);
    PostMessageA(window, kPing, 2, 0);
    PostMessageA(window, kPing, 3, 0);
    std::vector<WPARAM> taken;
    const size_t n = qtest::PumpQueued([&](MSG& m) {
        if (m.message != kPing || m.wParam != 2)
            return false;
        taken.push_back(m.wParam);
        return true;
    });
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(taken, std::vector<WPARAM>{2});
    EXPECT_EQ(g_dispatched, 2);
}

TEST_F(Pump, EndsWhenAMessageFromAnotherThreadArrives) {
    std::thread poster([w = window] { PostMessageA(w, kPing, 0, 0); });
    const bool done = qtest::PumpUntil([] { return g_dispatched == 1; }, 10000);
    poster.join();
    EXPECT_TRUE(done);
}

TEST_F(Pump, GivesUpAfterTheWholeBound) {
    const DWORD start = GetTickCount();
    EXPECT_FALSE(qtest::PumpUntil([] { return g_dispatched > 0; }, 300));
    EXPECT_GE(GetTickCount() - start, 300u);
    EXPECT_EQ(g_dispatched, 0);
}

} // namespace
