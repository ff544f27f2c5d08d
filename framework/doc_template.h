#pragma once

#include "document.h"
#include "frame.h"
#include "view.h"

#include <functional>
#include <memory>
#include <windows.h>

namespace qfw {

// Creates the one document with its frame and view from resource `resource_id` (menu,
// accelerators, icon and the caption string).
class SingleDocTemplate {
public:
    using DocFactory = std::function<std::unique_ptr<Document>()>;
    using FrameFactory = std::function<std::unique_ptr<FrameWindow>()>;
    using ViewFactory = std::function<std::unique_ptr<View>()>;

    SingleDocTemplate(UINT resource_id, DocFactory d, FrameFactory f, ViewFactory v);
    ~SingleDocTemplate();

    // Creates document, frame and view; false (and nothing left) when any refuses.
    bool OpenNewDocument(const char* title);
    Document* document() const { return document_.get(); }
    FrameWindow* frame() const { return frame_.get(); }
    // Called by the frame once its window is gone.
    void FrameDestroyed();
    std::unique_ptr<FrameWindow> TakeFrame() { return std::move(frame_); }

private:
    UINT resource_id_;
    DocFactory make_doc_;
    FrameFactory make_frame_;
    ViewFactory make_view_;
    std::unique_ptr<Document> document_;
    std::unique_ptr<FrameWindow> frame_;
};

} // namespace qfw
