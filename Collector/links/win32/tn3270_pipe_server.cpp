#include "tn3270_pipe_server.h"

#include <cstdarg>
#include <cstdio>

namespace qor {

Tn3270PipeServer::Tn3270PipeServer(Config config)
    : config_(std::move(config)), broken_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      written_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      connected_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

Tn3270PipeServer::~Tn3270PipeServer() {
    if (pipe_ != INVALID_HANDLE_VALUE)
        CloseHandle(pipe_);
    CloseHandle(broken_);
    CloseHandle(written_);
    CloseHandle(connected_);
}

void Tn3270PipeServer::Log(int level, const char* format, ...) {
    if (!config_.log)
        return;
    char line[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    config_.log(level, line);
}

bool Tn3270PipeServer::Write(int32_t code, const std::string& text, DWORD& error) {
    uint8_t message[kTn3270MaxMessage];
    const size_t n = EncodeTn3270Message(code, text.data(), text.size(), message);
    std::lock_guard<std::mutex> one(writing_);
    OVERLAPPED ov{};
    ov.hEvent = written_;
    ResetEvent(written_);
    DWORD put = 0;
    error = 0;
    if (!WriteFile(pipe_, message, DWORD(n), &put, &ov)) {
        error = GetLastError();
        if (error != ERROR_IO_PENDING)
            return false;
        // An option that stops reading must not hold the caller (the UI thread) for long.
        if (WaitForSingleObject(written_, config_.writeTimeoutMs) != WAIT_OBJECT_0) {
            CancelIo(pipe_);
            GetOverlappedResult(pipe_, &ov, &put, TRUE);
            error = WAIT_TIMEOUT;
            return false;
        }
        if (!GetOverlappedResult(pipe_, &ov, &put, FALSE)) {
            error = GetLastError();
            return false;
        }
        error = 0;
    }
    return put == n;
}

bool Tn3270PipeServer::WaitForClient() {
    OVERLAPPED ov{};
    ov.hEvent = connected_;
    ResetEvent(connected_);
    if (ConnectNamedPipe(pipe_, &ov))
        return true;
    DWORD err = GetLastError();
    if (err == ERROR_PIPE_CONNECTED) // connected before the wait began
        return true;
    if (err != ERROR_IO_PENDING) {
        Log(1, "Error connecting Tn3270 Named Pipe.rc=%i", int(err));
        return false;
    }
    while (WaitForSingleObject(connected_, config_.stepMs) != WAIT_OBJECT_0) {
        if (Stopping()) {
            CancelIo(pipe_);
            DWORD unused = 0;
            GetOverlappedResult(pipe_, &ov, &unused, TRUE);
            return false;
        }
    }
    DWORD unused = 0;
    if (!GetOverlappedResult(pipe_, &ov, &unused, FALSE)) {
        Log(1, "Error connecting Tn3270 Named Pipe.rc=%i", int(GetLastError()));
        return false;
    }
    return true;
}

void Tn3270PipeServer::Heartbeats() {
    for (;;) {
        DWORD error = 0;
        if (!Write(TN3270_HEARTBEAT, std::string(), error)) {
            Log(1, "The Tn3270 write failed. rc=%i", int(error));
            return;
        }
        for (int step = 1;; ++step) {
            if (WaitForSingleObject(broken_, config_.stepMs) == WAIT_OBJECT_0)
                return; // a command write failed
            if (step >= kTn3270HeartbeatSteps || Stopping())
                break;
        }
    }
}

DWORD Tn3270PipeServer::Run() {
    Log(1, "The Tn3270 Pipe Thread has started..");
    const std::string path = "\\\\.\\pipe\\" + config_.name;
    pipe_ = CreateNamedPipeA(path.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                             PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1,
                             kTn3270PipeOutBuffer, 0, kTn3270PipeClientTimeoutMs, nullptr);
    if (pipe_ == INVALID_HANDLE_VALUE) {
        Log(1, "Error %d creating Tn3270 Named Pipe...", int(GetLastError()));
        return 1;
    }
    Log(1, "The Tn3270 Pipe has been successfully created...");
    // An option restarted by a reload connects again: it is served until the Collector stops.
    while (!Stopping()) {
        Log(1, "Wating for the TN3270 Pipe connection...");
        if (!WaitForClient())
            break;
        Log(1, "The Tn3270 Communication Pipe has been connected...");
        ResetEvent(broken_);
        ready_ = true;
        Heartbeats();
        ready_ = false;
        {
            std::lock_guard<std::mutex> one(writing_);
            DisconnectNamedPipe(pipe_);
        }
    }
    Log(1, "The Tn3270PipeThread has ended.");
    return 0;
}

bool Tn3270PipeServer::Send(int32_t code, const std::string& text) {
    if (!ready_)
        return false;
    Log(2, "Sending TN3270 cmd...");
    DWORD error = 0;
    if (!Write(code, text, error)) {
        Log(1, "Sending TN3270 cmd...Failed");
        ready_ = false;
        SetEvent(broken_);
        return false;
    }
    Log(2, "TN3270 cmd sent");
    return true;
}

} // namespace qor
