// A Preferences host for tests and screenshots: a settings record with its file in a folder
// of the test's, and what every test host records.
#pragma once

#include "agent_settings.h"
#include "recording_preferences_host.h"

#include <string>

class TestPreferencesHost : public RecordingPreferencesHost {
public:
    explicit TestPreferencesHost(std::string folder) : folder_(std::move(folder)) {}

    qor::AgentSettings settings;

    std::string SettingsPath() const { return folder_ + "\\QorAgent.Set"; }

    qor::SettingsRecord Snapshot() override { return settings.Snapshot(); }
    void Store(const qor::SettingsRecord& r) override {
        settings.Update([&](qor::SettingsRecord& x) { x = r; });
    }
    void ReadConfigFile() override { settings.ReadConfigFile(SettingsPath().c_str()); }
    void WriteConfigFile() override { settings.WriteConfigFile(SettingsPath().c_str()); }

private:
    std::string folder_;
};
