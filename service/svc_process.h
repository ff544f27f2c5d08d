// The state of the service process that its threads share: the watch state, the launched
// Collector, its windows and the parameters it is started with.
#pragma once

#include "handle.h"
#include "watch.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

struct CollectorWindows {
    HWND by_title = nullptr;
    HWND by_reply = nullptr;
};

struct ServiceProcess {
    std::atomic<int> collectorstate{qsvc::kUnwatched};
    std::atomic<bool> running{false};
    std::atomic<bool> launched{false};
    bool broadcast_done = false;
    // The windows of the Collector process (only its own ones are kept).
    std::atomic<HWND> window_by_title{nullptr};
    std::atomic<HWND> window_by_reply{nullptr};
    // Replies from windows of other processes (the latest few): a Collector that
    // restarted itself may be adopted from one of them.
    static constexpr size_t kMaxOtherReplies = 8;
    std::mutex other_lock;
    std::vector<HWND> other_replies;
    std::atomic<DWORD> message_thread_id{0};
    // The Collector process being watched (launched, or adopted).
    qfw::UniqueHandle collector;
    std::atomic<DWORD> collector_pid{0};
    DWORD launch_tick = 0;
    qsvc::ProcessClock at_launch, now;
    std::string parameters;           // from the service start arguments
    std::string folder;               // of the program, with its backslash
    std::string configured;           // from the binary path
    int start_counter = 0;
    UINT wm_svc = 0, wm_svc2 = 0;
    qfw::UniqueHandle start_event;    // set by ServiceMain
    qfw::UniqueHandle stop_event;     // set when the dispatcher has returned
    qfw::UniqueHandle reply_event;    // set by the message thread on every reply
    CRITICAL_SECTION launch_lock;     // a launch and the close at stop exclude each other
};

ServiceProcess& Process();

// Runs the program as the service (the Part of the command line without a command word).
int RunAsService(int argc, char** argv);
