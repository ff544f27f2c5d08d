// Scoped wait locks, the entry-point binder and error texts against real kernel objects.
#include "entry_points.h"
#include "error_text.h"
#include "wait_lock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct Mutex {
    HANDLE h = CreateMutexA(nullptr, FALSE, nullptr);
    ~Mutex() { CloseHandle(h); }
};

// True when another thread can take the mutex at once (it is free).
bool FreeForOthers(HANDLE m) {
    bool taken = false;
    std::thread t([&] {
        const DWORD r = WaitForSingleObject(m, 0);
        taken = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
        if (taken)
            ReleaseMutex(m);
    });
    t.join();
    return taken;
}

TEST(WaitLock, OwnsUntilTheScopeEnds) {
    Mutex m;
    {
        qfw::MutexLock lock(m.h, 1000);
        ASSERT_TRUE(lock);
        EXPECT_EQ(lock.WaitResult(), DWORD(WAIT_OBJECT_0));
        EXPECT_FALSE(FreeForOthers(m.h));
    }
    EXPECT_TRUE(FreeForOthers(m.h));
}

TEST(WaitLock, UnlockGivesItBackOnce) {
    Mutex m;
    qfw::MutexLock lock(m.h, 1000);
    ASSERT_TRUE(lock);
    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(lock);
    EXPECT_TRUE(FreeForOthers(m.h));
    // A second release would fail with ERROR_NOT_OWNER: it is not attempted.
    EXPECT_TRUE(lock.Unlock());
}

TEST(WaitLock, AnAbandonedMutexCountsAsOwned) {
    Mutex m;
    std::thread([&] { WaitForSingleObject(m.h, INFINITE); }).join(); // dies holding it
    {
        qfw::MutexLock lock(m.h, 1000);
        EXPECT_TRUE(lock);
        EXPECT_TRUE(lock.Abandoned());
        EXPECT_EQ(lock.WaitResult(), DWORD(WAIT_ABANDONED));
    }
    EXPECT_TRUE(FreeForOthers(m.h));
}

TEST(WaitLock, ABusyMutexIsWaitedForOnlyItsBound) {
    Mutex m;
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread owner([&] {
        WaitForSingleObject(m.h, INFINITE);
        SetEvent(held);
        WaitForSingleObject(done, INFINITE);
        ReleaseMutex(m.h);
    });
    ASSERT_EQ(WaitForSingleObject(held, 10000), DWORD(WAIT_OBJECT_0));
    const DWORD start = GetTickCount();
    {
        qfw::MutexLock lock(m.h, 200);
        EXPECT_FALSE(lock);
        EXPECT_EQ(lock.WaitResult(), DWORD(WAIT_TIMEOUT));
        EXPECT_EQ(lock.Why(), DWORD(WAIT_TIMEOUT));
        EXPECT_GE(GetTickCount() - start, 200u);
    }
    SetEvent(done);
    owner.join();
    CloseHandle(held);
    CloseHandle(done);
}

TEST(WaitLock, ANullHandleIsNeverOwned) {
    qfw::MutexLock lock(nullptr, 0);
    EXPECT_FALSE(lock);
    EXPECT_EQ(lock.WaitResult(), DWORD(WAIT_FAILED));
    EXPECT_EQ(lock.Why(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(WaitLock, ASemaphoreLockGivesItsCountBack) {
    HANDLE s = CreateSemaphoreA(nullptr, 1, 1, nullptr);
    {
        qfw::SemaphoreLock lock(s, 1000);
        ASSERT_TRUE(lock);
        qfw::SemaphoreLock second(s, 0);
        EXPECT_FALSE(second);
    }
    qfw::SemaphoreLock again(s, 0);
    EXPECT_TRUE(again);
    again.Unlock();
    CloseHandle(s);
}

TEST(EntryPoints, BindsWhatTheLibraryHasAndLeavesTheRestNull) {
    HMODULE k = GetModuleHandleA("kernel32.dll");
    ASSERT_NE(k, nullptr);
    using TickFn = DWORD(WINAPI*)();
    auto tick = qfw::EntryPoint<TickFn>(k, "GetTickCount");
    ASSERT_NE(tick, nullptr);
    EXPECT_LE(tick() - GetTickCount(), 1000u);
    TickFn missing = reinterpret_cast<TickFn>(1);
    EXPECT_FALSE(qfw::BindEntryPoint(k, "NoSuchEntryPointAnywhere", missing));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(qfw::EntryPoint<TickFn>(nullptr, "GetTickCount"), nullptr);
}

TEST(ErrorText, TheSystemsTextWithoutItsLineEnd) {
    const std::string text = qfw::ErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
    EXPECT_NE(text, qfw::ErrorText(ERROR_ACCESS_DENIED));
}

} // namespace
