// What the Preferences tests' hosts share: the configuration as the test sets it (Citrix
// library, terminal option program, running mode), a block of shared memory of its own, a
// module list, and a record of beeps, message boxes and the calls of OK's reload. Where the
// settings record and its file live is the derived host's.
#pragma once

#include "preferences_command.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class RecordingPreferencesHost : public qor::prefs::PreferencesHost {
public:
    RecordingPreferencesHost() : shared(std::make_unique<qor::SharedMemory>()) {
        std::memset(shared.get(), 0, sizeof *shared);
    }

    bool citrixApi = false, citrixFlag = false, dov3270 = false, zytApi = true;
    uint8_t tn3270Running = 1;
    int mode = qor::prefs::kModeAdmin;
    std::vector<std::string> modules;
    bool urlLocked = false;
    uint32_t userCount = 0;
    bool document = true;

    std::vector<std::string> beeps, messages, calls;
    qor::prefs::TraceCopy trace;
    std::unique_ptr<qor::SharedMemory> shared;
    bool open = false;

    bool Called(const std::string& c) const {
        return std::find(calls.begin(), calls.end(), c) != calls.end();
    }

    bool PreferencesOpen() override { return open; }
    void SetPreferencesOpen(bool o) override { open = o; }
    void Beep(unsigned f, unsigned ms) override {
        beeps.push_back(std::to_string(f) + " " + std::to_string(ms));
    }
    int Message(const char* text, unsigned) override {
        messages.push_back(text);
        return 1;
    }
    bool CitrixApiLoads() override { return citrixApi; }
    bool CitrixFlag() override { return citrixFlag; }
    bool FoundOnPath(const char* name, const char*) override {
        return std::strcmp(name, "DOV3270") == 0 ? dov3270 : zytApi;
    }
    uint8_t Tn3270Running() override { return tn3270Running; }
    void ClearTn3270Running() override { tn3270Running = 0; }
    int RunningMode() override { return mode; }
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
};
