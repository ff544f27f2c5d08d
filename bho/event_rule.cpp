#include "event_rule.h"

namespace zbho {

namespace {

EventAction Post(Msg m) {
    EventAction a;
    a.has_message = true;
    a.message = m;
    return a;
}

// ProgressChange (progress, maximum) of 0 of 0: the page has nothing more to fetch.
bool NothingToFetch(const Event& e) {
    return e.arg_count >= 2 && e.args[0].type == kVariantI4 && e.args[1].type == kVariantI4 &&
           e.args[0].value == 0 && e.args[1].value == 0;
}

} // namespace

EventAction DecideEvent(const Event& e, EventState& state) {
    if (!e.has_params) {
        EventAction a;
        a.invalid = true;
        return a;
    }
    switch (e.dispid) {
    case dispid::OnQuit: {
        EventAction a = Post(Msg::OnQuit);
        a.disconnect = true;
        a.send = true;
        return a;
    }
    case dispid::BeforeNavigate:
    case dispid::BeforeNavigate2:
        state.navigating = true;
        return Post(Msg::BeforeNavigate);
    case dispid::NavigateComplete:
    case dispid::NavigateComplete2:
        state.document_complete = false;
        return {};
    case dispid::DocumentComplete:
        state.document_complete = true;
        state.navigating = false;
        return Post(Msg::DocumentComplete);
    case dispid::DownloadComplete:
        return Post(Msg::DownloadComplete);
    case dispid::DownloadBegin:
        return Post(Msg::BeginDownload);
    case dispid::TitleChange:
        return Post(Msg::TitleUpdate);
    case dispid::ProgressChange: {
        EventAction a = Post(Msg::ProgressUpdate);
        a.ask_ready_state = NothingToFetch(e) && !state.navigating;
        return a;
    }
    default:
        return {};
    }
}

bool ReadyStateMessage(int32_t ready_state, Msg& message) {
    if (ready_state == kReadyInteractive)
        message = Msg::ReadyStateInteractive;
    else if (ready_state == kReadyComplete)
        message = Msg::ReadyStateComplete;
    else
        return false;
    return true;
}

} // namespace zbho
