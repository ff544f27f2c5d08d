// The class layer driven through real windows (under Xvfb) and the real registry.
#include "app.h"
#include "document.h"
#include "frame.h"
#include "list_view.h"
#include "object_security.h"
#include "status_bar.h"
#include "thread.h"
#include "view.h"
#include "view_test_frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <commctrl.h>
#include <sddl.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_trail; // who took a command, in order

struct TestApp : qfw::WinApp {
    std::vector<MSG> private_seen;
    bool PreTranslateMessage(MSG* m) override {
        if (m->message >= qfw::kFirstPrivateMessage && m->message <= qfw::kLastPrivateMessage) {
            private_seen.push_back(*m);
            return m->message == qfw::kFirstPrivateMessage; // the first is "handled"
        }
        return qfw::WinApp::PreTranslateMessage(m);
    }
};

struct TestDoc : qfw::Document {
    bool accept = true;
    bool closed = false;
    bool OnNewDocument() override { return accept; }
    void OnCloseDocument() override { closed = true; }
};

TestApp& App() {
    static TestApp app;
    return app;
}

struct Fixture : ::testing::Test {
    TestDoc* doc = nullptr;
    ViewTestFrame* frame = nullptr;
    void Open(bool accept = true) {
        auto t = std::make_unique<qfw::SingleDocTemplate>(
            128,
            [this, accept] {
                auto d = std::make_unique<TestDoc>();
                d->accept = accept;
                doc = d.get();
                return d;
            },
            [this] {
                auto f = std::make_unique<ViewTestFrame>();
                // Four different numbers: a swapped pair shows.
                f->x = 10;
                f->y = 20;
                f->cx = 800;
                frame = f.get();
                return f;
            },
            [] { return std::make_unique<qfw::View>(); });
        App().AddDocTemplate(std::move(t));
        qfw::CommandLineInfo info;
        opened = App().ProcessShellCommand(info);
    }
    void TearDown() override {
        if (App().main_hwnd())
            DestroyWindow(App().main_hwnd());
        App().AddDocTemplate(nullptr);
        App().private_seen.clear();
        g_trail.clear();
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    bool opened = false;
};

TEST_F(Fixture, RefusedDocumentLeavesNoFrame) {
    Open(false);
    EXPECT_FALSE(opened);
    EXPECT_EQ(App().main_window(), nullptr);
    EXPECT_EQ(FindWindowA("QorFrameWindow", nullptr), nullptr);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "a stray quit";
}

TEST_F(Fixture, FramePlacementAndStatusBarPanes) {
    Open();
    ASSERT_TRUE(opened);
    HWND h = App().main_hwnd();
    ASSERT_NE(h, nullptr);
    RECT wr{};
    GetWindowRect(h, &wr);
    EXPECT_EQ(wr.left, 10);
    EXPECT_EQ(wr.top, 20);
    EXPECT_EQ(wr.right - wr.left, 800);
    EXPECT_EQ(wr.bottom - wr.top, 300);

    HWND bar = GetDlgItem(h, qfw::kStatusBarId);
    ASSERT_EQ(bar, frame->bar.hwnd());
    int edges[16] = {};
    int n = static_cast<int>(SendMessageA(bar, SB_GETPARTS, 16, reinterpret_cast<LPARAM>(edges)));
    ASSERT_EQ(n, 7);
    RECT cr{};
    GetClientRect(bar, &cr);
    const int widths[] = {0, 130, 100, 75, 20, 65, 35};
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(edges[i] - edges[i - 1], widths[i]) << "pane " << i;
    EXPECT_EQ(edges[6], -1);
    EXPECT_EQ(cr.right - edges[5], 35);

    struct PaneCase {
        int pane;
        const char* text;
        bool ok;
    };
    const PaneCase cases[] = {{0, "Changing settings...", true},
                              {5, "Normal Mode", true},
                              {6, " Idle ", true},
                              {7, "beyond", false},
                              {-1, "before", false}};
    for (const PaneCase& c : cases) {
        EXPECT_EQ(frame->bar.SetPaneText(c.pane, c.text), c.ok) << c.pane;
        if (c.ok) {
            EXPECT_EQ(frame->bar.PaneText(c.pane), c.text);
        }
    }
    // The view fills what the bar leaves.
    RECT fr{}, vr{}, br{};
    GetClientRect(h, &fr);
    GetWindowRect(frame->GetActiveView()->hwnd(), &vr);
    GetWindowRect(bar, &br);
    EXPECT_EQ(vr.bottom, br.top);
    EXPECT_EQ(vr.right - vr.left, fr.right - fr.left);
}

TEST_F(Fixture, CommandsGoToViewDocumentFrameApplicationInTurn) {
    Open();
    ASSERT_TRUE(opened);
    frame->GetActiveView()->commands().On(100, [] { g_trail.push_back("view"); });
    doc->commands().On(100, [] { g_trail.push_back("doc"); });
    doc->commands().On(101, [] { g_trail.push_back("doc"); });
    frame->commands().On(101, [] { g_trail.push_back("frame"); });
    frame->commands().On(102, [] { g_trail.push_back("frame"); });
    App().commands().On(102, [] { g_trail.push_back("app"); });
    App().commands().On(103, [] { g_trail.push_back("app"); });
    for (UINT id : {100u, 101u, 102u, 103u, 104u})
        SendMessageA(App().main_hwnd(), WM_COMMAND, id, 0);
    EXPECT_EQ(g_trail, (std::vector<std::string>{"view", "doc", "frame", "app"}));
}

TEST_F(Fixture, CloseAsksDocumentThenEndsTheLoop) {
    Open();
    ASSERT_TRUE(opened);
    PostMessageA(App().main_hwnd(), WM_CLOSE, 0, 0);
    int rc = App().Run();
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(doc->closed);
    EXPECT_EQ(App().main_hwnd(), nullptr);
}

// The loop offers each private message once; a modal loop's dispatch reaches the frame,
// which offers it too, so no private message is lost while a box is up.
TEST_F(Fixture, PrivateMessagesReachPreTranslateOnceInLoopAndInModalLoop) {
    Open();
    ASSERT_TRUE(opened);
    HWND h = App().main_hwnd();
    struct Ctx {
        HWND frame;
        std::atomic<int> stage{0};
    } ctx{h};
    auto closer = [](void* p) -> DWORD {
        auto* c = static_cast<Ctx*>(p);
        HWND box = nullptr;
        for (int i = 0; i < 500 && !box; ++i) {
            box = FindWindowA("#32770", "modal-test");
            if (!box)
                Sleep(10);
        }
        PostMessageA(c->frame, qfw::kFirstPrivateMessage + 2, 7, 8);
        PostMessageA(c->frame, qfw::kLastPrivateMessage, 9, 10);
        // Posted after them to the same thread, the OK reaches the box's loop after them.
        if (box)
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        return 0;
    };
    qfw::StartedThread c = qfw::StartThread(closer, &ctx);
    ASSERT_TRUE(c);
    MessageBoxA(h, "private messages arrive while this box is up", "modal-test", MB_OK);
    WaitForSingleObject(c.handle.get(), 10000);
    ASSERT_EQ(App().private_seen.size(), 2u);
    EXPECT_EQ(App().private_seen[0].message, qfw::kFirstPrivateMessage + 2);
    EXPECT_EQ(App().private_seen[0].wParam, 7u);
    EXPECT_EQ(App().private_seen[1].message, qfw::kLastPrivateMessage);
    EXPECT_EQ(App().private_seen[1].lParam, 10);

    App().private_seen.clear();
    PostMessageA(h, qfw::kFirstPrivateMessage, 1, 0);     // handled by PreTranslate
    PostMessageA(h, qfw::kFirstPrivateMessage + 1, 2, 0); // passed on, then dispatched
    PostMessageA(h, WM_CLOSE, 0, 0);
    App().Run();
    ASSERT_EQ(App().private_seen.size(), 2u) << "offered twice or lost";
    EXPECT_EQ(App().private_seen[0].wParam, 1u);
    EXPECT_EQ(App().private_seen[1].wParam, 2u);
}

TEST(ListView, ColumnsRowsAndTexts) {
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 200, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    qfw::ListView lv;
    ASSERT_TRUE(lv.Create(parent, 1000));
    EXPECT_EQ(lv.InsertColumn(0, "Application", 100), 0);
    EXPECT_EQ(lv.InsertColumn(1, "Time", 50), 1);
    EXPECT_EQ(lv.ColumnCount(), 2);
    EXPECT_EQ(lv.InsertItem(0, "first"), 0);
    EXPECT_EQ(lv.InsertItem(1, "second"), 1);
    EXPECT_TRUE(lv.SetItemText(1, 1, "2.5"));
    EXPECT_EQ(lv.ItemCount(), 2);
    EXPECT_EQ(lv.ItemText(0, 0), "first");
    EXPECT_EQ(lv.ItemText(1, 1), "2.5");
    EXPECT_TRUE(lv.DeleteItem(0));
    EXPECT_EQ(lv.ItemText(0, 0), "second");
    lv.DeleteAllItems();
    EXPECT_EQ(lv.ItemCount(), 0);
    DestroyWindow(parent);
}

TEST(Profile, ValuesRoundTripUnderTheCompanyAndTitle) {
    qfw::Profile p;
    EXPECT_EQ(p.GetInt("General", "X", 17), 17) << "no key set: the default";
    EXPECT_FALSE(p.WriteInt("General", "X", 1));
    p.SetRegistryKey("QorFwTest", "Profile Test V1");
    EXPECT_EQ(p.Root(), "Software\\QorFwTest\\Profile Test V1");
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QorFwTest\\Profile Test V1\\General");
    struct IntCase {
        const char* entry;
        int value;
    };
    for (IntCase c : {IntCase{"X", 5}, IntCase{"Y", -185}, IntCase{"CX", 0x7fffffff}}) {
        EXPECT_EQ(p.GetInt("General", c.entry, 42), 42) << c.entry;
        EXPECT_TRUE(p.WriteInt("General", c.entry, c.value));
        EXPECT_EQ(p.GetInt("General", c.entry, 42), c.value) << c.entry;
    }
    EXPECT_TRUE(p.WriteString("General", "Name", "Tarnex"));
    EXPECT_EQ(p.GetString("General", "Name", "none"), "Tarnex");
    // A value of the wrong type reads as the default.
    EXPECT_EQ(p.GetInt("General", "Name", 9), 9);
    EXPECT_EQ(p.GetString("General", "X", "dflt"), "dflt");
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\QorFwTest\\Profile Test V1\\General", 0,
                            KEY_READ, &k),
              ERROR_SUCCESS);
    DWORD v = 0, size = sizeof v;
    EXPECT_EQ(RegQueryValueExA(k, "Y", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(static_cast<int>(v), -185);
    RegCloseKey(k);
}

TEST(Threads, StartSuspendedAndReportTheirId) {
    struct Ctx {
        DWORD seen = 0;
    } ctx;
    qfw::StartedThread t = qfw::StartThread(
        [](void* p) -> DWORD {
            static_cast<Ctx*>(p)->seen = GetCurrentThreadId();
            return 5;
        },
        &ctx);
    ASSERT_TRUE(t);
    ASSERT_EQ(WaitForSingleObject(t.handle.get(), 10000), WAIT_OBJECT_0);
    EXPECT_EQ(ctx.seen, t.id);
    DWORD code = 0;
    GetExitCodeThread(t.handle.get(), &code);
    EXPECT_EQ(code, 5u);
}

TEST(Security, NineXFamilyTest) {
    struct Case {
        DWORD major, minor, platform;
        bool nt;
    };
    const Case cases[] = {
        {4, 10, VER_PLATFORM_WIN32_WINDOWS, false}, {4, 90, VER_PLATFORM_WIN32_WINDOWS, false},
        {4, 0, VER_PLATFORM_WIN32_WINDOWS, false},  {4, 10, VER_PLATFORM_WIN32_NT, false},
        {4, 0, VER_PLATFORM_WIN32_NT, true},        {5, 1, VER_PLATFORM_WIN32_NT, true},
        {6, 1, VER_PLATFORM_WIN32_NT, true}};
    for (const Case& c : cases) {
        OSVERSIONINFOA v{};
        v.dwMajorVersion = c.major;
        v.dwMinorVersion = c.minor;
        v.dwPlatformId = c.platform;
        EXPECT_EQ(qor::IsNtFamily(v), c.nt) << c.major << "." << c.minor;
    }
}

TEST(Security, NamedObjectsGetTheThreeEntryAccessList) {
    SECURITY_ATTRIBUTES* sa = qor::SharedObjectAttributes();
    ASSERT_NE(sa, nullptr);
    char* text = nullptr;
    ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorA(
        sa->lpSecurityDescriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr));
    std::string sddl = text;
    LocalFree(text);
    EXPECT_NE(sddl.find("(A;;GA;;;SY)"), std::string::npos) << sddl;
    EXPECT_NE(sddl.find("(A;;GA;;;BA)"), std::string::npos) << sddl;
    EXPECT_NE(sddl.find("(A;;GA;;;IU)"), std::string::npos) << sddl;
    EXPECT_EQ(sddl.find("WD"), std::string::npos) << "everyone must not be listed: " << sddl;
    HANDLE e = CreateEventA(sa, FALSE, FALSE, "QorFwTestEvent");
    EXPECT_NE(e, nullptr);
    CloseHandle(e);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    App();
    return RUN_ALL_TESTS();
}
