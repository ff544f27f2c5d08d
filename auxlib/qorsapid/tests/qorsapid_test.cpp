// QorSapId.dll against status bars of our own, drawn in this process (Wine reads the pixels
// of its own process's windows only): both heights, the requests and their posted
// commands, every error result, grey text, the trace file, and the exports' ordinals and
// calling convention.
#include <windows.h>

#include "bar_window.h"
#include "entry_call.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace sapid_test;

using VersionFn = const char*(__cdecl*)();
using InfoFn = int32_t(__cdecl*)(HWND, int32_t, int32_t, char*);

constexpr int kBarId = 59393;
constexpr int kBarWidth = 400;

struct Reader : ::testing::Test {
    HMODULE dll = nullptr;
    VersionFn version = nullptr;
    InfoFn info = nullptr;
    HWND frame = nullptr;
    std::unique_ptr<test_folders::ScratchFolder> scratch;
    std::string work;

    void SetUp() override {
        dll = LoadLibraryA((test_folders::ProgramFolder() + "QorSapId.dll").c_str());
        ASSERT_NE(dll, nullptr);
        version = reinterpret_cast<VersionFn>(
            reinterpret_cast<void*>(GetProcAddress(dll, "GetSAPIdDllVersion")));
        info =
            reinterpret_cast<InfoFn>(reinterpret_cast<void*>(GetProcAddress(dll, "GetSAPIdInfo")));
        ASSERT_TRUE(version && info);
        frame = CreateBarHost(kBarWidth);
        ASSERT_NE(frame, nullptr);
        scratch = std::make_unique<test_folders::ScratchFolder>("qor_sapid_");
        work = scratch->path();
    }
    void TearDown() override {
        if (frame)
            DestroyWindow(frame);
        scratch.reset();
        if (dll)
            FreeLibrary(dll);
    }
    // A status bar of ours with the picture drawn and on the screen.
    BarState state;
    HWND Bar(int height, int id = kBarId) {
        HWND bar = CreateBar(frame, kBarWidth, height, id, state);
        EXPECT_NE(bar, nullptr);
        return bar;
    }
};

TEST_F(Reader, ExportsByOrdinalAsPlainC) {
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(dll, MAKEINTRESOURCEA(1))),
              reinterpret_cast<void*>(version));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(dll, MAKEINTRESOURCEA(2))),
              reinterpret_cast<void*>(info));
    EXPECT_NE(GetProcAddress(dll, MAKEINTRESOURCEA(3)), nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(dll, MAKEINTRESOURCEA(3))),
              reinterpret_cast<void*>(GetProcAddress(dll, "DllMain")));
    EXPECT_STREQ(version(), "2.0.0");
    // The caller removes the arguments: the entry itself pops none.
    char out[256] = "";
    const entry_call::Result r =
        entry_call::Call(reinterpret_cast<const void*>(info), 0, 0, 0, entry_call::Arg(out));
    EXPECT_EQ(r.value, 3u);
    EXPECT_EQ(r.popped, 0u);
    EXPECT_EQ(entry_call::Call(reinterpret_cast<const void*>(version)).popped, 0u);
}

TEST_F(Reader, ReadsTheSystemFromBothBarHeightsAndPostsTheRequestsCommand) {
    struct Case {
        int height;
        const char* text;
        bool grey;
        int32_t request, wait, result;
        const char* word;
        WPARAM command; // 0: nothing posted
    } const cases[] = {
        {17, "DEV (1) 100 INS 12", false, 0, 0, 0, "DEV", 0},
        {22, "DEV (1) 100 INS 12", false, 0, 0, 0, "DEV", 0},
        {22, "QA2 (1) OVR 7", false, 0, 0, 0, "QA2", 0},
        {17, "DEV (1) 100 INS 12", true, 0, 0, 1, "", 0},
        {17, "X INS 12", false, 0, 0, 1, "", 0},
        {17, "DEV (1) 100", false, 0, 0, 1, "", 0},
        {17, "DEV (1) 100 INS 12", false, 3, 300, 0, "DEV", 2203},
        {17, "DEV (1) 100 INS 12", false, 1, 0, 0, "DEV", 2200},
        {17, "DEV (1) 100 INS 12", false, 7, 0, 0, "DEV", 2207},
        {17, "DEV (1) 100 INS 12", false, 3, 5001, 5, "", 0},
        {17, "DEV (1) 100 INS 12", false, 3, -1, 5, "", 0},
        {17, "DEV (1) 100 INS 12", false, 8, 0, 4, "", 0},
        {17, "DEV (1) 100 INS 12", false, -1, 0, 4, "", 0},
        {20, "DEV (1) 100 INS 12", false, 0, 0, 7, "", 0},
        {20, "DEV (1) 100 INS 12", false, 2, 0, 7, "", 2202},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        const StatusBarLayout* layout = qor::sapid::LayoutForHeight(c.height == 20 ? 17 : c.height);
        BarPicture picture(*layout, c.text, kBarWidth, 12);
        state.picture = &picture;
        state.ink = c.grey ? RGB(1, 1, 1) : RGB(0, 0, 0);
        HWND bar = Bar(c.height);
        char out[256] = "unchanged";
        const DWORD start = GetTickCount();
        EXPECT_EQ(info(bar, c.request, c.wait, out), c.result) << i;
        const DWORD took = GetTickCount() - start;
        EXPECT_STREQ(out, c.result == 0 ? c.word : "unchanged") << i;
        if (c.wait > 0 && c.result == 0) {
            EXPECT_GE(took, DWORD(c.wait) - 20) << i;
        }
        // A posted command is in the queue by the time the call returns.
        DrainQueue();
        EXPECT_EQ(state.commands,
                  c.command ? std::vector<WPARAM>{c.command} : std::vector<WPARAM>{})
            << i;
        DestroyWindow(bar);
    }
}

TEST_F(Reader, AnythingButALiveStatusBarIsRefused) {
    BarPicture picture(*qor::sapid::LayoutForHeight(17), "DEV (1) 100 INS 12", kBarWidth, 12);
    state.picture = &picture;
    HWND wrongId = Bar(17, 100);
    HWND gone = Bar(17);
    DestroyWindow(gone);
    for (HWND w : {HWND(nullptr), wrongId, gone}) {
        char out[256] = "unchanged";
        EXPECT_EQ(info(w, 3, 0, out), 3);
        EXPECT_STREQ(out, "unchanged");
    }
    DrainQueue();
    EXPECT_TRUE(state.commands.empty());
}

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST_F(Reader, TracesOnlyIntoAnExistingTraceFile) {
    BarPicture picture(*qor::sapid::LayoutForHeight(22), "PRD (1) 100 INS 12", kBarWidth, 12);
    state.picture = &picture;
    HWND bar = Bar(22);
    char out[256] = "";
    ASSERT_EQ(info(bar, 0, 0, out), 0);
    EXPECT_FALSE(std::filesystem::exists(work + "\\SAPID.TRC"));
    std::ofstream(work + "\\SAPID.TRC", std::ios::binary) << "kept";
    ASSERT_EQ(info(bar, 0, 0, out), 0);
    EXPECT_EQ(info(bar, 9, 0, out), 4);
    const std::string trace = ReadAll(work + "\\SAPID.TRC");
    EXPECT_EQ(trace.rfind("kept\n============== START ==============\n", 0), 0u) << trace;
    for (const char* line : {"Ymin = 8;  Ymax = 19\n\n", "Returned PRD OK\n", "PRD (1) 100 INS 12",
                             "Invalid request 9 RC=4\n"})
        EXPECT_NE(trace.find(line), std::string::npos) << line << "\n" << trace;
    // One line per scanned column, the bar's right edge first.
    EXPECT_NE(trace.find(" 400 "), std::string::npos);
    EXPECT_LT(trace.find(" 400 "), trace.find(" 399 "));
}

} // namespace
