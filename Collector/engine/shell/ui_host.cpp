// The Collector's side of its dialogs: what the Preferences sheet asks of the application
// object, the document and the module store, and the Preferences and About commands.
#include "about_dialogs.h"
#include "agent_app.h"
#include "agent_doc.h"
#include "behavior_manager.h"
#include "preferences_sheet.h"
#include "shared_block.h"
#include "ui_calls.h"

namespace {

class CollectorPreferencesHost : public qor::prefs::PreferencesHost {
public:
    explicit CollectorPreferencesHost(CAgentApp& app) : app_(app) {}

    bool PreferencesOpen() override { return app_.preferences_open(); }
    void SetPreferencesOpen(bool open) override { app_.set_preferences_open(open); }
    void Beep(unsigned frequency, unsigned ms) override { qfw::SoundBeep(frequency, ms); }
    int Message(const char* text, unsigned style) override {
        return qfw::ShowMessageBox(app_.main_hwnd(), text, app_.app_title(), style);
    }
    bool CitrixApiLoads() override {
        qfw::UniqueLibrary wfapi(qfw::LoadSystemLibrary("WFAPI.DLL"));
        return static_cast<bool>(wfapi);
    }
    bool CitrixFlag() override { return app_.citrix(); }
    bool FoundOnPath(const char* name, const char* extension) override {
        char found[MAX_PATH];
        char* part = nullptr;
        const DWORD n = SearchPathA(nullptr, name, extension, MAX_PATH, found, &part);
        return n > 0 && n < MAX_PATH;
    }
    uint8_t Tn3270Running() override { return app_.tn3270_running(); }
    void ClearTn3270Running() override { app_.set_tn3270_running(0); }
    int RunningMode() override { return CAgentApp::GetMode(); }
    qor::SettingsRecord Snapshot() override { return app_.settings().Snapshot(); }
    void Store(const qor::SettingsRecord& r) override {
        app_.settings().Update([&](qor::SettingsRecord& x) { x = r; });
    }
    void ReadConfigFile() override { app_.settings().ReadConfigFile(); }
    void WriteConfigFile() override { app_.settings().WriteConfigFile(); }
    void SetTraceCopy(const qor::prefs::TraceCopy& t) override {
        qor::TraceSettings s;
        s.agentLevel = t.agentLevel;
        s.agentMask = t.agentMask;
        s.hookLevel = t.hookLevel;
        s.hookMask = t.hookMask;
        s.moduleCount = t.count;
        s.modules = t.names;
        app_.settings().SetTraceCopies(s);
    }
    qor::SharedMemory* Shared() override { return qor::SharedView(); }
    int ModuleCount() override {
        qor::CBehaviorManager* m = Modules();
        return m ? m->GetModuleCount() : 0;
    }
    std::string ModuleName(int i) override {
        qor::CBehaviorManager* m = Modules();
        return m ? m->GetModuleName(i) : std::string();
    }
    bool UrlOptionsLocked() override {
        qor::CBehaviorManager* m = Modules();
        return m && m->GetUrlOptionsLocked() != 0;
    }
    uint32_t ReadCitrixUserCount() override { return app_.ReadCitrixUserCount(); }
    void DeleteCitrixUserCountFile() override { app_.DeleteCitrixUserCountFile(); }
    bool HasActiveDocument() override { return app_.ActiveDoc() != nullptr; }
    void ReadSettings() override {
        if (CAgentDoc* doc = app_.ActiveDoc())
            doc->ReadSettings();
    }
    bool LoadApplicationData() override {
        CAgentDoc* doc = app_.ActiveDoc();
        return doc && doc->LoadApplicationData();
    }
    void StartSignOnThread() override { app_.StartSignOnThread(); }
    void ResetTrayIcon() override { app_.ResetTrayIcon(); }

private:
    qor::CBehaviorManager* Modules() {
        CAgentDoc* doc = app_.ActiveDoc();
        return doc ? doc->module_store() : nullptr;
    }
    CAgentApp& app_;
};

} // namespace

void CAgentApp::OnPreferences() {
    CollectorPreferencesHost host(*this);
    ShowPreferences(host, main_hwnd());
}

void CAgentApp::OnAppAbout() {
    ShowAboutDialog(main_hwnd(), kVersionText);
}
