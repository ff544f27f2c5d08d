// What the log writer needs from the system: the clock, ids, the user and the lock that
// serialises writers. Win32 has the named AgentLogMutex; elsewhere a process-local lock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor::logsys {

double SecondsSinceStart();
uint32_t CurrentThreadId();
// The process's user name, "N/A" when it cannot be had.
void ProcessUserName(char* out, size_t size);

enum class LockResult { Taken, Abandoned, Busy, Failed };
// Creates (or opens) the lock; false when it cannot be created.
bool CreateLock();
// Waits up to one second.
LockResult TakeLock();
void ReleaseLock();
void CloseLock();
// Says once that logging is off because the lock could not be made.
void ReportLockFailure();
// Makes the log file at `path` again after a roll, the way files other processes write
// are made.
void CreateLogFile(const char* path);

} // namespace qor::logsys
