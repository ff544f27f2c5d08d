#pragma once

#include "command_map.h"

namespace qfw {

class FrameWindow;

class Document {
public:
    virtual ~Document() = default;
    // False refuses the document (the template then fails the shell command).
    virtual bool OnNewDocument() { return true; }
    virtual void OnCloseDocument() {}
    // Asked before the frame closes; false keeps it open.
    virtual bool CanCloseFrame(FrameWindow*) { return true; }
    CommandMap& commands() { return commands_; }

private:
    CommandMap commands_;
};

} // namespace qfw
