// Win32 only: the Collector's end of the terminal option's command pipe. One thread owns
// the pipe: it waits for the option, writes heartbeats and is the only one to disconnect;
// commands from other threads are written whole, one at a time, with a bounded wait.
#pragma once

#include "tn3270_pipe.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace qor {

class Tn3270PipeServer {
public:
    struct Config {
        std::string name = kTn3270PipeName;
        DWORD stepMs = kTn3270HeartbeatStepMs;
        DWORD writeTimeoutMs = 2000;
        std::function<bool()> stopping;                    // the Collector's stop flag
        std::function<void(int level, const char*)> log;   // the Collector's log
    };

    explicit Tn3270PipeServer(Config config);
    ~Tn3270PipeServer();
    Tn3270PipeServer(const Tn3270PipeServer&) = delete;
    Tn3270PipeServer& operator=(const Tn3270PipeServer&) = delete;

    // The thread's body: serves one option after the other until the stop flag is set.
    DWORD Run();
    // Writes one command; false when no option is connected or the write failed.
    bool Send(int32_t code, const std::string& text = std::string());
    bool ready() const { return ready_; }

private:
    bool WaitForClient();
    void Heartbeats();
    bool Write(int32_t code, const std::string& text, DWORD& error);
    void Log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool Stopping() const { return config_.stopping && config_.stopping(); }

    Config config_;
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    HANDLE broken_;  // a command write failed: the pipe thread disconnects
    HANDLE written_;   // completion of the one write in flight
    HANDLE connected_; // completion of the wait for a client
    std::mutex writing_;
    std::atomic<bool> ready_{false};
};

} // namespace qor
