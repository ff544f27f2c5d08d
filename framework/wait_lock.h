// Scoped ownership of a mutex, or of a semaphore used as a lock, taken with a bounded wait.
// An abandoned wait counts as owned: its last owner died, and what it guards is ours now.
// Header-only and exception-free: the hook library uses it too.
#pragma once

#include <windows.h>

namespace qfw {

namespace detail {
struct ReleaseMutexOf {
    static bool Release(HANDLE h) { return ReleaseMutex(h) != 0; }
};
struct ReleaseSemaphoreOf {
    static bool Release(HANDLE h) { return ReleaseSemaphore(h, 1, nullptr) != 0; }
};
} // namespace detail

template <typename Releaser> class BasicWaitLock {
public:
    // A null handle is never owned (its wait result is WAIT_FAILED).
    BasicWaitLock(HANDLE h, DWORD waitMs) : h_(h) {
        result_ = h_ ? WaitForSingleObject(h_, waitMs) : WAIT_FAILED;
        owned_ = result_ == WAIT_OBJECT_0 || result_ == WAIT_ABANDONED;
        if (result_ == WAIT_FAILED)
            error_ = h_ ? GetLastError() : DWORD(ERROR_INVALID_HANDLE);
    }
    ~BasicWaitLock() { Unlock(); }
    BasicWaitLock(const BasicWaitLock&) = delete;
    BasicWaitLock& operator=(const BasicWaitLock&) = delete;

    bool Owned() const { return owned_; }
    explicit operator bool() const { return owned_; }
    bool Abandoned() const { return result_ == WAIT_ABANDONED; }
    // WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT or WAIT_FAILED.
    DWORD WaitResult() const { return result_; }
    // The system error of a failed wait, otherwise 0.
    DWORD WaitError() const { return error_; }
    // Why the wait did not own: its result, or the system error when the wait failed.
    DWORD Why() const { return result_ == WAIT_FAILED ? error_ : result_; }

    // Gives the lock back before the scope ends: false (the reason in GetLastError) when the
    // release failed, true when it succeeded or nothing was owned.
    bool Unlock() {
        if (!owned_)
            return true;
        owned_ = false;
        return Releaser::Release(h_);
    }

private:
    HANDLE h_;
    DWORD result_ = WAIT_FAILED;
    DWORD error_ = 0;
    bool owned_ = false;
};

using MutexLock = BasicWaitLock<detail::ReleaseMutexOf>;
using SemaphoreLock = BasicWaitLock<detail::ReleaseSemaphoreOf>;

} // namespace qfw
