#pragma once

#include "command_map.h"
#include "status_bar.h"
#include "window.h"

#include <memory>

namespace qfw {

class Document;
class View;

inline constexpr UINT kFirstViewId = 0xE900; // the first pane of a frame

// Main frame of a single-document program: one document, one view, one status bar.
class FrameWindow : public Window {
public:
    ~FrameWindow() override;
    // Called with the parameters of the window about to be created; false cancels it.
    virtual bool PreCreateWindow(CREATESTRUCTA& cs);
    bool LoadFrame(UINT resource_id, const char* title, Document* doc, std::unique_ptr<View> view);

    Document* GetActiveDocument() const { return document_; }
    View* GetActiveView() const { return view_.get(); }
    // The bar the frame lays out under its view (create it in OnCreate).
    StatusBar* status_bar() { return status_bar_; }
    void SetStatusBar(StatusBar* bar) { status_bar_ = bar; }
    CommandMap& commands() { return commands_; }
    void RecalcLayout();

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // 0 to go on, -1 to fail the creation.
    virtual int OnCreate(CREATESTRUCTA* cs);
    // Asks the document, closes it and destroys the frame.
    virtual void OnClose();
    virtual bool OnQueryEndSession() { return true; }
    virtual void OnEndSession(bool) {}
    void OnNcDestroy() override;

private:
    bool RouteCommand(UINT id);
    Document* document_ = nullptr;
    std::unique_ptr<View> view_;
    StatusBar* status_bar_ = nullptr;
    CommandMap commands_;
    HACCEL accelerators_ = nullptr;
    HMENU menu_ = nullptr;
    bool view_created_ = false;

    friend class WinApp;
};

} // namespace qfw
