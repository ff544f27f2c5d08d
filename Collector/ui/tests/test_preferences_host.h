// A Preferences host for tests and screenshots: a settings record with its file in a folder
// of the test's, a block of shared memory of its own, a module list, and the configuration
// (Citrix library, terminal option program, running mode) as the test sets it. It records
// beeps, message boxes and the calls of OK's reload.
#pragma once

#include "agent_settings.h"
#include "preferences_command.h"

#include <memory>
#include <string>
#include <vector>

class TestPreferencesHost : public qor::prefs::PreferencesHost {
public:
    explicit TestPreferencesHost(std::string folder);

    bool citrixApi = false, citrixFlag = false, dov3270 = false, zytApi = true;
    uint8_t tn3270Running = 1;
    int mode = qor::prefs::kModeAdmin;
    std::vector<std::string> modules;
    bool urlLocked = false;
    uint32_t userCount = 0;
    bool document = true;

    std::vector<std::string> beeps, messages, calls;
    qor::prefs::TraceCopy trace;
    qor::AgentSettings settings;
    std::unique_ptr<qor::SharedMemory> shared;
    bool open = false;

    std::string SettingsPath() const { return folder_ + "\\QorAgent.Set"; }

    bool PreferencesOpen() override { return open; }
    void SetPreferencesOpen(bool o) override { open = o; }
    void Beep(unsigned f, unsigned ms) override;
    int Message(const char* text, unsigned style) override;
    bool CitrixApiLoads() override { return citrixApi; }
    bool CitrixFlag() override { return citrixFlag; }
    bool FoundOnPath(const char* name, const char* extension) override;
    uint8_t Tn3270Running() override { return tn3270Running; }
    void ClearTn3270Running() override { tn3270Running = 0; }
    int RunningMode() override { return mode; }
    qor::SettingsRecord Snapshot() override { return settings.Snapshot(); }
    void Store(const qor::SettingsRecord& r) override {
        settings.Update([&](qor::SettingsRecord& x) { x = r; });
    }
    void ReadConfigFile() override { settings.ReadConfigFile(SettingsPath().c_str()); }
    void WriteConfigFile() override { settings.WriteConfigFile(SettingsPath().c_str()); }
    void SetTraceCopy(const qor::prefs::TraceCopy& t) override { trace = t; }
    qor::SharedMemory* Shared() override { return shared.get(); }
    int ModuleCount() override { return static_cast<int>(modules.size()); }
    std::string ModuleName(int i) override { return modules.at(static_cast<size_t>(i)); }
    bool UrlOptionsLocked() override { return urlLocked; }
    uint32_t ReadCitrixUserCount() override { return userCount; }
    void DeleteCitrixUserCountFile() override { calls.push_back("DeleteCitrixUserCountFile"); }
    bool HasActiveDocument() override { return document; }
    void ReadSettings() override { calls.push_back("ReadSettings"); }
    bool LoadApplicationData() override {
        calls.push_back("LoadApplicationData");
        return true;
    }
    void StartSignOnThread() override { calls.push_back("StartSignOnThread"); }
    void ResetTrayIcon() override { calls.push_back("ResetTrayIcon"); }

private:
    std::string folder_;
};
