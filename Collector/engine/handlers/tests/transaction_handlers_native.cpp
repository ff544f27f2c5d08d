// The scenario table's bench natively: the list in memory, a day file that keeps the lines
// the store writes, and an ARM client that records each report as the ARM library would
// receive it (the main transaction, then the class's segments).
#include "handlers_bench.h"
#include "memory_list.h"
#include "store_doubles.h"

#include <map>

using namespace qor;

namespace {

struct ArmRecorder : ArmReporter {
    std::vector<std::string> lines;
    size_t reports = 0;
    std::map<int, bool> browserClass; // index: decided by its first report

    static std::string Line(const char* name, int32_t ms) {
        return std::string("tran=") + name +
               " status=0 response=" + std::to_string(int64_t(ms) * 1000000);
    }
    void ReportTransaction(int index, const char* name, const TRAN_DATA& d) override {
        if (index < 0 || index >= ARM_CLASS_COUNT)
            return;
        auto kind = browserClass.find(index);
        if (kind == browserClass.end())
            kind = browserClass.emplace(index, d.connectTime != 0 && d.downloadTime != 0).first;
        const std::string tran = name ? name : "";
        reports += tran == "Orders" || tran == "First";
        lines.push_back(Line(tran.c_str(), d.responseTime));
        if (kind->second) {
            lines.push_back(Line("Connect Time", d.connectTime));
            lines.push_back(Line("Download Time", d.downloadTime));
        } else {
            lines.push_back(Line("Client Time", d.clientTime));
            lines.push_back(Line("Network Time", d.networkTime));
            lines.push_back(Line("Application Time", d.applicationTime));
        }
    }
    void Unload() override {}
};

class NativeBench : public qor_test::HandlersBench {
public:
    TransactionList& List() override { return list_; }
    HistoryOutput& History() override { return history_; }
    ArmReporter& Arm() override { return arm_; }
    std::string DayFileText() override {
        std::string text;
        for (const std::string& l : history_.lines)
            text += l;
        return text;
    }
    size_t ArmReports() override { return arm_.reports; }
    std::vector<std::string> ArmReportLines() override { return arm_.lines; }
    std::string StatusBarText() override { return list_.StatusBar(); }
    void ClearStatusBar() override { list_.ClearStatusBar(); }

private:
    MemoryList list_;
    qor_test::RecordingHistory history_;
    ArmRecorder arm_;
};

} // namespace

std::unique_ptr<qor_test::HandlersBench> qor_test::MakeHandlersBench(AgentClock&) {
    return std::make_unique<NativeBench>();
}
