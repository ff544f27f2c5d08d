// Settings and parts of the Collector's diagnostic log behind LogMsg (agent_log.h).
// The state is process-wide and set by the code that owns each value: the command line
// (size limit), the settings record (level, mask), the start-up (folder).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace qor {

inline constexpr size_t kLogPathSize = 260;   // folder and file paths, NUL included
inline constexpr size_t kLogTextSize = 14336; // one message, NUL included
inline constexpr size_t kLogUserSize = 260;
inline constexpr size_t kTracedModules = 10;
inline constexpr size_t kTracedModuleName = 32; // NUL included

struct AgentLogState {
    int32_t traceLevel = 1;
    uint32_t areaMask = 0;
    int32_t sizeLimitKb = 0; // kilobytes of 1024 bytes; 0 = no limit
    // Lines are dropped while the folder is empty (before start-up has chosen it).
    char folder[kLogPathSize] = {};
    // The process's user; the writer fills it at its first line when it is empty.
    char userName[kLogUserSize] = {};
    // Consulted when the process runs as "SYSTEM": the user of the last monitored process
    // (may return null or ""), so that the lines show who was being measured. It is called
    // inside the writer and must not log.
    const char* (*monitoredUser)() = nullptr;
};

AgentLogState& AgentLog();
// Bounded copy into AgentLog().folder; false (folder unchanged) when it does not fit.
bool SetAgentLogFolder(const char* folder);

// The filter: level not above the trace level, area 255 or sharing a bit with the mask.
inline bool LogLinePasses(int level, uint32_t area, int32_t traceLevel, uint32_t areaMask) {
    return level <= traceLevel && (area == 255 || (area & areaMask) != 0);
}

// One line: "%014.3f %.19s (%s) [%04x] %s %s\r\n". Returns the length written (the line is
// cut to fit size - 1 characters).
size_t FormatLogLine(char* out, size_t size, double seconds, const char* dateText, const char* user,
                     uint32_t threadId, const char* text, const char* status);
// The first 19 characters of the 24-character date text of t in local time
// ("Wed Jun 30 21:49:08").
void LogDateText(char out[20], std::time_t t);
// The user shown in a line.
const char* ShownUserName(const char* processUser, const char* monitoredUser);

// The log folder from the program's path and the current folder: `log` beside the
// current folder when that folder is a prefix of the program path, else `log` beside the
// program's folder. False when a needed backslash is missing or the result does not fit.
bool ChooseLogFolder(const char* programPath, const char* currentDir, char out[kLogPathSize]);

void WriteAppLog(const char* format, va_list args);
// Releases the mutex; a later line sets the writer up again from the current folder.
void CloseAppLog();
// Forgets everything the writer learnt, as at process start (also the unwritable mark).
void ResetAppLog();
// In the folder: QorAgent.log becomes QorAgent1.log, QorHook.log becomes QorHook1.log.
void RollLogsAtStart(const char* folder);

// Chooses the folder, makes it and tests that QorAgent.log opens there, falling back to the
// temporary folder; sets AgentLog().folder. Win32 only.
bool InitializeAppLog();

struct TraceSettings {
    int32_t agentLevel = 1;
    uint32_t agentMask = 0;
    int32_t hookLevel = 1;
    uint32_t hookMask = 0;
    int32_t moduleCount = 0; // clamped to kTracedModules
    const char (*modules)[kTracedModuleName] = nullptr;
};
const char* TraceLevelName(int32_t level);
// The dump of the trace settings, level 2, all areas.
void LogTraceSettings(const TraceSettings& t);

} // namespace qor
