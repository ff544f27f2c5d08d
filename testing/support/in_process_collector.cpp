#include "in_process_collector.h"

#include "agent_log_control.h"
#include "collector_profile.h"
#include "message_pump.h"

#include <fstream>
#include <sstream>

namespace qtest {

std::string ReadCollectorLog() {
    std::string path = std::string(qor::AgentLog().folder) + "\\QorAgent.log";
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool InProcessCollector::Start(int mode, const std::function<void(CAgentApp&)>& configure) {
    collector_profile::SetProfileInt("Running Mode", "Mode", static_cast<DWORD>(mode));
    CAgentApp::SetMode(MODE_HIDDEN);
    CAgentApp::SetStartMode(0);
    app_ = std::make_unique<CAgentApp>();
    if (!app_->InitApplication())
        return false;
    if (configure)
        configure(*app_);
    logStart_ = ReadCollectorLog().size();
    return app_->InitInstance();
}

void InProcessCollector::Pump() {
    PumpQueued([this](MSG& m) { return app_->PreTranslateMessage(&m); });
}

void InProcessCollector::Close() {
    if (!app_)
        return;
    if (app_->main_hwnd())
        PostMessageA(app_->main_hwnd(), WM_CLOSE, 0, 0);
    app_->Run();
    app_->ExitInstance();
    app_.reset();
}

std::string InProcessCollector::NewLog() const {
    std::string all = ReadCollectorLog();
    return all.size() > logStart_ ? all.substr(logStart_) : std::string();
}

} // namespace qtest
