// The log writer's system parts outside Windows: monotonic clock, a process-local lock.
#include "agent_log_platform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace qor::logsys {
namespace {
std::timed_mutex g_lock;
}

double SecondsSinceStart() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<double>(static_cast<uint32_t>(ms)) / 1000.0;
}

uint32_t CurrentThreadId() {
    return static_cast<uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
}

void ProcessUserName(char* out, size_t size) {
    const char* user = std::getenv("USER");
    std::snprintf(out, size, "%s", user && *user ? user : "N/A");
}

bool CreateLock() {
    return true;
}

LockResult TakeLock() {
    return g_lock.try_lock_for(std::chrono::seconds(1)) ? LockResult::Taken : LockResult::Busy;
}

void ReleaseLock() {
    g_lock.unlock();
}
void CloseLock() {}
void ReportLockFailure() {
    std::fputs("Unable to create log mutex, logging aborted!\n", stderr);
}

void CreateLogFile(const char* path) {
    if (std::FILE* f = std::fopen(path, "ab"))
        std::fclose(f);
}

} // namespace qor::logsys
