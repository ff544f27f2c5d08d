// The notification channel of a timing harness, inside its own process: the shared block,
// event and mutex under names of this process, a hidden window as the mailbox's target and
// the mailbox thread. The writers get names() on their command lines.
#pragma once

#include <windows.h>

#include "mailbox.h"
#include "shared_block.h"

#include <memory>
#include <string>

namespace qtest {

class BenchChannel {
public:
    // Objects named prefix.DAT.<pid>, prefix.EVENT.<pid>, prefix.MUTEX.<pid>; the window's
    // class is prefixWindow, its procedure proc.
    BenchChannel(const std::string& prefix, WNDPROC proc)
        : tag_(std::to_string(GetCurrentProcessId())), mapping_(prefix + ".DAT." + tag_),
          event_name_(prefix + ".EVENT." + tag_), mutex_(prefix + ".MUTEX." + tag_),
          class_(prefix + "Window"), proc_(proc) {}
    BenchChannel(const BenchChannel&) = delete;
    BenchChannel& operator=(const BenchChannel&) = delete;

    ~BenchChannel() {
        if (mailbox_) {
            mailbox_->Stop();
            mailbox_->Join(5000);
        }
        if (mapped_)
            qor::ReleaseSharedMemory();
        if (event_)
            CloseHandle(event_);
    }

    // False when the block cannot be made.
    bool Open() {
        if (qor::CreateSharedMemory(mapping_.c_str()) != 0)
            return false;
        mapped_ = true;
        event_ = qor::CreateChannelEvent(event_name_.c_str());
        WNDCLASSA wc{};
        wc.lpfnWndProc = proc_;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = class_.c_str();
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, wc.lpszClassName, "bench", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, wc.hInstance, nullptr);
        qor::Mailbox::Config c;
        c.names.mapping = mapping_.c_str();
        c.names.event = event_name_.c_str();
        c.names.mutex = mutex_.c_str();
        const HWND window = window_;
        c.target = [window] { return window; };
        c.view = [] { return qor::SharedView(); };
        mailbox_ = std::make_unique<qor::Mailbox>(c);
        mailbox_->Start(nullptr);
        Sleep(200);
        return true;
    }

    // The queued messages: the mailbox's to handlers, the others to their windows. True
    // when there was any.
    bool Pump(qor::NotificationHandlers& handlers) {
        bool any = false;
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            if (m.message >= qor::kFirstDispatchedMessage &&
                m.message <= qor::kLastDispatchedMessage) {
                std::string pane;
                qor::DispatchFromMailbox(*mailbox_, m.message, m.wParam, handlers, &pane);
            } else {
                DispatchMessageA(&m);
            }
        }
        return any;
    }

    // "mapping event mutex ", as the writers take them.
    std::string names() const { return mapping_ + " " + event_name_ + " " + mutex_ + " "; }
    const std::string& tag() const { return tag_; }
    HWND window() const { return window_; }
    HANDLE event() const { return event_; }
    qor::Mailbox& mailbox() { return *mailbox_; }

private:
    std::string tag_, mapping_, event_name_, mutex_, class_;
    WNDPROC proc_;
    bool mapped_ = false;
    HANDLE event_ = nullptr;
    HWND window_ = nullptr;
    std::unique_ptr<qor::Mailbox> mailbox_;
};

} // namespace qtest
