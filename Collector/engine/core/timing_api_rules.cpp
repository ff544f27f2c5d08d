#include "timing_api_rules.h"
#include "text_copy.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace qor::timing {

namespace {

void UpperAscii(char* s) {
    for (; *s; ++s)
        if (*s >= 'a' && *s <= 'z')
            *s = char(*s - 'a' + 'A');
}

} // namespace

int FindModuleByExe(char* exe, const ApplicationEntry* records, int count) {
    UpperAscii(exe);
    const size_t len = std::strlen(exe);
    if (len == 0)
        return -1;
    if (count > kMaxApplications)
        count = kMaxApplications;
    for (int i = 0; i < count; ++i) {
        const char* m = records[i].ModuleName;
        if (strnlen(m, sizeof records[i].ModuleName) == len && std::memcmp(m, exe, len) == 0)
            return i;
    }
    return -1;
}

PellamOwner ResolvePellamOwner(const ApplicationEntry* records, const char* exe, uint32_t pid,
                               uint32_t tid, PellamStep step) {
    PellamOwner o;
    CopyBounded(o.exe, exe, 33);
    o.pid = pid;
    o.tid = tid;
    o.foundIndex = FindModuleByExe(o.exe, records);
    if (o.foundIndex < 0)
        return o;
    const ApplicationEntry& r = records[o.foundIndex];
    o.index = o.foundIndex;
    o.pidOnly = r.UsePidOnly != 0;
    CopyBounded(o.appName, r.AppName, 19);
    if (r.AppId == kChainedAppId && o.foundIndex > 0) {
        o.idsFrom = o.foundIndex - 1;
        o.pid = records[o.idsFrom].LastPid;
        o.tid = records[o.idsFrom].LastTid;
        if (step == PellamStep::Complete)
            o.index = o.idsFrom;
    }
    return o;
}

PellamStartPlan PlanPellamStart(const ApplicationEntry* records, const NotificationBlock& block) {
    PellamStartPlan p;
    char exe[34];
    CopyBounded(exe, block.Exe, 33);
    p.owner = ResolvePellamOwner(records, exe, block.Pid, block.Tid, PellamStep::Start);
    std::snprintf(p.key, sizeof p.key, "%d %d", int32_t(p.owner.pid), int32_t(p.owner.tid));
    CopyBounded(p.transaction, block.ApiTransaction, kTransactionTextMax);
    const char* title = kNotAvailable;
    if (p.owner.foundIndex >= 0) {
        const ApplicationEntry& r = records[p.owner.foundIndex];
        if (r.AppId == kChainedAppId && r.LastTitle[0])
            title = r.LastTitle;
    }
    CopyBounded(p.title, title, 259);
    return p;
}

PellamCompletionPlan PlanPellamCompletion(int kind, bool haveActiveRow, int32_t recordState,
                                          bool haveModule) {
    PellamCompletionPlan p;
    if (!haveActiveRow || recordState != kActiveState)
        return p;
    p.acts = true;
    switch (kind) {
    case PELLAM_STOP:
        p.markCompleted = true;
        p.applyModuleRules = haveModule;
        p.reportToArm = haveModule;
        return p;
    case PELLAM_COMPLETE:
        p.takeDownloadTime = true;
        p.markCompleted = true;
        p.applyModuleRules = haveModule;
        p.split = true;
        p.reportToArm = haveModule;
        p.closingSteps = true;
        return p;
    case PELLAM_UPDATE:
        p.takeDownloadTime = true;
        p.logUpdate = true;
        p.split = true;
        p.updateForm = true;
        p.closingSteps = true;
        p.applyModuleRules = haveModule; // the closing steps' exclusion check
        return p;
    default:
        p.closingSteps = true;
        p.applyModuleRules = haveModule;
        return p;
    }
}

SplitResult SplitTimingTransaction(const SplitInput& in) {
    SplitResult r;
    const uint32_t d = in.download;
    float n = 0;
    uint32_t c = d;
    if (in.responseTimeEnabled) {
        c = in.updateForm ? (in.clientTime > d ? 0 : in.clientTime) : 0;
        n = in.networkTime;
    }
    if (float(c) + n > float(d)) {
        const float share = in.updateForm ? kUpdateApplicationShare : kCompleteApplicationShare;
        uint32_t a = uint32_t(float(d) * share);
        if (a > d - c) // never more than what the client part leaves
            a = d - c;
        r.application = a;
        r.network = float(int64_t(d) - int64_t(a) - int64_t(c));
        if (r.network < 0)
            r.network = 0;
    } else {
        // C + N <= D in float; the integer form may still fall below 0 by rounding.
        const int64_t a = int64_t(d) - int64_t(std::trunc(n)) - int64_t(c);
        r.application = a < 0 ? 0 : uint32_t(a);
        r.network = n;
        r.showReceiveSummary = in.updateForm;
    }
    r.client = c;
    r.zeroTimeWarning = r.client == 0 || r.network == 0;
    return r;
}

void ComposeClosingText(char* out, size_t maxChars, const char* serverName,
                        const char* transaction) {
    const char* parts[3] = {serverName && *serverName ? serverName : kNotAvailable, " - ",
                            transaction ? transaction : ""};
    size_t len = 0;
    for (const char* s : parts)
        while (*s && len < maxChars)
            out[len++] = *s++;
    out[len] = 0;
}

uint32_t ClosingServerAddress(const ApplicationEntry* records, const PellamOwner& owner) {
    if (owner.index < 0 || owner.index >= kMaxApplications)
        return 0;
    return records[owner.index].ServerAddress;
}

} // namespace qor::timing
