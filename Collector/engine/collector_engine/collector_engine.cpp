#include "collector_engine.h"

#include "sds_client.h"

namespace qor {

// The module store's rules as the transaction store asks for them.
class CollectorEngine::ModuleRules : public BehaviourRules {
public:
    explicit ModuleRules(CBehaviorManager& modules) : modules_(modules) {}
    bool CheckInclude(int i, const char* title, const char* transaction) override {
        return modules_.CheckInclude(i, transaction ? transaction : "", title ? title : "");
    }
    bool CheckExclude(int i, const char* title, const char* transaction) override {
        return modules_.CheckExclude(i, transaction ? transaction : "", title ? title : "");
    }
    std::string AliasClause(int i, const std::string& t) override {
        return modules_.AliasClause(i, t);
    }
    std::string AliasTitle(int i, const std::string& t) override {
        return modules_.AliasTitle(i, t);
    }
    std::string AliasPhrase(int i, const std::string& t) override {
        return modules_.AliasPhrase(i, t);
    }
    std::string AliasUrl(int i, const std::string& u) override { return modules_.AliasUrl(i, u); }
    bool FindModule(const char* name, int* index, int32_t* appId) override {
        if (modules_.GetModuleCount() <= 0)
            return false;
        int found = 0;
        for (int i = 0; i < modules_.GetModuleCount(); ++i)
            if (modules_.GetModuleName(i) == (name ? name : "")) {
                found = i;
                break;
            }
        *index = found;
        *appId = static_cast<int32_t>(modules_.GetAppId(found));
        return true;
    }

private:
    CBehaviorManager& modules_;
};

CollectorEngine::CollectorEngine(const EnginePorts& ports, const StoreSettings& storeSettings)
    : modules_(std::make_unique<CBehaviorManager>()),
      rules_(std::make_unique<ModuleRules>(*modules_)) {
    StoreEnvironment env;
    env.Clock = ports.Clock;
    env.TimeZone = ports.TimeZone;
    env.Rows = ports.Rows;
    env.Rules = rules_.get();
    env.History = ports.History;
    env.Arm = ports.Arm;
    env.Shared = ports.Shared;
    env.PerformanceIndex = ports.PerformanceIndex;
    store_ = std::make_unique<CAgentData>(env, storeSettings);
    if (ports.Shared)
        sds_ = std::make_unique<ChannelSdsDocument>(
            *store_, ports.Shared->Applications, SdsOptions{}.enableResponseTime, ports.SdsChannel);
    HandlerContext c;
    c.Shared = ports.Shared;
    c.List = ports.Rows;
    c.Store = store_.get();
    c.Behaviour = modules_.get();
    c.Clock = ports.Clock;
    c.Services = ports.Services;
    c.Settings = &settings_;
    handlers_ = std::make_unique<CTransactionHandlers>(c);
}

// The store goes before the module store whose rules it asks.
CollectorEngine::~CollectorEngine() {
    handlers_.reset();
    sds_.reset();
    store_.reset();
}

void CollectorEngine::OnStatusUpdate(int form, const NotificationCopy& n) {
    handlers_->OnStatusUpdate(form, n);
}
void CollectorEngine::OnFtpStart(const NotificationCopy& n) {
    handlers_->OnFtpStart(n);
}
void CollectorEngine::OnFtpDone(const NotificationCopy& n) {
    handlers_->OnFtpDone(n);
}
void CollectorEngine::OnFtpCancel(const NotificationCopy& n) {
    handlers_->OnFtpCancel(n);
}
void CollectorEngine::OnKeyStop(const NotificationCopy& n) {
    handlers_->OnKeyStop(n);
}
void CollectorEngine::OnScrolling(const NotificationCopy& n) {
    handlers_->OnScrolling(n);
}
void CollectorEngine::OnKeyInterrupt(int form, const NotificationCopy& n) {
    handlers_->OnKeyInterrupt(form, n);
}
void CollectorEngine::OnCustomActivate(const NotificationCopy& n) {
    handlers_->OnCustomActivate(n);
}
void CollectorEngine::OnCustomUpdate(const NotificationCopy& n) {
    handlers_->OnCustomUpdate(n);
}
void CollectorEngine::OnCustomComplete(int form, const char* label, const NotificationCopy& n) {
    handlers_->OnCustomComplete(form, label, n);
}
void CollectorEngine::OnCustomCompleteAll(const NotificationCopy& n) {
    handlers_->OnCustomCompleteAll(n);
}
void CollectorEngine::OnCustomScrolling(const NotificationCopy& n) {
    handlers_->OnCustomScrolling(n);
}
void CollectorEngine::OnPellamActivate(const NotificationCopy& n) {
    handlers_->OnPellamActivate(n);
}
void CollectorEngine::OnPellamComplete(int kind, const NotificationCopy& n) {
    handlers_->OnPellamComplete(kind, n);
}
void CollectorEngine::OnConnectNode(const NotificationCopy& n) {
    handlers_->OnConnectNode(n);
}
void CollectorEngine::UpdateElapsedTime(const NotificationCopy& n) {
    handlers_->UpdateElapsedTime(n);
}
std::string CollectorEngine::OnApplStatusText(const NotificationCopy& n) {
    return handlers_->OnApplStatusText(n);
}
void CollectorEngine::OnHttpUrl(const NotificationCopy& n) {
    handlers_->OnHttpUrl(n);
}
void CollectorEngine::OnWindowUrl(const NotificationCopy& n) {
    handlers_->OnWindowUrl(n);
}
void CollectorEngine::UpdateWindowTitle(const NotificationCopy& n) {
    handlers_->UpdateWindowTitle(n);
}

} // namespace qor
