#include "agent_doc.h"

#include "agent_app.h"
#include "agent_data.h"
#include "agent_log.h"
#include "agent_view.h"
#include "agent_view_host.h"
#include "application_data.h"
#include "handler_services_win32.h"
#include "arm_adapter.h"
#include "behavior_manager.h"
#include "collector_engine.h"
#include "collector_sds.h"
#include "entry_points.h"
#include "error_text.h"
#include "history_writer.h"
#include "iea_file.h"
#include "main_frame.h"
#include "net_info.h"
#include "shared_block.h"
#include "system_clock.h"
#include "tn3270_command.h"
#include "transaction_handlers.h"

#include <cstdio>
#include <cstring>

namespace qor {

// What the engine's store is built on: clock, zone, history file, ARM.
class StoreParts {
public:
    explicit StoreParts(bool citrix) : history("..\\Log", &clock, citrix) {}
    SystemClock clock;
    SystemTimeZone zone;
    HistoryFileWriter history;
    CArmAdapter arm;
};

} // namespace qor

namespace {

HHOOK g_call_wnd_hook = nullptr;
HHOOK g_get_msg_hook = nullptr;
HOOKPROC g_send_proc = nullptr;
HOOKPROC g_get_proc = nullptr;
std::string g_library_folder;
CAgentDoc::BoxFunction g_box = [](HWND w, const char* t, const char* c, UINT f) {
    return MessageBoxA(w, t, c, f);
};
constexpr uint32_t kHookPage = 4096;
constexpr int kHooksSetAgain = 3; // the idle/active switch's re-set request
constexpr uint32_t kStillActive = 259;
constexpr int32_t kSapSelectionFirst = 1083;
constexpr int32_t kSapSelectionLast = 1088;
constexpr DWORD kSapWaitMs = 30;

float PerformanceIndexOfDocument() {
    CNetInfo* net = CollectorNetInfo();
    return net ? net->GetPerformanceIndex() : 0.0f;
}

void PutShared(uint32_t& word, HHOOK h) {
    word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
}

} // namespace

void CAgentDoc::SetLibraryFolder(const std::string& folder) {
    g_library_folder = folder;
    if (!g_library_folder.empty() && g_library_folder.back() != '\\')
        g_library_folder += '\\';
}

std::string CAgentDoc::LibraryPath(const char* file) {
    std::string folder = g_library_folder;
    if (folder.empty()) {
        CAgentApp* app = CAgentApp::Get();
        char buffer[MAX_PATH] = "";
        if (app)
            lstrcpynA(buffer, app->program_folder(), sizeof buffer);
        else
            qfw::ProgramFolder(buffer, sizeof buffer);
        folder = buffer;
        if (!folder.empty() && folder.back() != '\\')
            folder += '\\';
    }
    return folder + file;
}

void CAgentDoc::SetBoxFunction(BoxFunction f) {
    g_box = f;
}
HHOOK CAgentDoc::CallWndProcHook() {
    return g_call_wnd_hook;
}
HHOOK CAgentDoc::GetMessageHook() {
    return g_get_msg_hook;
}

CAgentDoc::CAgentDoc() = default;
CAgentDoc::~CAgentDoc() {
    if (incomplete_ != 1)
        return;
    // A refused creation: whatever was made goes, without the closing's notices and records.
    ReleaseHooks();
    CloseSdsSession();
    sds_.reset();
    engine_.reset();
    sds_channel_.reset();
    handler_services_.reset();
    store_parts_.reset();
    if (net_) {
        ReleaseCollectorNetInfo();
        net_ = nullptr;
    }
    iea_.reset();
    if (CAgentApp* app = CAgentApp::Get())
        app->set_collector_event(nullptr);
    if (shared_mapped_) {
        CAgentApp* app = CAgentApp::Get();
        qor::ReleaseSharedMemory([app](const char* name, void* address, uint32_t size) {
            if (app && app->shared_memory_locked())
                app->UnlockMemory(name, address, size);
        });
        shared_mapped_ = false;
    }
}

// The engine over its Win32 ports: clock, zone, day file, ARM client, the handlers'
// services with the SAP reader, the list view and the channel of the socket data.
void CAgentDoc::BuildEngine(qor::SharedMemory& m, bool citrix) {
    store_parts_ = std::make_unique<qor::StoreParts>(citrix);
    if (app_) {
        const qor::AgentSettings& s = app_->settings();
        store_parts_->arm.Load(LibraryPath("").c_str(), s.AgentTraceLevel(), s.AgentAreaMask(),
                               qor::AgentLog().folder);
    }
    handler_services_ = std::make_unique<qor::CWin32HandlerServices>(net_);
    handler_services_->SetSapReader(
        [](void* context, uint32_t window, std::string& code, std::string& id) {
            auto* d = static_cast<CAgentDoc*>(context);
            char out[256] = "";
            if (!d->GetSapId(reinterpret_cast<HWND>(static_cast<uintptr_t>(window)), out))
                return false;
            code = d->sap_code();
            id = out;
            return true;
        },
        this);
    sds_channel_ = std::make_unique<qor::CollectorSdsChannel>(m);
    qor::EnginePorts ports;
    ports.Clock = &store_parts_->clock;
    ports.TimeZone = &store_parts_->zone;
    ports.History = &store_parts_->history;
    ports.Arm = store_parts_->arm.Loaded() ? &store_parts_->arm : nullptr;
    ports.Services = handler_services_.get();
    ports.Rows = CollectorRows();
    ports.Shared = &m;
    ports.PerformanceIndex = PerformanceIndexOfDocument;
    ports.SdsChannel = sds_channel_.get();
    qor::StoreSettings ss;
    ss.Citrix = citrix;
    engine_ = std::make_unique<qor::CollectorEngine>(ports, ss);
    iea_ = std::make_unique<qor::CIeaFile>();
    engine_->Modules().SetIeaFile(iea_.get());
    // The socket-data client: its library is looked for where the other libraries are.
    sds_ = std::make_unique<qor::CollectorSds>(engine_->SdsDocument(), engine_->Modules(), net_,
                                               qor::SdsOptions{}, LibraryPath("LX2API.dll"));
    engine_->Modules().SetSdsRegistrar(&sds_->Session());
}

bool CAgentDoc::OnNewDocument() {
    if (!qfw::Document::OnNewDocument())
        return false;
    app_ = CAgentApp::Get();
    CAgentApp* app = app_;
    uint32_t rc = qor::CreateSharedMemory(
        qor::kSharedMemoryName, [app](const char* name, void* address, uint32_t size) {
            if (app)
                app->LockMemory(name, app->shared_memory_locked(), address, size);
        });
    if (rc != 0) {
        char text[400];
        snprintf(text, sizeof text, "Error %d allocating shared memory: %s", static_cast<int>(rc),
                 qfw::ErrorText(rc).c_str());
        LogMsg(LOG_ERROR, AREA_ALWAYS, "%s", text);
        g_box(nullptr, text, kCollectorCaption, MB_OK);
        return false;
    }
    shared_mapped_ = true;
    qor::SharedMemory* m = qor::SharedView();
    m->CitrixFlag = 0;
    m->CitrixUseCount = 0;

    net_ = CollectorNetInfo();
    if (!net_) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "No memory for WinFrame, cannot continue!");
        return false;
    }
    if (net_->IsCitrix()) {
        LogMsg(LOG_STATE, AREA_ALWAYS, "TVX Version %s running", kVersionText);
        if (app_)
            app_->citrix_byte() = 1;
        m->CitrixFlag = 1;
        m->CitrixUseCount = m->CitrixUseCount + 1;
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Citrix user count is now %d", m->CitrixUseCount);
    } else {
        LogMsg(LOG_STATE, AREA_ALWAYS, "QOR Version %s running", kVersionText);
        if (app_)
            app_->citrix_byte() = 0;
    }

    const bool citrix = app_ && app_->citrix();
    BuildEngine(*m, citrix);

    ReadSettings();
    if (!LoadApplicationData())
        return false;
    sap_loaded_ = LoadSapIdLibrary() ? 1 : 0;
    if (!citrix && socket_data_) {
        StartTn3270Option();
        if (app_)
            app_->set_tn3270_running(option_running_);
    } else {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               citrix ? "Tn3270 not started, Citrix Metaframe"
                      : "Tn3270 not started, SDS not installed");
        if (app_)
            app_->set_tn3270_running(0);
    }
    // Only a document built to the end counts as complete; a refusal above leaves the mark
    // so that closing does not take down parts that were never made.
    incomplete_ = 0;
    return true;
}

bool CAgentDoc::LoadApplicationData() {
    const bool hooksWereSet = ReleaseHooks();
    qor::SharedMemory* m = qor::SharedView();
    qor::CBehaviorManager* modules = module_store();
    if (!m || !modules)
        return false;
    if (loaded_once_) {
        CloseSdsSession();
        modules->ResetModuleTable();
    }
    loaded_once_ = true;
    socket_data_ = OpenSdsSession() ? 1 : 0;
    modules->ReadBehaviorModules();
    if (app_)
        app_->set_url_options_locked(modules->GetUrlOptionsLocked() != 0);

    if (app_) {
        const qor::AgentSettings& s = app_->settings();
        qor::WriteHookTraceSettings(*m, s.Snapshot());
        if (s.Word(qor::sw::AGENT_TRACE_LEVEL) >= 2 && (s.Word(qor::sw::AGENT_AREA_MASK) & 1))
            qor::LogTraceSettings(s.Trace());
        qor::WriteLogPlace(*m, qor::AgentLog().folder,
                           static_cast<uint32_t>(qor::AgentLog().sizeLimitKb));
    }
    ConnectSdsPipe();
    const int count = qor::WriteApplicationRecords(*m, *modules);
    (void)count;
    if (app_)
        qor::WriteTimesAndTitleFlags(*m, app_->settings().Snapshot());

    if (!CreateCollectorEvent())
        return false;
    if (sds_channel_ && app_)
        sds_channel_->AttachChannel(app_->collector_event());
    active_ = 0;
    if (GetStoredState(1) || CAgentApp::GetDebugFlag()) {
        if (!SetHooks())
            return false;
        active_ = 1;
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Current state is %s...", "Active");
    } else {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Current state is %s...", "Idle");
    }
    if (hooksWereSet) {
        if (app_)
            app_->SetHooksState(kHooksSetAgain);
        UINT refresh = RegisterWindowMessageA("WM_QOR_REFRESH");
        if (refresh) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "Refreshing application data..Msg(%04X).", refresh);
            PostMessageA(HWND_BROADCAST, refresh, 0, 0);
        } else {
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "Cannot Refresh application data, unable to Register WM_QOR_REFRESH error: %d",
                   static_cast<int>(GetLastError()));
        }
    }
    return true;
}

bool CAgentDoc::OpenSdsSession() {
    if (!sds_)
        return false;
    // No session is open here: the settings of this reload reach the pipe's reader.
    qor::SdsOptions o;
    o.enableResponseTime = response_time_;
    if (app_) {
        const qor::AgentSettings& s = app_->settings();
        o.secondProbeSize = static_cast<uint32_t>(s.GetPingSize());
        o.pingFrequency = static_cast<uint32_t>(s.GetPingFreq());
    }
    sds_->Apply(o);
    return sds_->Session().OpenSdsSession() != 0;
}

void CAgentDoc::ConnectSdsPipe() {
    if (sds_ && sds_->Session().ConnectSds()) {
        if (response_time_ != 0 || qor::CustomMethodMark() != 0)
            sds_->Session().StartPipeThread();
    } else if (response_time_ != 0) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "SDS Did not connect, SDS Pipe not started!");
    }
}

void CAgentDoc::CloseSdsSession() {
    // Waits for PipeThread to finish its record: the module table may be replaced after.
    if (sds_)
        sds_->Session().CloseSdsSession();
    socket_data_ = 0;
}

bool CAgentDoc::SetHooks() {
    if (!hook_library_) {
        hook_library_.reset(LoadLibraryA(LibraryPath("QorHook.dll").c_str()));
        if (!hook_library_) {
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "QorHook.Dll is not loaded. Cannot set hooks... Terminating...");
            return false;
        }
    }
    if (!app_) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Unrecognized fatal error. Terminating...");
        return false;
    }
    qor::SharedMemory* m = qor::SharedView();
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Setting hooks...");
    g_send_proc = qfw::EntryPoint<HOOKPROC>(hook_library_.get(), "SendMessageHookProc");
    if (!g_send_proc) {
        app_->SendError(5, "");
        g_box(nullptr, "Cannot set Send Message Hook. Press enter to terminate application.",
              kCollectorCaption, MB_OK | MB_ICONSTOP);
        LogMsg(LOG_ERROR, AREA_ALWAYS, "ERROR 11 AgentDoc.SetHooks() %s not found, terminating!",
               "SendMessageHookProc");
        FailHooks(false);
        return false;
    }
    g_call_wnd_hook = SetWindowsHookExA(WH_CALLWNDPROC, g_send_proc, hook_library_.get(), 0);
    LogMsg(LOG_ERROR, AREA_ALWAYS, "SendMessageHookProc@ 0x%08X Handle=0x%08X - Set",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(g_send_proc)),
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(g_call_wnd_hook)));
    if (!g_call_wnd_hook) {
        app_->SendError(5, "");
        g_box(nullptr, "Cannot set SendMessageHookProc. Press enter to terminate application.",
              kCollectorCaption, MB_OK | MB_ICONSTOP);
        LogMsg(LOG_ERROR, AREA_ALWAYS, "SetHooks() SetWindowHookEx failed, terminating!");
        FailHooks(false);
        return false;
    }
    if (m)
        PutShared(m->CallWndProcHook, g_call_wnd_hook);
    g_get_proc = qfw::EntryPoint<HOOKPROC>(hook_library_.get(), "GetMessageHookProc");
    if (!g_get_proc) {
        g_box(nullptr, "Cannot set Get Message Hook. Press enter to terminate application.",
              kCollectorCaption, MB_OK | MB_ICONSTOP);
        LogMsg(LOG_ERROR, AREA_ALWAYS, "ERROR 11 AgentDoc.SetHooks() %s not found, terminating!",
               "GetMessageHookProc");
        FailHooks(true);
        return false;
    }
    g_get_msg_hook = SetWindowsHookExA(WH_GETMESSAGE, g_get_proc, hook_library_.get(), 0);
    LogMsg(LOG_ERROR, AREA_ALWAYS, "GetMessageHookProc@ 0x%08X Handle=0x%08X - Set",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(g_get_proc)),
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(g_get_msg_hook)));
    if (!g_get_msg_hook) {
        g_box(nullptr, "Cannot set GetMessageProc. Press enter to terminate application.",
              kCollectorCaption, MB_OK | MB_ICONSTOP);
        LogMsg(LOG_ERROR, AREA_ALWAYS, "SetHooks() SetWindowHookEx failed, terminating!");
        FailHooks(true);
        return false;
    }
    if (m)
        PutShared(m->GetMessageHook, g_get_msg_hook);
    app_->LockMemory("GetMessageHook", get_message_locked_, reinterpret_cast<void*>(g_get_proc),
                     kHookPage);
    app_->LockMemory("SendMessageHook", send_message_locked_, reinterpret_cast<void*>(g_send_proc),
                     kHookPage);
    // The idle/active switch sets them too: the member follows the hooks.
    active_ = 1;
    return true;
}

void CAgentDoc::FailHooks(bool removeCallWnd) {
    qor::SharedMemory* m = qor::SharedView();
    if (removeCallWnd && g_call_wnd_hook) {
        UnhookWindowsHookEx(g_call_wnd_hook);
        g_call_wnd_hook = nullptr;
        if (m)
            m->CallWndProcHook = 0;
    }
    hook_library_.reset();
    if (app_)
        app_->set_collector_event(nullptr);
}

bool CAgentDoc::ReleaseHooks() {
    qor::SharedMemory* m = qor::SharedView();
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Releasing hooks...");
    if (g_call_wnd_hook) {
        if (m)
            m->CallWndProcHook = 0;
        LogMsg(LOG_ERROR, AREA_ALWAYS, "SendMsgHookProc Released...");
        UnhookWindowsHookEx(g_call_wnd_hook);
        g_call_wnd_hook = nullptr;
    }
    if (g_get_msg_hook) {
        if (m)
            m->GetMessageHook = 0;
        LogMsg(LOG_ERROR, AREA_ALWAYS, "GetMsgHookProc Released...");
        UnhookWindowsHookEx(g_get_msg_hook);
        g_get_msg_hook = nullptr;
    }
    if (get_message_locked_ && app_) {
        app_->UnlockMemory("GetMessageHook", reinterpret_cast<void*>(g_get_proc), kHookPage);
        get_message_locked_ = 0;
    }
    if (send_message_locked_ && app_) {
        app_->UnlockMemory("SendMessageHook", reinterpret_cast<void*>(g_send_proc), kHookPage);
        send_message_locked_ = 0;
    }
    active_ = 0;
    if (hook_library_) {
        hook_library_.reset();
        LogMsg(LOG_INFO, AREA_ALWAYS, "QorHook.DLL unloaded");
        return true;
    }
    return false;
}

int CAgentDoc::GetStoredState(int def) const {
    CAgentApp* app = CAgentApp::Get();
    return app ? app->GetProfileInt("Running Mode", "State", def) : def;
}

void CAgentDoc::RefreshModeFlags() {
    app_ = CAgentApp::Get();
    normal_mode_ = CAgentApp::IsNormalMode() ? 1 : 0;
}

bool CAgentDoc::CreateCollectorEvent() {
    CAgentApp* app = CAgentApp::Get();
    if (app && app->collector_event())
        return true;
    HANDLE e = qor::CreateChannelEvent(qor::kCollectorEventName);
    if (!e) {
        DWORD err = GetLastError();
        char text[300];
        snprintf(text, sizeof text,
                 "Critical Error %lu[0x%08lX] creating event name %s... The Tarnex Collector will "
                 "be terminated.",
                 err, err, qor::kCollectorEventName);
        LogMsg(LOG_ERROR, AREA_ALWAYS, "%s", text);
        g_box(nullptr, text, kCollectorCaption, MB_OK);
        return false;
    }
    if (app)
        app->set_collector_event(e);
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Collector event Name=%s created!", qor::kCollectorEventName);
    return true;
}

void CAgentDoc::ReadSettings() {
    app_ = CAgentApp::Get();
    if (!app_)
        return;
    const qor::AgentSettings& s = app_->settings();
    log_status_messages_ = s.GetLogStatusMsg();
    history_log_ = s.GetEnableHistoryLog();
    iea_enabled_ = s.GetEnableIea();
    exclude_short_flag_ = s.GetExcludeMsecsFlag();
    exclude_short_limit_ = s.GetExcludeMsecs();
    normal_mode_ = CAgentApp::IsNormalMode() ? 1 : 0;
    title_style_ = s.GetTitleStyle();
    frames_url_ = s.GetFramesUrlSelect();
    resolve_names_ = s.GetResolveServerNames();
    ie5_support_ = s.GetEnableIe5Support();
    if (engine_)
        engine_->Modules().SetReverseTitles(s.GetReverseTitles());
    input_sympathy_ = s.GetInputSympathyTime();
    response_time_ = s.GetEnableResponseTime();
    debug_segmentation_display_ = s.GetDisplayDebugSegmentation();
    if (engine_) {
        qor::StoreSettings& st = engine_->Store().Settings();
        st.EnableHistoryLog = history_log_;
        st.EnableIea = iea_enabled_;
        st.ExcludeMsecsFlag = exclude_short_flag_;
        st.ExcludeMsecs = static_cast<uint32_t>(exclude_short_limit_);
        st.LogDebugSegmentation = s.GetLogDebugSegmentation();
        st.HistoryExcludeLogonId = s.GetHistoryExcludeLogonId();
    }
    const int32_t disable = s.GetSapGuiIdDisable();
    sap_selection_ = s.GetSapGuiIdSelection();
    if (disable != sap_disabled_) {
        sap_disabled_ = disable;
        if (disable == 1) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "The R/3 ID Collection has been disabled.");
        } else {
            sap_loaded_ = LoadSapIdLibrary() ? 1 : 0;
            LogMsg(LOG_ERROR, AREA_ALWAYS, "The R/3 ID Collection has been enabled.");
        }
    }
    if (CAgentApp::IsDebugMode())
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Running in %s mode...", "Debug");
    hidden_mode_ = CAgentApp::IsHiddenMode() ? 1 : 0;
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Running in %s mode...", hidden_mode_ ? "hidden" : "visible");
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Include/Exclude/Alias functions are %s...",
           iea_enabled_ == 1 ? "enabled" : "disabled");
    if (app_->citrix() && net_) {
        net_->threshold = static_cast<uint32_t>(s.GetTranThreshold());
        net_->messageSize = static_cast<uint32_t>(s.GetMessageSize());
    }
    PushHandlerSettings();
    app_->DeleteOldLogs();
}

std::string CAgentDoc::GetTn3270ModuleList() const {
    return engine_ ? engine_->Modules().GetTn3270ModuleList() : std::string();
}

std::string CAgentDoc::BuildTn3270CommandLine() const {
    CAgentApp* app = CAgentApp::Get();
    if (!app)
        return {};
    const qor::AgentSettings& s = app->settings();
    std::vector<std::string> refused;
    std::string list = qor::FilterTn3270ModuleList(GetTn3270ModuleList(), &refused);
    for (const std::string& name : refused)
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Module <%s> not passed to %s", name.c_str(),
               qor::kTn3270Program);
    if (list.empty() || s.GetDisableTn3270() != 0)
        return {};
    qor::Tn3270Options o;
    o.traceIo = s.GetTn3270TraceIo();
    o.buffer = s.GetTn3270Buffer();
    o.rule = s.GetTn3270Rule();
    o.taskbarIcon = s.GetTaskbarIcon();
    o.hostLanguage = s.GetTn3270HostLanguage();
    char line[1024];
    if (!qor::BuildTn3270Parameters(list, o, line, sizeof line)) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "%s command line too long, function unavailable!",
               qor::kTn3270Program);
        return {};
    }
    return line;
}

void CAgentDoc::StartTn3270Option() {
    if (option_running_ == 1)
        return;
    std::string line = BuildTn3270CommandLine();
    if (line.empty())
        return;
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Executing: %s %s", qor::kTn3270Program, line.c_str());
    // Started by its full path, quoted; the option reads its arguments after the name.
    const std::string program = LibraryPath(qor::kTn3270Program);
    std::string command = "\"" + program + "\"" + line.substr(std::strlen(qor::kTn3270Program));
    std::vector<char> buffer(command.begin(), command.end());
    buffer.push_back(0);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION pi{};
    if (CreateProcessA(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                       nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        option_process_.reset(pi.hProcess);
        option_pid_ = pi.dwProcessId;
        option_running_ = 1;
    } else {
        DWORD err = GetLastError();
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error (%d - %s) starting %s, function unavailable!",
               static_cast<int>(err), qfw::ErrorText(err).c_str(), qor::kTn3270Program);
        option_running_ = 0;
    }
}

bool CAgentDoc::IsTn3270Running() {
    DWORD code = 0;
    if (!option_process_ || !GetExitCodeProcess(option_process_.get(), &code)) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Cannot determine %s status, assume %s",
               qor::kTn3270Program, option_running_ ? "running" : "stopped");
        return option_running_ != 0;
    }
    if (code == kStillActive) {
        option_running_ = 1;
        return true;
    }
    LogMsg(LOG_ERROR, AREA_ALWAYS, "%s terminated with RC=%d", qor::kTn3270Program,
           static_cast<int>(code));
    option_running_ = 0;
    return false;
}

void CAgentDoc::StopTn3270Option() {
    if (option_running_ == 0)
        return;
    HWND w = FindWindowA(kTn3270WindowClass, kTn3270WindowTitle);
    if (!w) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error terminating Dov3270: Cannot find DOV3270 window...");
        return;
    }
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Terminating Dov3270.exe...");
    PostMessageA(w, WM_CLOSE, 0, 0);
}

bool CAgentDoc::LoadSapIdLibrary() {
    if (sap_loaded_ == 1)
        return true;
    if (sap_disabled_ == 1)
        return false;
    if (!sap_library_) {
        sap_library_.reset(LoadLibraryA(LibraryPath("QorSapId.dll").c_str()));
        if (!sap_library_) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "Cannot load %s, rc = %d", kSapLibraryName,
                   static_cast<int>(GetLastError()));
            return false;
        }
    }
    sap_info_ = qfw::EntryPoint<SapInfoFn>(sap_library_.get(), "GetSAPIdInfo");
    sap_version_ = qfw::EntryPoint<SapVersionFn>(sap_library_.get(), "GetSAPIdDllVersion");
    if (sap_info_ && sap_version_) {
        const char* v = sap_version_();
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Successfully loaded %s.DLL; Version: %s", kSapLibraryName,
               v ? v : "");
        return true;
    }
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Cannot get SAP ID API entry point, rc = %d",
           static_cast<int>(GetLastError()));
    sap_info_ = nullptr;
    sap_version_ = nullptr;
    return false;
}

bool CAgentDoc::GetSapId(HWND window, char out[256]) {
    if (!sap_loaded_ || sap_disabled_ == 1 || !sap_info_)
        return false;
    int32_t request = 5;
    if (sap_selection_ >= kSapSelectionFirst && sap_selection_ <= kSapSelectionLast)
        request = sap_selection_ - kSapSelectionFirst + 1;
    snprintf(sap_code_, sizeof sap_code_, "%02d", static_cast<int>(request));
    out[0] = 0;
    if (sap_info_(window, request, kSapWaitMs, out) == 0)
        return true;
    int32_t second = sap_info_(window, request, kSapWaitMs, out);
    if (second == 0)
        return true;
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Error getting SAP ID info; Rc = %d", static_cast<int>(second));
    return false;
}

void CAgentDoc::SetMainTitle() {
    CAgentApp* app = CAgentApp::Get();
    if (app && app->MainFrame())
        app->MainFrame()->SetCaption(app->citrix() ? kCollectorCitrixCaption : kCollectorCaption);
}

void CAgentDoc::SetStatusPane(int pane, const char* text) {
    CAgentApp* app = CAgentApp::Get();
    if (app && app->MainFrame())
        app->MainFrame()->SetPaneText(pane, text);
}

void CAgentDoc::ShowStateInStatusBar() {
    SetStatusPane(6, active_ == 1 ? "Active" : " Idle ");
}

void CAgentDoc::OnCloseDocument() {
    if (incomplete_ == 1)
        return;
    CAgentApp* app = CAgentApp::Get();
    bool hidden = true;
    if (app) {
        app->NotifyQorSvc(kSvcCollectorStopping);
        hidden = CAgentApp::IsHiddenMode();
        if (!hidden && app->main_hwnd()) {
            WINDOWPLACEMENT wp{};
            wp.length = sizeof wp;
            if (GetWindowPlacement(app->main_hwnd(), &wp)) {
                if (wp.showCmd != SW_SHOWNORMAL)
                    ShowWindow(app->main_hwnd(), SW_RESTORE);
                app->SaveWindowPlacement();
            }
        }
        // The mailbox thread reads the view and calls the handlers: it ends (bounded wait)
        // before anything it uses goes.
        app->StopQorMsgQueue();
    }
    if (!hidden || !app)
        CloseCollectorView();
    else
        EndCollectorIdentity();
    ReleaseHooks();
    if (engine_)
        engine_->Store().CloseAll();
    StopTn3270Option();
    CloseSdsSession();
    if (engine_)
        engine_->Modules().SetSdsRegistrar(nullptr);
    sds_.reset();
    engine_.reset();
    sds_channel_.reset();
    handler_services_.reset();
    if (store_parts_) {
        store_parts_->history.Close();
        store_parts_->arm.Unload();
    }
    store_parts_.reset();
    ReleaseCollectorNetInfo();
    net_ = nullptr;
    iea_.reset();
    qor::ReleaseSharedMemory([app](const char* name, void* address, uint32_t size) {
        if (app && app->shared_memory_locked())
            app->UnlockMemory(name, address, size);
    });
    shared_mapped_ = false;
    if (app)
        app->set_collector_event(nullptr);
    qfw::Document::OnCloseDocument();
}

bool CAgentDoc::CanCloseFrame(qfw::FrameWindow* frame) {
    qor::SharedMemory* m = qor::SharedView();
    if (!m || m->CitrixFlag == 0)
        return qfw::Document::CanCloseFrame(frame);
    m->CitrixUseCount = m->CitrixUseCount - 1;
    if (m->CitrixUseCount > 0) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "CanCloseFrame() Citrix use count %d, cannot close",
               m->CitrixUseCount);
        return false;
    }
    LogMsg(LOG_ERROR, AREA_ALWAYS, "CanCloseFrame() Citrix use count %d, closing Collector.",
           m->CitrixUseCount);
    if (CAgentApp* app = CAgentApp::Get())
        app->DecrementCitrixUserCount();
    return true;
}

qor::CAgentData* CAgentDoc::store() const {
    return engine_ ? &engine_->Store() : nullptr;
}

qor::CBehaviorManager* CAgentDoc::module_store() const {
    return engine_ ? &engine_->Modules() : nullptr;
}

void CAgentDoc::PushHandlerSettings() {
    if (!engine_)
        return;
    qor::HandlerSettings hs;
    hs.InputSympathyTime = static_cast<uint32_t>(input_sympathy_);
    hs.TitleStyle = title_style_;
    hs.SapGuiIdDisable = sap_disabled_;
    hs.EnableResponseTime = response_time_;
    hs.ResolveServerNames = resolve_names_;
    hs.DisplayDebugSegmentation = debug_segmentation_display_;
    hs.LogStatusMsg = log_status_messages_;
    hs.FramesUrlSelect = frames_url_;
    hs.EnableIe5Support = ie5_support_;
    hs.DebugMode = CAgentApp::IsDebugMode();
    engine_->ApplySettings(hs);
}
