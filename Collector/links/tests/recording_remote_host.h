// The application as the remote-control listener sees it, recording what the commands ask
// for; shared by the listener's tests and its timing harness.
#pragma once

#include "manager_standin.h"
#include "remote_listener.h"

#include <mutex>
#include <string>
#include <vector>

namespace remote_test {

struct RecordingHost : qor::RemoteListener::Host {
    int port = manager_test::UnusedPort();
    qor::MemoryProfile profile;
    std::string allowed;
    bool thisMachine = true;
    bool storeOk = true;
    bool tn3270Ok = true;
    mutable std::mutex lock;
    std::vector<int32_t> posts;
    std::vector<int> tn3270;
    std::vector<std::string> modes, applied;
    std::vector<int> stops; // 1 recycle, 0 stop
    int stoppedByCommand = 0;

    int32_t ListenPort() override { return port; }
    qor::Profile& RemoteProfile() override { return profile; }
    std::string AllowedControllersValue() override { return allowed; }
    bool ThisMachineAllowed() override { return thisMachine; }
    std::string SettingsText() override { return "#OK^COLLECTOR_PORT=5001^MODE=1"; }
    bool ApplyAndStoreSettings(const std::string& text) override {
        std::lock_guard<std::mutex> g(lock);
        applied.push_back(text);
        return storeOk;
    }
    std::string StampLastSettingsDate() override { return "12/19/2026 11:40"; }
    int PostCollectorMessage(int32_t code) override {
        std::lock_guard<std::mutex> g(lock);
        posts.push_back(code);
        return 1;
    }
    bool SendTn3270Command(int command) override {
        std::lock_guard<std::mutex> g(lock);
        tn3270.push_back(command);
        return tn3270Ok;
    }
    void ChangeMode(const std::string& request) override {
        std::lock_guard<std::mutex> g(lock);
        modes.push_back(request);
    }
    void SetStoppedByCommand() override { ++stoppedByCommand; }
    bool StopCollector(bool recycle) override {
        std::lock_guard<std::mutex> g(lock);
        stops.push_back(recycle ? 1 : 0);
        return true;
    }
    void StopQorSvc() override {}
    bool CollectorEnding() override { return false; }
    int ListRowCount() override { return 0; }

    template <class T> T Copy(const T& v) const {
        std::lock_guard<std::mutex> g(lock);
        return v;
    }
};

} // namespace remote_test
