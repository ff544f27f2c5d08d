#include "agent_view_host.h"

#include "about_dialogs.h"
#include "agent_app.h"
#include "agent_data.h"
#include "agent_doc.h"
#include "agent_view.h"
#include "main_frame.h"
#include "net_info.h"

#include <memory>

namespace {

class CollectorViewHost : public AgentViewHost {
public:
    qfw::FrameWindow* MainFrame() override {
        CAgentApp* app = CAgentApp::Get();
        return app ? app->main_window() : nullptr;
    }
    const qfw::Profile& Profile() override { return CAgentApp::Get()->profile(); }
    CNetInfo* NetInfo() override {
        CAgentApp* app = CAgentApp::Get();
        if (!net_ && app) {
            net_ = std::make_unique<CNetInfo>(app->citrix_byte());
            net_->Init();
            if (app->citrix()) {
                net_->threshold = uint32_t(app->settings().GetTranThreshold());
                net_->messageSize = uint32_t(app->settings().GetMessageSize());
            }
        }
        return net_.get();
    }
    bool CitrixEdition() override {
        CAgentApp* app = CAgentApp::Get();
        return app && app->citrix();
    }
    bool NormalModeFlag() override { return CAgentApp::IsNormalMode(); }
    int RunningMode() override { return CAgentApp::GetMode(); }
    int32_t MaxDisplayLines() override {
        CAgentApp* app = CAgentApp::Get();
        return app ? app->settings().GetMaxDisplayLines() : 10;
    }
    int32_t TaskbarIcon() override {
        CAgentApp* app = CAgentApp::Get();
        return app ? app->settings().GetTaskbarIcon() : 0;
    }
    // The document's transaction store (full keys, as the view has no pid flag).
    uint32_t GetDownloadTime(uint32_t pid, uint32_t tid) override {
        qor::CAgentData* s = Store();
        return s ? s->GetDownloadTime({pid, tid, false}) : 0;
    }
    uint32_t GetResponseTime(uint32_t pid, uint32_t tid) override {
        qor::CAgentData* s = Store();
        return s ? s->GetResponseTime({pid, tid, false}) : 0;
    }
    void SetTransactionState(uint32_t pid, uint32_t tid, int32_t state) override {
        if (qor::CAgentData* s = Store())
            s->SetTransactionState(pid, tid, state, false);
    }
    void ExcludeCheck(uint32_t pid, uint32_t tid) override {
        if (qor::CAgentData* s = Store())
            s->ExcludeCheck({pid, tid, false});
    }
    void ProcessAliases(uint32_t pid, uint32_t tid) override {
        if (qor::CAgentData* s = Store())
            s->ProcessAliases({pid, tid, false});
    }
    static qor::CAgentData* Store() {
        CAgentApp* app = CAgentApp::Get();
        CAgentDoc* doc = app ? app->ActiveDoc() : nullptr;
        return doc ? doc->store() : nullptr;
    }

    void ShowAuthors() override {
        CAgentApp* app = CAgentApp::Get();
        ShowAuthorsDialog(app ? app->main_hwnd() : nullptr);
    }

    void ReleaseNetInfo() { net_.reset(); }

private:
    std::unique_ptr<CNetInfo> net_;
};

CollectorViewHost& Host() {
    static CollectorViewHost host;
    return host;
}

CAgentView* ActiveView() {
    CAgentApp* app = CAgentApp::Get();
    qfw::FrameWindow* f = app ? app->main_window() : nullptr;
    return f ? static_cast<CAgentView*>(f->GetActiveView()) : nullptr;
}

} // namespace

CAgentView* NewCollectorView() {
    return new CAgentView(Host());
}

void StartCollectorView() {
    CAgentView* view = ActiveView();
    CAgentApp* app = CAgentApp::Get();
    if (!view || !app)
        return;
    HMENU bar = GetMenu(app->main_hwnd());
    if (bar) {
        InsertViewMenus(bar, 1);
        DrawMenuBar(app->main_hwnd());
    }
    view->OnInitialUpdate();
}

void UpdateCollectorViewMenus() {
    if (CAgentView* view = ActiveView())
        view->UpdatePreferencesMenu();
}

void CloseCollectorView() {
    CAgentView* view = ActiveView();
    if (view) {
        if (!CAgentApp::IsHiddenMode())
            view->SaveColumnSettings();
        view->EndIdentityThread();
    }
}

void EndCollectorIdentity() {
    if (CAgentView* view = ActiveView())
        view->EndIdentityThread();
}

CNetInfo* CollectorNetInfo() {
    return Host().NetInfo();
}

void ReleaseCollectorNetInfo() {
    EndCollectorIdentity();
    Host().ReleaseNetInfo();
}

qor::TransactionList* CollectorRows() {
    return ActiveView();
}
