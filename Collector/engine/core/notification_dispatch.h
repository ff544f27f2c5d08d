// Which handler a private message 1125..1159 runs, with the arguments it gets. The
// table is data so that the dispatcher and its tests read the same thing.
#pragma once

#include "notification_copy.h"

#include <cstdint>
#include <string>

namespace qor {

enum class NotifyAction {
    None,         // left to the framework
    StatusUpdate, // arg: 0 plain status text, 1 status bar set by message
    FtpStart,
    FtpDone,
    FtpCancel,
    KeyStop,
    Scrolling,
    KeyInterrupt, // arg: form
    CustomActivate,
    CustomUpdate,
    CustomComplete, // arg and label
    CustomCompleteAll,
    CustomScrolling,
    PellamActivate,
    PellamComplete, // arg: 1 update, 2 stop, 3 complete
    Mode,           // arg: running mode 0..3
    State,          // arg: 0 idle, 1 active
    NewSettings,
    NewBehaviour,
    ConnectNode,
    UpdateElapsedTime,
    ApplStatusText,
    HttpUrl,
    WindowUrl,
    UpdateWindowTitle,
};

struct DispatchEntry {
    uint32_t message;
    NotifyAction action;
    int arg;
    const char* label;   // only CustomComplete has one
    const char* handler; // for the log and the tests
};

// The entry of `message`; action None for every message outside the table.
const DispatchEntry& DispatchEntryFor(uint32_t message);

// Whether the action reads a notification copy (the rest are posted directly).
bool NeedsCopy(NotifyAction action);

// The document's handlers of the notifications, each given its own copy.
class NotificationHandlers {
public:
    virtual ~NotificationHandlers() = default;
    virtual void OnStatusUpdate(int form, const NotificationCopy& n) = 0;
    virtual void OnFtpStart(const NotificationCopy& n) = 0;
    virtual void OnFtpDone(const NotificationCopy& n) = 0;
    virtual void OnFtpCancel(const NotificationCopy& n) = 0;
    virtual void OnKeyStop(const NotificationCopy& n) = 0;
    virtual void OnScrolling(const NotificationCopy& n) = 0;
    virtual void OnKeyInterrupt(int form, const NotificationCopy& n) = 0;
    virtual void OnCustomActivate(const NotificationCopy& n) = 0;
    virtual void OnCustomUpdate(const NotificationCopy& n) = 0;
    virtual void OnCustomComplete(int form, const char* label, const NotificationCopy& n) = 0;
    virtual void OnCustomCompleteAll(const NotificationCopy& n) = 0;
    virtual void OnCustomScrolling(const NotificationCopy& n) = 0;
    virtual void OnPellamActivate(const NotificationCopy& n) = 0;
    virtual void OnPellamComplete(int kind, const NotificationCopy& n) = 0;
    virtual void OnConnectNode(const NotificationCopy& n) = 0;
    virtual void UpdateElapsedTime(const NotificationCopy& n) = 0;
    // Returns the text for status pane 0 (the caller shows at most 259 characters).
    virtual std::string OnApplStatusText(const NotificationCopy& n) = 0;
    virtual void OnHttpUrl(const NotificationCopy& n) = 0;
    virtual void OnWindowUrl(const NotificationCopy& n) = 0;
    virtual void UpdateWindowTitle(const NotificationCopy& n) = 0;
};

// Runs the handler of a notification action; `status_text` receives the pane 0 text of
// ApplStatusText (cut to 259 characters). False when the action is not a handler's.
bool RunNotificationHandler(const DispatchEntry& e, const NotificationCopy& n,
                            NotificationHandlers& h, std::string* status_text);

} // namespace qor
