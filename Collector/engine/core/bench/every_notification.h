// Handlers for the benchmarks that treat every notification alike: each one reaches Note.
#pragma once

#include "notification_dispatch.h"

#include <string>

namespace qor {

struct EveryNotification : NotificationHandlers {
    virtual void Note(const NotificationCopy& n) = 0;

    void OnStatusUpdate(int, const NotificationCopy& n) override { Note(n); }
    void OnFtpStart(const NotificationCopy& n) override { Note(n); }
    void OnFtpDone(const NotificationCopy& n) override { Note(n); }
    void OnFtpCancel(const NotificationCopy& n) override { Note(n); }
    void OnKeyStop(const NotificationCopy& n) override { Note(n); }
    void OnScrolling(const NotificationCopy& n) override { Note(n); }
    void OnKeyInterrupt(int, const NotificationCopy& n) override { Note(n); }
    void OnCustomActivate(const NotificationCopy& n) override { Note(n); }
    void OnCustomUpdate(const NotificationCopy& n) override { Note(n); }
    void OnCustomComplete(int, const char*, const NotificationCopy& n) override { Note(n); }
    void OnCustomCompleteAll(const NotificationCopy& n) override { Note(n); }
    void OnCustomScrolling(const NotificationCopy& n) override { Note(n); }
    void OnPellamActivate(const NotificationCopy& n) override { Note(n); }
    void OnPellamComplete(int, const NotificationCopy& n) override { Note(n); }
    void OnConnectNode(const NotificationCopy& n) override { Note(n); }
    void UpdateElapsedTime(const NotificationCopy& n) override { Note(n); }
    std::string OnApplStatusText(const NotificationCopy& n) override {
        Note(n);
        return {};
    }
    void OnHttpUrl(const NotificationCopy& n) override { Note(n); }
    void OnWindowUrl(const NotificationCopy& n) override { Note(n); }
    void UpdateWindowTitle(const NotificationCopy& n) override { Note(n); }
};

} // namespace qor
