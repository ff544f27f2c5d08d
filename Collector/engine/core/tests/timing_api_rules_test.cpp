// Decisions of the timing-interface transactions over application records as the
// Collector's shared memory holds them.
#include "timing_api_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace qor;
using namespace qor::timing;

namespace {

struct Records {
    std::unique_ptr<ApplicationEntry[]> r{new ApplicationEntry[kMaxApplications]};
    Records() { std::memset(r.get(), 0, sizeof(ApplicationEntry) * kMaxApplications); }
    ApplicationEntry& Set(int i, const char* module, int32_t appId, const char* appName = "App",
                          int32_t pidOnly = 0) {
        ApplicationEntry& e = r[i];
        std::snprintf(e.ModuleName, sizeof e.ModuleName, "%s", module);
        std::snprintf(e.AppName, sizeof e.AppName, "%s", appName);
        e.AppId = appId;
        e.UsePidOnly = pidOnly;
        return e;
    }
    const ApplicationEntry* get() const { return r.get(); }
};

TEST(FindModuleByExe, ExactUpperCaseMatchOverAllRecords) {
    Records rs;
    rs.Set(0, "IEXPLORE.EXE", 1);
    rs.Set(3, "EMU3270.EXE", 90);
    rs.Set(39, "LAST.EXE", 90);
    const std::string k29(29, 'Q');
    rs.Set(7, k29.c_str(), 90);
    struct Case {
        const char* exe;
        int want;
        const char* upper;
    } cases[] = {
        {"emu3270.exe", 3, "EMU3270.EXE"},   {"EMU3270.EXE", 3, "EMU3270.EXE"},
        {"Iexplore.Exe", 0, "IEXPLORE.EXE"}, {"LAST.EXE", 39, "LAST.EXE"},
        {"EMU3270", -1, "EMU3270"},          {"EMU3270.EXEX", -1, "EMU3270.EXEX"},
        {"MU3270.EXE", -1, "MU3270.EXE"},    {"", -1, ""}, // unused records have empty names
        {"NOTHERE.EXE", -1, "NOTHERE.EXE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exe);
        char exe[34];
        std::snprintf(exe, sizeof exe, "%s", c.exe);
        EXPECT_EQ(FindModuleByExe(exe, rs.get()), c.want);
        EXPECT_STREQ(exe, c.upper);
    }
    char full[34];
    std::snprintf(full, sizeof full, "%s", std::string(29, 'q').c_str());
    EXPECT_EQ(FindModuleByExe(full, rs.get()), 7);
    EXPECT_EQ(FindModuleByExe(full, rs.get(), 7), -1) << "only the first count records";
}

TEST(ResolvePellamOwner, ModuleChainAndStep) {
    Records rs;
    rs.Set(2, "PLAIN.EXE", 90, "Plain", 0);
    rs.Set(3, "BYPID.EXE", 90, "ByPid", 1);
    ApplicationEntry& emu = rs.Set(4, "EMU.EXE", 90, "Emulator", 1);
    emu.LastPid = 700;
    emu.LastTid = 701;
    rs.Set(5, "HOSTOPT.EXE", kChainedAppId, "Host", 0);
    rs.Set(0, "FIRST7.EXE", kChainedAppId, "First", 1);
    struct Case {
        const char* exe;
        PellamStep step;
        int found, index, idsFrom;
        bool pidOnly;
        const char* appName;
        uint32_t pid, tid;
    } cases[] = {
        {"nomodule.exe", PellamStep::Start, -1, -1, -1, true, "", 10, 11},
        {"nomodule.exe", PellamStep::Complete, -1, -1, -1, true, "", 10, 11},
        {"plain.exe", PellamStep::Start, 2, 2, -1, false, "Plain", 10, 11},
        {"bypid.exe", PellamStep::Complete, 3, 3, -1, true, "ByPid", 10, 11},
        {"hostopt.exe", PellamStep::Start, 5, 5, 4, false, "Host", 700, 701},
        {"hostopt.exe", PellamStep::Complete, 5, 4, 4, false, "Host", 700, 701},
        {"first7.exe", PellamStep::Complete, 0, 0, -1, true, "First", 10, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.exe) + (c.step == PellamStep::Start ? " start" : " complete"));
        const PellamOwner o = ResolvePellamOwner(rs.get(), c.exe, 10, 11, c.step);
        EXPECT_EQ(o.foundIndex, c.found);
        EXPECT_EQ(o.index, c.index);
        EXPECT_EQ(o.idsFrom, c.idsFrom);
        EXPECT_EQ(o.pidOnly, c.pidOnly);
        EXPECT_STREQ(o.appName, c.appName);
        EXPECT_EQ(o.pid, c.pid);
        EXPECT_EQ(o.tid, c.tid);
    }
}

TEST(PlanPellamStart, KeyTitleAndTransactionFromTheBlock) {
    Records rs;
    rs.Set(1, "EMU.EXE", 90);
    ApplicationEntry& chained = rs.Set(2, "HOST.EXE", kChainedAppId);
    std::snprintf(chained.LastTitle, sizeof chained.LastTitle, "%s", "Session A - Host");
    rs.Set(4, "EMPTYT.EXE", 90);
    rs.Set(5, "HOST2.EXE", kChainedAppId);
    struct Case {
        const char* exe;
        const char* key;
        const char* title;
    } cases[] = {
        {"NOMODULE.EXE", "-5 66", "N/A"},
        {"emu.exe", "-5 66", "N/A"},
        {"host.exe", "0 0", "Session A - Host"}, // ids of the record before it
        {"host2.exe", "0 0", "N/A"},             // a chained record without a title
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exe);
        NotificationBlock b;
        std::memset(&b, 0, sizeof b);
        std::snprintf(b.Exe, sizeof b.Exe, "%s", c.exe);
        std::snprintf(b.ApiTransaction, sizeof b.ApiTransaction, "%s", "LOGON");
        b.Pid = uint32_t(-5);
        b.Tid = 66;
        const PellamStartPlan p = PlanPellamStart(rs.get(), b);
        EXPECT_STREQ(p.key, c.key);
        EXPECT_STREQ(p.title, c.title);
        EXPECT_STREQ(p.transaction, "LOGON");
    }
    // Fields another process left without terminators are read within their bounds.
    NotificationBlock b;
    std::memset(&b, 'x', sizeof b);
    b.Pid = 1;
    b.Tid = 2;
    const PellamStartPlan p = PlanPellamStart(rs.get(), b);
    EXPECT_EQ(std::strlen(p.transaction), kTransactionTextMax);
    EXPECT_EQ(std::strlen(p.owner.exe), 33u);
    EXPECT_EQ(p.owner.index, -1);
}

TEST(PlanPellamCompletion, StepsOfEachKind) {
    struct Case {
        const char* name;
        int kind;
        bool active;
        int32_t state;
        bool module;
        PellamCompletionPlan want;
    };
    auto plan = [](bool acts, bool dl, bool log, bool done, bool rules, bool split, bool upd,
                   bool arm, bool closing) {
        PellamCompletionPlan p;
        p.acts = acts;
        p.takeDownloadTime = dl;
        p.logUpdate = log;
        p.markCompleted = done;
        p.applyModuleRules = rules;
        p.split = split;
        p.updateForm = upd;
        p.reportToArm = arm;
        p.closingSteps = closing;
        return p;
    };
    const PellamCompletionPlan nothing = plan(0, 0, 0, 0, 0, 0, 0, 0, 0);
    const Case cases[] = {
        {"stop", PELLAM_STOP, true, kActiveState, true, plan(1, 0, 0, 1, 1, 0, 0, 1, 0)},
        {"stop without module", PELLAM_STOP, true, kActiveState, false,
         plan(1, 0, 0, 1, 0, 0, 0, 0, 0)},
        {"complete", PELLAM_COMPLETE, true, kActiveState, true, plan(1, 1, 0, 1, 1, 1, 0, 1, 1)},
        {"complete without module", PELLAM_COMPLETE, true, kActiveState, false,
         plan(1, 1, 0, 1, 0, 1, 0, 0, 1)},
        {"update", PELLAM_UPDATE, true, kActiveState, true, plan(1, 1, 1, 0, 1, 1, 1, 0, 1)},
        {"update without module", PELLAM_UPDATE, true, kActiveState, false,
         plan(1, 1, 1, 0, 0, 1, 1, 0, 1)},
        {"other kind", 7, true, kActiveState, true, plan(1, 0, 0, 0, 1, 0, 0, 0, 1)},
        {"kind 0", 0, true, kActiveState, false, plan(1, 0, 0, 0, 0, 0, 0, 0, 1)},
        {"no active row", PELLAM_COMPLETE, false, kActiveState, true, nothing},
        {"record completed", PELLAM_UPDATE, true, kCompletedState, true, nothing},
        {"record in another state", PELLAM_STOP, true, 3, true, nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PellamCompletionPlan p = PlanPellamCompletion(c.kind, c.active, c.state, c.module);
        EXPECT_EQ(p.acts, c.want.acts);
        EXPECT_EQ(p.takeDownloadTime, c.want.takeDownloadTime);
        EXPECT_EQ(p.logUpdate, c.want.logUpdate);
        EXPECT_EQ(p.markCompleted, c.want.markCompleted);
        EXPECT_EQ(p.applyModuleRules, c.want.applyModuleRules);
        EXPECT_EQ(p.split, c.want.split);
        EXPECT_EQ(p.updateForm, c.want.updateForm);
        EXPECT_EQ(p.reportToArm, c.want.reportToArm);
        EXPECT_EQ(p.closingSteps, c.want.closingSteps);
    }
}

TEST(SplitTimingTransaction, PartsOfTheResponseTime) {
    struct Case {
        const char* name;
        SplitInput in;
        uint32_t app, client;
        float net;
        bool summary, warning;
    };
    auto in = [](uint32_t d, bool ert, bool upd, uint32_t c, float n) {
        SplitInput s;
        s.download = d;
        s.responseTimeEnabled = ert;
        s.updateForm = upd;
        s.clientTime = c;
        s.networkTime = n;
        return s;
    };
    const Case cases[] = {
        {"update overflow", in(1000, true, true, 600, 500), 150, 600, 250, false, false},
        {"complete fits", in(1000, true, false, 600, 500), 500, 0, 500, false, true},
        {"complete overflow", in(1000, true, false, 0, 1200), 50, 0, 950, false, true},
        {"without response time, update", in(1000, false, true, 600, 500), 0, 1000, 0, true, true},
        {"without response time, complete", in(1000, false, false, 0, 700), 0, 1000, 0, false,
         true},
        {"update fits", in(1000, true, true, 300, 400.75f), 300, 300, 400.75f, true, false},
        {"client above D is dropped", in(1000, true, true, 1001, 200), 800, 0, 200, true, true},
        // The application part is clamped so that the three stay within D.
        {"clamped overflow", in(1000, true, true, 900, 500), 100, 900, 0, false, true},
        {"client equal to D", in(1000, true, true, 1000, 1), 0, 1000, 0, false, true},
        {"zero download", in(0, true, true, 0, 0), 0, 0, 0, true, true},
        {"zero download, network left", in(0, true, false, 0, 3), 0, 0, 0, false, true},
        {"share truncated", in(999, true, true, 0, 1000), 149, 0, 850, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SplitResult r = SplitTimingTransaction(c.in);
        EXPECT_EQ(r.application, c.app);
        EXPECT_EQ(r.client, c.client);
        EXPECT_FLOAT_EQ(r.network, c.net);
        EXPECT_EQ(r.showReceiveSummary, c.summary);
        EXPECT_EQ(r.zeroTimeWarning, c.warning);
        EXPECT_LE(double(r.application) + r.client + double(r.network), double(c.in.download) + 1)
            << "the parts exceed the response time";
    }
}

TEST(SplitTimingTransaction, PartsNeverExceedTheResponseTime) {
    for (uint32_t d : {0u, 1u, 7u, 100u, 1000u, 65535u, 16777217u, 4000000000u})
        for (uint32_t c : {0u, 1u, d / 2, d - (d ? 1 : 0), d, d + 1})
            for (float n : {0.f, 0.5f, float(d) / 3, float(d), float(d) * 2 + 1})
                for (bool upd : {false, true}) {
                    SplitInput s;
                    s.download = d;
                    s.responseTimeEnabled = true;
                    s.updateForm = upd;
                    s.clientTime = c;
                    s.networkTime = n;
                    const SplitResult r = SplitTimingTransaction(s);
                    ASSERT_LE(uint64_t(r.application) + r.client, uint64_t(d))
                        << d << " " << c << " " << n;
                    ASSERT_GE(r.network, 0.f);
                }
}

TEST(ComposeClosingText, ServerOrNotAvailableAndBound) {
    const std::string longTrans(300, 't');
    struct Case {
        const char* server;
        const char* trans;
        size_t max;
        std::string want;
    } cases[] = {
        {"host.example", "LOGON", 259, "host.example - LOGON"},
        {nullptr, "LOGON", 259, "N/A - LOGON"},
        {"", "LOGON", 259, "N/A - LOGON"},
        {"10.1.2.3", nullptr, 259, "10.1.2.3 - "},
        {nullptr, longTrans.c_str(), 259, "N/A - " + longTrans.substr(0, 253)},
        {"abc", "XYZ", 5, "abc -"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        char out[300];
        std::memset(out, '#', sizeof out);
        ComposeClosingText(out, c.max, c.server, c.trans);
        EXPECT_EQ(std::string(out), c.want);
        EXPECT_EQ(out[c.max + 1], '#') << "written past the bound";
    }
}

TEST(ClosingServerAddress, OfTheOwnersRecordOnly) {
    Records rs;
    rs.Set(1, "EMU.EXE", 90).ServerAddress = 0x0100007F;
    rs.Set(2, "HOST.EXE", kChainedAppId).ServerAddress = 0x0200000A;
    EXPECT_EQ(ClosingServerAddress(
                  rs.get(), ResolvePellamOwner(rs.get(), "EMU.EXE", 1, 1, PellamStep::Complete)),
              0x0100007Fu);
    // On completion a chained record's server is the one of the record before it.
    EXPECT_EQ(ClosingServerAddress(
                  rs.get(), ResolvePellamOwner(rs.get(), "HOST.EXE", 1, 1, PellamStep::Complete)),
              0x0100007Fu);
    EXPECT_EQ(ClosingServerAddress(
                  rs.get(), ResolvePellamOwner(rs.get(), "NONE.EXE", 1, 1, PellamStep::Complete)),
              0u);
}

} // namespace
