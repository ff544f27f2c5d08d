// One client delivery pipe of the manager: records are queued by the distribution threads
// and written by a thread of the pipe's own, so that a client that stops reading holds up
// nobody but itself.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace sds {

class DeliveryPipe : public std::enable_shared_from_this<DeliveryPipe> {
public:
    // Called on the writer thread when a write fails, before the handle is closed.
    using BrokenFn = std::function<void(HANDLE, DWORD error)>;
    // Called on the writer thread right after the handle is closed.
    using ClosedFn = std::function<void(HANDLE)>;

    // A client whose writer has taken nothing for kStallMs (it reads nothing) counts as
    // stalled: once its queue holds kStalledQueueBytes its records are dropped (and counted)
    // at once, until it takes again, so a stalled client costs its feeders nothing. A client
    // that keeps reading is only slow: its queue grows to kMaxQueuedBytes, and beyond that a
    // record waits for it (at most until it has taken nothing for kStallMs).
    static constexpr size_t kStalledQueueBytes = 2 * 1024 * 1024 + 4096;
    static constexpr size_t kMaxQueuedBytes = 16 * 1024 * 1024;
    static constexpr DWORD kStallMs = 1000;
    static constexpr size_t kBatchBytes = 65536;
    static constexpr size_t kProgressBytes = 8192;

    DeliveryPipe(HANDLE pipe, BrokenFn broken, ClosedFn closed);
    ~DeliveryPipe();
    DeliveryPipe(const DeliveryPipe&) = delete;
    DeliveryPipe& operator=(const DeliveryPipe&) = delete;
    void Start();
    // Queues one record; false when it was dropped or the pipe is gone.
    bool Post(std::vector<char> record);
    // Queues the end-of-pipe record whatever the queue holds and waits, at most waitMs,
    // until it is written.
    bool PostEndAndWait(std::vector<char> record, DWORD waitMs);
    // Closes the handle once the queue is written (or at once when the pipe is broken).
    void CloseWhenDrained();
    uint32_t Dropped() const { return dropped_; }
    HANDLE Handle() const { return pipe_; }

private:
    void Run();
    // Called with cs_ held: wakes the writer when it may be waiting.
    void Wake();
    HANDLE pipe_;
    BrokenFn broken_;
    ClosedFn closed_;
    CRITICAL_SECTION cs_;
    HANDLE work_;  // auto-reset: set when the queue stops being empty or closing begins
    HANDLE space_; // auto-reset: set when the writer takes the queue
    bool stalled_ = false;
    bool writing_ = false;
    DWORD lastTaken_ = 0; // tick of the writer's last take or written piece
    std::deque<std::vector<char>> queue_;
    size_t queuedBytes_ = 0;
    uint64_t posted_ = 0;
    uint64_t written_ = 0;
    bool closing_ = false;
    bool broken_flag_ = false;
    uint32_t dropped_ = 0;
};

} // namespace sds
