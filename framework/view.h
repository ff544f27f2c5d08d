#pragma once

#include "command_map.h"
#include "window.h"

namespace qfw {

class Document;

// The frame's client view; the frame keeps it filling the space above the status bar.
class View : public Window {
public:
    Document* GetDocument() const { return document_; }
    void AttachDocument(Document* d) { document_ = d; }
    // Creates the view as child `id` of the frame.
    virtual bool Create(HWND frame, UINT id);
    CommandMap& commands() { return commands_; }

private:
    Document* document_ = nullptr;
    CommandMap commands_;
};

} // namespace qfw
