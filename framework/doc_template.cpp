#include "doc_template.h"

#include "app.h"
#include "document.h"
#include "frame.h"
#include "view.h"

namespace qfw {

SingleDocTemplate::SingleDocTemplate(UINT resource_id, DocFactory d, FrameFactory f, ViewFactory v)
    : resource_id_(resource_id), make_doc_(std::move(d)), make_frame_(std::move(f)),
      make_view_(std::move(v)) {}

SingleDocTemplate::~SingleDocTemplate() {
    frame_.reset();
    document_.reset();
}

bool SingleDocTemplate::OpenNewDocument(const char* title) {
    document_ = make_doc_ ? make_doc_() : std::make_unique<Document>();
    frame_ = make_frame_ ? make_frame_() : std::make_unique<FrameWindow>();
    std::unique_ptr<View> view = make_view_ ? make_view_() : nullptr;
    if (view)
        view->AttachDocument(document_.get());
    WinApp* app = WinApp::Current();
    if (app)
        app->quit_on_main_destroy_ = false;
    if (!frame_->LoadFrame(resource_id_, title, document_.get(), std::move(view))) {
        frame_.reset();
        document_.reset();
        return false;
    }
    if (!document_->OnNewDocument()) {
        frame_->Destroy();
        frame_.reset();
        document_.reset();
        return false;
    }
    if (app)
        app->quit_on_main_destroy_ = true;
    return true;
}

void SingleDocTemplate::FrameDestroyed() {}

} // namespace qfw
