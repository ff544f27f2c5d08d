#include "preferences_command.h"

#include "agent_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qor::prefs {

namespace {

constexpr unsigned kBusyBeepHz = 300;
constexpr unsigned kBusyBeepMs = 100;

bool SlotEquals(const SettingsRecord& r, size_t i, const std::string& name) {
    const char* slot = r.TracedModuleBytes(i);
    const size_t n = strnlen(slot, kTracedModuleNameSize);
    return n == name.size() && std::memcmp(slot, name.data(), n) == 0;
}

// The open flag for the run of one command.
class OpenFlag {
public:
    explicit OpenFlag(PreferencesHost& h) : host_(h) { host_.SetPreferencesOpen(true); }
    ~OpenFlag() { host_.SetPreferencesOpen(false); }
    OpenFlag(const OpenFlag&) = delete;
    OpenFlag& operator=(const OpenFlag&) = delete;

private:
    PreferencesHost& host_;
};

} // namespace

std::vector<PageId> ChoosePages(const PageConditions& c) {
    std::vector<PageId> p = {PageId::General, PageId::Taskbar, PageId::Transaction, PageId::History,
                             PageId::Sap};
    if (c.citrixApi)
        p.push_back(PageId::Citrix);
    p.push_back(PageId::Segmentation);
    if (!c.citrixFlag && c.tn3270Program)
        p.push_back(PageId::Tn3270);
    if (c.mode == kModeDebug) {
        p.push_back(PageId::Debug);
        p.push_back(PageId::Trace);
    }
    return p;
}

std::vector<std::string> TraceEntries(const SettingsRecord& r,
                                      const std::vector<std::string>& modules) {
    std::vector<std::string> out;
    for (const std::string& m : modules) {
        bool traced = false;
        for (size_t i = 0; i < kTracedModuleCount && !traced; ++i)
            traced = SlotEquals(r, i, m);
        out.push_back((traced ? "1" : "0") + m);
    }
    return out;
}

std::vector<std::string> TracedNames(const TracePage& page, std::vector<std::string>* skipped) {
    std::vector<std::string> names;
    for (const std::string& e : page.entries) {
        std::string name;
        if (page.listEdited)
            name = e;
        else if (!e.empty() && e[0] == '1')
            name = e.substr(1);
        else
            continue;
        if (names.size() == kTracedModuleCount) {
            if (skipped)
                skipped->push_back(name);
            continue;
        }
        names.push_back(name);
    }
    return names;
}

void PutTraceSlot(char* slot, const std::string& name) {
    std::memset(slot, 0, kTracedModuleNameSize);
    std::memcpy(slot, name.data(), std::min(name.size(), kTracedModuleNameSize - 1));
}

void ResetDiagnostics(SettingsRecord& r) {
    r.word[sw::LOG_STATUS_MSG] = 0;
    r.word[sw::RESERVED_5] = 0;
    r.word[sw::AGENT_TRACE_LEVEL] = 1;
    r.word[sw::AGENT_AREA_MASK] = 0;
    r.word[sw::HOOK_TRACE_LEVEL] = 1;
    r.word[sw::HOOK_AREA_MASK] = 0;
    r.word[sw::TRACED_MODULE_COUNT] = 0;
}

void WriteHookTrace(SharedMemory& m, const TraceCopy& t) {
    m.HookTraceSettings = static_cast<uint32_t>(t.hookLevel);
    m.HookTraceAreas = t.hookMask;
    m.HookTraceNameCount = static_cast<uint32_t>(t.count);
    std::memcpy(m.HookTraceNames, t.names, sizeof m.HookTraceNames);
}

namespace {

void CopyIntoPages(PreferencesHost& host, PreferencesPages& p, bool citrixPage,
                   const SettingsRecord& r) {
    p.general.CopyIn(r);
    p.taskbar.CopyIn(r);
    p.transaction.CopyIn(r, host.UrlOptionsLocked());
    p.history.CopyIn(r);
    p.sap.CopyIn(r);
    if (citrixPage)
        p.citrix.CopyIn(r, host.ReadCitrixUserCount());
    p.segmentation.CopyIn(r);
    p.tn3270.CopyIn(r, host.Tn3270Running());
    p.debug.CopyIn(r);
    p.trace.CopyIn(r);
    std::vector<std::string> modules;
    const int n = host.ModuleCount();
    for (int i = 0; i < n; ++i)
        modules.push_back(host.ModuleName(i));
    p.trace.entries = TraceEntries(r, modules);
}

// Steps 3 to 5 of OK: the trace filter and the traced modules in all three places.
TraceCopy StoreTrace(PreferencesHost& host, const TracePage& page, SettingsRecord& r) {
    TraceCopy t;
    t.agentLevel = r.word[sw::AGENT_TRACE_LEVEL];
    t.agentMask = static_cast<uint32_t>(r.word[sw::AGENT_AREA_MASK]);
    t.hookLevel = r.word[sw::HOOK_TRACE_LEVEL];
    t.hookMask = static_cast<uint32_t>(r.word[sw::HOOK_AREA_MASK]);
    std::memset(&r.word[sw::TRACED_MODULE_NAMES], 0, kTracedModuleCount * kTracedModuleNameSize);
    std::vector<std::string> skipped;
    const std::vector<std::string> names = TracedNames(page, &skipped);
    for (const std::string& s : skipped) {
        char text[160];
        std::snprintf(text, sizeof text, "Trace Module maximum[%d] exceeded, %s skipped",
                      static_cast<int>(kTracedModuleCount), s.c_str());
        host.Message(text, qfw::kMessageOk);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        PutTraceSlot(r.TracedModuleBytes(i), names[i]);
        PutTraceSlot(t.names[i], names[i]);
    }
    t.count = static_cast<int32_t>(names.size());
    r.word[sw::TRACED_MODULE_COUNT] = t.count;
    if (SharedMemory* m = host.Shared())
        WriteHookTrace(*m, t);
    host.SetTraceCopy(t);
    return t;
}

void CopyOutOfPages(PreferencesHost& host, PreferencesPages& p, bool citrixPage,
                    SettingsRecord& r) {
    p.general.CopyOut(r);
    p.taskbar.CopyOut(r);
    if (citrixPage) {
        p.citrix.CopyOut(r);
        if (p.citrix.resetCount)
            host.DeleteCitrixUserCountFile();
    }
    p.transaction.CopyOut(r);
    p.history.CopyOut(r);
    p.debug.CopyOut(r);
    p.segmentation.CopyOut(r);
    p.tn3270.CopyOut(r);
    p.sap.CopyOut(r);
    p.trace.CopyOut(r);
}

} // namespace

void RunPreferences(PreferencesHost& host, PreferencesPages& p, SheetRunner& runner) {
    if (host.PreferencesOpen()) {
        host.Beep(kBusyBeepHz, kBusyBeepMs);
        return;
    }
    OpenFlag open(host);
    const int mode = host.RunningMode();
    PageConditions c;
    // The page follows the library alone; the Citrix flag stays as the network identity
    // left it.
    c.citrixApi = host.CitrixApiLoads();
    c.citrixFlag = host.CitrixFlag();
    c.tn3270Program = !c.citrixFlag && host.FoundOnPath("DOV3270", ".EXE");
    c.mode = mode;
    p.citrix.adminSwitch = c.citrixApi && (mode == kModeAdmin || mode == kModeDebug);
    const std::vector<PageId> pages = ChoosePages(c);
    if (c.citrixFlag || (c.tn3270Program && !host.FoundOnPath("ZytApi", ".DLL")))
        host.ClearTn3270Running();
    p.segmentation.debugMode = mode == kModeDebug;

    host.ReadConfigFile();
    SettingsRecord r = host.Snapshot();
    CopyIntoPages(host, p, c.citrixApi, r);
    if (!runner.Run(pages))
        return;

    const SettingsRecord before = r;
    CopyOutOfPages(host, p, c.citrixApi, r);
    const TraceCopy trace = StoreTrace(host, p.trace, r);
    if (mode != kModeDebug)
        ResetDiagnostics(r);
    host.Store(r);
    host.WriteConfigFile();
    if (std::memcmp(&before, &r, sizeof before) == 0 || !host.HasActiveDocument())
        return;
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Changing Collector settings locally...");
    host.ReadSettings();
    host.LoadApplicationData();
    // The reload wrote the hook block from the record, which the resets above may have
    // changed: the block keeps what the trace steps gave it.
    if (SharedMemory* m = host.Shared())
        WriteHookTrace(*m, trace);
    host.StartSignOnThread();
    host.ResetTrayIcon();
}

} // namespace qor::prefs
