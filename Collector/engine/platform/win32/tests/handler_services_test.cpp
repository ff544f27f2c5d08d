#include <winsock2.h>
#include <windows.h>

#include "handler_services_win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qor;

namespace {

// The window title and URL control of a process, read from real windows of this process.
TEST(HandlerServices, WindowTitleAndUrlControlOfAProcess) {
    CWin32HandlerServices services(nullptr);
    const DWORD self = GetCurrentProcessId();
    EXPECT_EQ(services.WindowTitleOfProcess(self), "");
    // A popup without a frame edge and an invisible captioned window do not count.
    HWND popup = CreateWindowExA(0, "STATIC", "Popup Probe", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                 nullptr, nullptr, nullptr, nullptr);
    HWND hidden = CreateWindowExA(0, "STATIC", "Hidden Probe", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(popup && hidden);
    EXPECT_EQ(services.WindowTitleOfProcess(self), "");
    EXPECT_EQ(services.WindowUrlOfProcess(self, 1234), "N/A");
    HWND main = CreateWindowExA(0, "STATIC", "Orders - Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(main);
    HWND url = CreateWindowExA(0, "EDIT", "http://orders/main", WS_CHILD | WS_VISIBLE, 0, 0, 200,
                               20, main, reinterpret_cast<HMENU>(1234), nullptr, nullptr);
    ASSERT_TRUE(url);
    EXPECT_EQ(services.WindowTitleOfProcess(self), "Orders - Main");
    EXPECT_EQ(services.WindowTitleOfProcess(self + 4), "");
    const struct {
        int32_t control;
        const char* want;
    } cases[] = {{1234, "http://orders/main"}, {0, "N/A"}, {4321, "N/A"}};
    for (const auto& c : cases)
        EXPECT_EQ(services.WindowUrlOfProcess(self, c.control), c.want) << c.control;
    EXPECT_EQ(services.ServerName(0x0100A8C0u, 0), "192.168.0.1");
    EXPECT_EQ(services.PerformanceIndex(), 0.0f);
    DestroyWindow(main);
    DestroyWindow(hidden);
    DestroyWindow(popup);
}

// The SAP reader is asked only about a live window of the process it was found in.
TEST(HandlerServices, SapReaderIsAskedOnlyAboutAWindowOfItsProcess) {
    CWin32HandlerServices services(nullptr);
    std::vector<uint32_t> asked;
    services.SetSapReader(
        [](void* context, uint32_t window, std::string& code, std::string& id) {
            static_cast<std::vector<uint32_t>*>(context)->push_back(window);
            code = "05";
            id = "SE16";
            return true;
        },
        &asked);
    HWND bar = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 50, 17, nullptr, nullptr, nullptr,
                               nullptr);
    HWND gone = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 50, 17, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_TRUE(bar && gone);
    DestroyWindow(gone);
    const uint32_t self = GetCurrentProcessId();
    const uint32_t w = uint32_t(reinterpret_cast<uintptr_t>(bar));
    const uint32_t g = uint32_t(reinterpret_cast<uintptr_t>(gone));
    const struct {
        uint32_t window, owner;
        bool asked;
    } cases[] = {{w, self, true}, {w, self + 4, false}, {w, 0, false}, {g, self, false}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        asked.clear();
        std::string code, id;
        EXPECT_EQ(services.SapIdentification(cases[i].window, cases[i].owner, code, id),
                  cases[i].asked)
            << i;
        EXPECT_EQ(asked,
                  cases[i].asked ? std::vector<uint32_t>{cases[i].window} : std::vector<uint32_t>{})
            << i;
        EXPECT_EQ(id, cases[i].asked ? "SE16" : "") << i;
    }
    DestroyWindow(bar);
}

} // namespace
