// The scenario table's bench under Wine: the real list view in a frame window under Xvfb,
// the real day file in a folder of its own and the real ARM client over the recording
// ARM library stand-in.
#include <winsock2.h>
#include <windows.h>

#include "agent_view.h"
#include "arm_adapter.h"
#include "handlers_bench.h"
#include "history_dates.h"
#include "history_writer.h"
#include "scrambled_file.h"

#include "entry_points.h"
#include "frame.h"
#include "status_bar.h"

#include "view_test_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace qor;

namespace {

constexpr char kCompany[] = "QorHandlersTest";
constexpr char kApp[] = "Handlers Test";

struct ViewHost : AgentViewHost {
    qfw::FrameWindow* frame = nullptr;
    qfw::Profile profile;
    qfw::FrameWindow* MainFrame() override { return frame; }
    const qfw::Profile& Profile() override { return profile; }
    CNetInfo* NetInfo() override { return nullptr; }
    bool CitrixEdition() override { return true; } // no identity thread
    bool NormalModeFlag() override { return false; }
    int RunningMode() override { return 2; }
    int32_t MaxDisplayLines() override { return 100; }
    int32_t TaskbarIcon() override { return 1009; }
    uint32_t GetDownloadTime(uint32_t, uint32_t) override { return 0; }
    uint32_t GetResponseTime(uint32_t, uint32_t) override { return 0; }
    void SetTransactionState(uint32_t, uint32_t, int32_t) override {}
    void ExcludeCheck(uint32_t, uint32_t) override {}
    void ProcessAliases(uint32_t, uint32_t) override {}
};

std::string ProgramFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.find_last_of('\\'));
}

// The ARM client of the whole test program, over the stand-in that records its calls.
struct ArmLink {
    std::unique_ptr<CArmAdapter> adapter;
    HMODULE standIn = nullptr;
    void (*Reset)() = nullptr;
    int (*Count)() = nullptr;
    int (*Call)(int, char*, int) = nullptr;
    bool loaded = false;

    // The store unloads its client when it goes: each store gets a new one.
    static ArmLink& Get() {
        static ArmLink link;
        return link;
    }
    CArmAdapter* Fresh() {
        adapter = std::make_unique<CArmAdapter>();
        loaded = adapter->Load(ProgramFolder(), 1, 0, ProgramFolder());
        if (!standIn) {
            // Pinned, so that its record outlives every client.
            standIn = LoadLibraryA("Libarm4.dll");
            qfw::BindEntryPoint(standIn, "Libarm4StandinReset", Reset);
            qfw::BindEntryPoint(standIn, "Libarm4StandinCallCount", Count);
            qfw::BindEntryPoint(standIn, "Libarm4StandinCall", Call);
        }
        return adapter.get();
    }
    bool Ready() const { return loaded && Reset && Count && Call; }
    // Reported transactions of the applications' own classes (not the segments).
    size_t Reports() {
        size_t n = 0;
        char buf[8192];
        for (int i = 0; i < Count(); ++i) {
            Call(i, buf, sizeof buf);
            std::string c = buf;
            n += c.rfind("report_transaction tran=Orders ", 0) == 0 ||
                 c.rfind("report_transaction tran=First ", 0) == 0;
        }
        return n;
    }
    // "tran=... status=... response=..." of every reported transaction and segment.
    std::vector<std::string> ReportLines() {
        std::vector<std::string> out;
        char buf[8192];
        for (int i = 0; i < Count(); ++i) {
            Call(i, buf, sizeof buf);
            std::string c = buf;
            if (c.rfind("report_transaction ", 0) != 0)
                continue;
            const size_t from = std::strlen("report_transaction ");
            out.push_back(c.substr(from, c.find(" stop=") - from));
        }
        return out;
    }
};

class Win32Bench : public qor_test::HandlersBench {
public:
    explicit Win32Bench(AgentClock& clock) : clock_(clock) {
        host_.profile.SetRegistryKey(kCompany, kApp);
        static int folders = 0;
        char tmp[MAX_PATH];
        GetTempPathA(MAX_PATH, tmp);
        folder_ = std::string(tmp) + "qorhandlers_" + std::to_string(GetCurrentProcessId()) + "_" +
                  std::to_string(++folders);
        history_ = std::make_unique<HistoryFileWriter>(folder_, &clock, false);
        arm_ = ArmLink::Get().Fresh();
        frame_ = std::make_unique<ViewTestFrame>();
        host_.frame = frame_.get();
        auto v = std::make_unique<CAgentView>(host_);
        view_ = v.get();
        if (!frame_->LoadFrame(999, "Handlers Test", nullptr, std::move(v)))
            view_ = nullptr;
        else
            view_->OnInitialUpdate();
        if (ArmLink::Get().Ready())
            ArmLink::Get().Reset();
    }
    ~Win32Bench() override {
        history_->Close();
        history_.reset();
        WIN32_FIND_DATAA e;
        HANDLE f = FindFirstFileA((folder_ + "\\*").c_str(), &e);
        if (f != INVALID_HANDLE_VALUE) {
            do
                DeleteFileA((folder_ + "\\" + e.cFileName).c_str());
            while (FindNextFileA(f, &e));
            FindClose(f);
        }
        RemoveDirectoryA(folder_.c_str());
        frame_.reset();
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QorHandlersTest\\Handlers Test\\Columns");
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QorHandlersTest\\Handlers Test\\View");
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    bool Ready() const { return view_ && ArmLink::Get().Ready(); }

    TransactionList& List() override { return *view_; }
    HistoryOutput& History() override { return *history_; }
    ArmReporter& Arm() override { return *arm_; }
    std::string DayFileText() override {
        history_->Close();
        const std::string path =
            folder_ + "\\" + DayFileName(UtcFromMillis(clock_.UtcMillis()).Date);
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            return {};
        std::vector<uint8_t> body;
        EXPECT_EQ(ReadScrambledFile(path.c_str(), body), ScrambledKind::Scrambled);
        return std::string(body.begin(), body.end());
    }
    size_t ArmReports() override { return ArmLink::Get().Reports(); }
    std::vector<std::string> ArmReportLines() override { return ArmLink::Get().ReportLines(); }
    std::string StatusBarText() override { return frame_->bar.PaneText(0); }
    void ClearStatusBar() override { frame_->bar.SetPaneText(0, ""); }

private:
    AgentClock& clock_;
    ViewHost host_;
    std::string folder_;
    std::unique_ptr<HistoryFileWriter> history_;
    CArmAdapter* arm_ = nullptr;
    std::unique_ptr<ViewTestFrame> frame_;
    CAgentView* view_ = nullptr;
};

} // namespace

std::unique_ptr<qor_test::HandlersBench> qor_test::MakeHandlersBench(AgentClock& clock) {
    auto bench = std::make_unique<Win32Bench>(clock);
    if (!bench->Ready())
        return nullptr;
    return bench;
}
