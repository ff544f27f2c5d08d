// Each field written through the header lands at the offset the other processes read.
#include "shared_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace qor;

uint32_t ReadU32(const uint8_t* base, size_t off) {
    uint32_t v;
    std::memcpy(&v, base + off, 4);
    return v;
}

TEST(SharedLayout, WordsLandAtTheirOffsets) {
    struct Case {
        size_t offset;
        std::function<void(SharedMemory&, uint32_t)> set;
    };
    auto app = [](int i, size_t rel) { return 552 + 9820 * static_cast<size_t>(i) + rel; };
    const std::vector<Case> cases = {
        {0, [](SharedMemory& m, uint32_t v) { m.UpdateSympathyTime = v; }},
        {4, [](SharedMemory& m, uint32_t v) { m.SizeMoveSympathyTime = v; }},
        {8, [](SharedMemory& m, uint32_t v) { m.FocusSympathyTime = v; }},
        {532, [](SharedMemory& m, uint32_t v) { m.CitrixFlag = int32_t(v); }},
        {536, [](SharedMemory& m, uint32_t v) { m.CitrixUseCount = int32_t(v); }},
        {540, [](SharedMemory& m, uint32_t v) { m.LogSizeLimitKb = v; }},
        {544, [](SharedMemory& m, uint32_t v) { m.CallWndProcHook = v; }},
        {548, [](SharedMemory& m, uint32_t v) { m.GetMessageHook = v; }},
        {app(0, 88), [](SharedMemory& m, uint32_t v) { m.Applications[0].AppId = int32_t(v); }},
        {app(39, 604),
         [](SharedMemory& m, uint32_t v) { m.Applications[39].Language = int32_t(v); }},
        {app(7, 612),
         [](SharedMemory& m, uint32_t v) { m.Applications[7].UsePidOnly = int32_t(v); }},
        {app(1, 616), [](SharedMemory& m, uint32_t v) { m.Applications[1].Timeout = int32_t(v); }},
        {app(2, 620),
         [](SharedMemory& m, uint32_t v) { m.Applications[2].CustomMethod = int32_t(v); }},
        {app(3, 624),
         [](SharedMemory& m, uint32_t v) { m.Applications[3].PendingConnectTime = int32_t(v); }},
        {app(4, 628), [](SharedMemory& m, uint32_t v) { m.Applications[4].Start[0].Message = v; }},
        {app(4, 628 + 39 * 24 + 20),
         [](SharedMemory& m, uint32_t v) { m.Applications[4].Start[39].ExStyle = v; }},
        {app(5, 1588),
         [](SharedMemory& m, uint32_t v) { m.Applications[5].StartRange[0].Message = v; }},
        {app(5, 2548), [](SharedMemory& m, uint32_t v) { m.Applications[5].End[0].Message = v; }},
        {app(5, 3508),
         [](SharedMemory& m, uint32_t v) { m.Applications[5].EndUpdateTime[0].Message = v; }},
        {app(5, 4468),
         [](SharedMemory& m, uint32_t v) { m.Applications[5].Update[0].Message = v; }},
        {app(5, 5428),
         [](SharedMemory& m, uint32_t v) { m.Applications[5].Ignore[0].Message = v; }},
        {app(6, 6388), [](SharedMemory& m, uint32_t v) { m.Applications[6].SdsStart.Message = v; }},
        {app(6, 6412 + 12),
         [](SharedMemory& m, uint32_t v) { m.Applications[6].SdsUpdate.PipeOption = v; }},
        {app(6, 6436 + 63 * 0 + 60),
         [](SharedMemory& m, uint32_t v) { m.Applications[6].StatusTexts[0].Kind = v; }},
        {app(6, 6436 + 64 * 39 + 4),
         [](SharedMemory& m, uint32_t v) { m.Applications[6].StatusTexts[39].ControlId = v; }},
        {app(8, 8996), [](SharedMemory& m, uint32_t v) { m.Applications[8].ServerAddress = v; }},
        {app(8, 9000), [](SharedMemory& m, uint32_t v) { m.Applications[8].StartTick = v; }},
        {app(8, 9004),
         [](SharedMemory& m, uint32_t v) { m.Applications[8].ApiActive = int32_t(v); }},
        {app(8, 9008),
         [](SharedMemory& m, uint32_t v) { m.Applications[8].DetectAbend = int32_t(v); }},
        {app(8, 9012), [](SharedMemory& m, uint32_t v) { m.Applications[8].LastTid = v; }},
        {app(8, 9016), [](SharedMemory& m, uint32_t v) { m.Applications[8].LastPid = v; }},
        {app(8, 9020), [](SharedMemory& m, uint32_t v) { m.Applications[8].StatusBarWindow = v; }},
        {app(8, 9024),
         [](SharedMemory& m, uint32_t v) { m.Applications[8].UrlControlId = int32_t(v); }},
        {app(8, 9552),
         [](SharedMemory& m, uint32_t v) { m.Applications[8].MatchedStatusKind = int32_t(v); }},
        {app(8, 9556),
         [](SharedMemory& m, uint32_t v) { m.Applications[8].SdsStatus = int32_t(v); }},
        {393352, [](SharedMemory& m, uint32_t v) { m.ApplicationCount = v; }},
        {393356, [](SharedMemory& m, uint32_t v) { m.NotificationCode = v; }},
        {394912, [](SharedMemory& m, uint32_t v) { m.Notification.Tid = v; }},
        {394916, [](SharedMemory& m, uint32_t v) { m.Notification.Pid = v; }},
        {394920, [](SharedMemory& m, uint32_t v) { m.Notification.ApplicationType = int32_t(v); }},
        {394924, [](SharedMemory& m, uint32_t v) { m.Notification.EntryIndex = int32_t(v); }},
        {394928, [](SharedMemory& m, uint32_t v) { m.Notification.Language = int32_t(v); }},
        {394932, [](SharedMemory& m, uint32_t v) { m.Notification.LastMoveTick = v; }},
        {394936, [](SharedMemory& m, uint32_t v) { m.Notification.LastMovePid = v; }},
        {394940, [](SharedMemory& m, uint32_t v) { m.Notification.TitlesInZOrder = int32_t(v); }},
        {394944, [](SharedMemory& m, uint32_t v) { m.Notification.ReverseTitles = int32_t(v); }},
        {395244, [](SharedMemory& m, uint32_t v) { m.ShellForwardTid = v; }},
        {395248, [](SharedMemory& m, uint32_t v) { m.ShellForwardMsg = v; }},
        {395252, [](SharedMemory& m, uint32_t v) { m.HookTraceSettings = v; }},
        {395256, [](SharedMemory& m, uint32_t v) { m.HookTraceAreas = v; }},
        {395260, [](SharedMemory& m, uint32_t v) { m.HookTraceNameCount = v; }},
    };
    auto mem = std::make_unique<SharedMemory>();
    const auto* base = reinterpret_cast<const uint8_t*>(mem.get());
    uint32_t value = 0x11223344;
    for (const Case& c : cases) {
        std::memset(mem.get(), 0, sizeof *mem);
        c.set(*mem, value);
        EXPECT_EQ(ReadU32(base, c.offset), value) << "offset " << c.offset;
        // Nothing else changed.
        size_t nonzero = 0;
        for (size_t i = 0; i < sizeof *mem; ++i)
            nonzero += base[i] != 0;
        EXPECT_EQ(nonzero, 4u) << "offset " << c.offset;
        value += 0x01010101;
    }
}

TEST(SharedLayout, TextsLandAtTheirOffsets) {
    struct Case {
        size_t offset;
        size_t size;
        std::function<char*(SharedMemory&)> field;
    };
    auto app = [](int i, size_t rel) { return 552 + 9820 * static_cast<size_t>(i) + rel; };
    const std::vector<Case> cases = {
        {12, 260, [](SharedMemory& m) { return m.LogDirectory; }},
        {272, 260, [](SharedMemory& m) { return m.UserName; }},
        {app(0, 0), 32, [](SharedMemory& m) { return m.Applications[0].ModuleName; }},
        {app(1, 32), 21, [](SharedMemory& m) { return m.Applications[1].AppName; }},
        {app(2, 53), 35, [](SharedMemory& m) { return m.Applications[2].LastExe; }},
        {app(3, 92), 512, [](SharedMemory& m) { return m.Applications[3].LastTitle; }},
        {app(4, 6436 + 8), 52,
         [](SharedMemory& m) { return m.Applications[4].StatusTexts[0].Text; }},
        {app(5, 9028), 261, [](SharedMemory& m) { return m.Applications[5].ModuleUrl; }},
        {app(6, 9289), 263, [](SharedMemory& m) { return m.Applications[6].MatchedStatusText; }},
        {app(39, 9560), 260, [](SharedMemory& m) { return m.Applications[39].FromTitle; }},
        {393360, 260, [](SharedMemory& m) { return m.Notification.StatusText; }},
        {393620, 260, [](SharedMemory& m) { return m.Notification.CopyText; }},
        {393880, 260, [](SharedMemory& m) { return m.Notification.Title; }},
        {394140, 260, [](SharedMemory& m) { return m.Notification.Url; }},
        {394400, 512, [](SharedMemory& m) { return m.Notification.Trans; }},
        {394948, 34, [](SharedMemory& m) { return m.Notification.Exe; }},
        {394982, 262, [](SharedMemory& m) { return m.Notification.ApiTransaction; }},
        {395264, 32, [](SharedMemory& m) { return m.HookTraceNames[0]; }},
        {395264 + 9 * 32, 32, [](SharedMemory& m) { return m.HookTraceNames[9]; }},
    };
    auto mem = std::make_unique<SharedMemory>();
    auto* base = reinterpret_cast<uint8_t*>(mem.get());
    for (const Case& c : cases) {
        std::memset(mem.get(), 0, sizeof *mem);
        char* f = c.field(*mem);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(f) - base, static_cast<ptrdiff_t>(c.offset));
        std::memset(f, 'Q', c.size);
        EXPECT_EQ(base[c.offset], 'Q') << c.offset;
        EXPECT_EQ(base[c.offset + c.size - 1], 'Q') << c.offset;
        if (c.offset + c.size < sizeof *mem) {
            EXPECT_EQ(base[c.offset + c.size], 0) << "field " << c.offset << " runs over";
        }
        if (c.offset > 0) {
            EXPECT_EQ(base[c.offset - 1], 0) << "field " << c.offset << " starts early";
        }
    }
    EXPECT_EQ(sizeof(SharedMemory), 395584u);
    EXPECT_EQ(sizeof(ApplicationEntry), 9820u);
}

} // namespace
