// Drives the store with an arbitrary sequence of operations, texts and clock steps; the
// sanitizers watch the fixed-size texts, the map and the history lines. Every line the
// store hands to history must hold 29 fields and end in one CR LF.
#include "agent_data.h"
#include "history_dates.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

void LogMsg(int, uint32_t, const char*, ...) {}

namespace {

struct Clock : qor::AgentClock {
    uint32_t tick = 0xFFFFF000u;
    uint64_t ms = 1144191143000ull;
    uint32_t Tick() override { return tick; }
    uint64_t UtcMillis() override { return ms; }
};

struct CheckedHistory : qor::HistoryOutput {
    void WriteEncryptedFile(const std::string& line) override {
        size_t carets = 0, crs = 0, lfs = 0;
        for (char c : line) {
            carets += c == '^';
            crs += c == '\r';
            lfs += c == '\n';
        }
        if (carets != 28 || crs != 1 || lfs != 1 || line.compare(line.size() - 2, 2, "\r\n") != 0)
            std::abort();
    }
    void Close() override {}
};

struct Input {
    const uint8_t* p;
    size_t n;
    uint8_t Byte() {
        if (!n)
            return 0;
        --n;
        return *p++;
    }
    uint32_t Word() { return uint32_t(Byte()) | uint32_t(Byte()) << 8; }
    std::string Text() {
        size_t len = Byte();
        len = len * 5 % 700; // up to beyond every field's size
        std::string s;
        for (size_t i = 0; i < len; ++i)
            s += char(n ? Byte() | 1 : 'x');
        return s;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Clock clock;
    CheckedHistory history;
    qor::StoreEnvironment env;
    env.Clock = &clock;
    env.History = &history;
    qor::StoreSettings settings;
    settings.ExcludeMsecsFlag = 0;
    std::unique_ptr<qor::SharedMemory> shared(new qor::SharedMemory());
    env.Shared = shared.get();
    qor::CAgentData store(env, settings);
    Input in{data, size};
    while (in.n) {
        const uint8_t op = in.Byte();
        const uint32_t pid = in.Byte() % 5, tid = in.Byte() % 3;
        const bool pidOnly = op & 0x80;
        switch (op % 16) {
        case 0:
            store.MAPCreateData(pid, tid, int32_t(in.Byte() % 13), 0.0f, pidOnly);
            break;
        case 1:
            store.SetTransactionTitle(pid, tid, in.Text().c_str(), in.Text().c_str(), pidOnly, "f",
                                      0);
            break;
        case 2:
            store.SetSubTitle({pid, tid, pidOnly}, in.Text().c_str());
            break;
        case 3:
            store.SetFromTitle(pid, tid, in.Text().c_str(), pidOnly);
            break;
        case 4:
            store.SetApplNames(pid, tid, in.Text().c_str(), in.Text().c_str(), pidOnly);
            break;
        case 5:
            store.SetTransactionState(pid, tid, int32_t(in.Byte() % 13), pidOnly);
            break;
        case 6:
            clock.tick += in.Word() * 37;
            clock.ms += in.Word();
            break;
        case 7:
            store.GetDownloadTime({pid, tid, pidOnly});
            break;
        case 8:
            store.CountNetworkTime({pid, tid, pidOnly}, int32_t(in.Word()) - 1000, in.Byte(),
                                   in.Word(), 1 + in.Byte() % 2);
            break;
        case 9:
            store.SetRoundTripTimes({pid, tid, pidOnly}, in.Word(), in.Word(), in.Byte());
            break;
        case 10: {
            qor::ViewData* r = store.GetDataPointer({pid, tid, pidOnly});
            if (r) {
                r->ResponseTime = in.Word() * 3;
                r->ClientTime = in.Word();
                r->SdsElapsed = in.Byte();
                r->NetworkTime = float(in.Word()) / 3.0f;
                r->SegmentCode = in.Byte() % 4;
                r->AppId = in.Byte();
            }
            qor::SetSegmentTimes(store, pid, tid, pidOnly, nullptr, 0, false);
            break;
        }
        case 11:
            store.ReleaseDataEntry({pid, tid, pidOnly});
            break;
        case 12:
            store.SetSapIdentity({pid, tid, pidOnly}, in.Text().c_str(), in.Text().c_str());
            break;
        case 13:
            store.AddAndCheckTime(pid, int32_t(in.Word()), int32_t(in.Byte()) - 128, in.Word(), 80,
                                  "f");
            break;
        case 14: {
            const std::string name = in.Text();
            int age;
            qor::RetentionFor(name.c_str(), false, {2006, 1, 12}, in.Byte(), &age);
            break;
        }
        default:
            store.ResetDataEntry(pid, tid, qor::ACTIVE, pidOnly, "f");
            break;
        }
    }
    store.CloseAll();
    return 0;
}
