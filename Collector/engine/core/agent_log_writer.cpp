// LogMsg and the writer behind it: one line per call, opened, appended and closed, so
// that every line is in the file when the call returns.
#include "agent_log.h"
#include "agent_log_control.h"
#include "agent_log_platform.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace qor {
namespace {

struct WriterState {
    bool setUp = false;
    bool lockFailed = false;
    bool unwritable = false;
    bool rolled = false; // the next line makes the file again
    char logPath[kLogPathSize] = {};
    char rollPath[kLogPathSize] = {};
    char lastText[kLogTextSize] = {};
};

WriterState g_writer;
std::mutex g_writerGuard;

#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

bool JoinPath(const char* folder, const char* name, char out[kLogPathSize]) {
    const int n = std::snprintf(out, kLogPathSize, "%s%c%s", folder, kSeparator, name);
    return n > 0 && static_cast<size_t>(n) < kLogPathSize;
}

bool SetUp() {
    const AgentLogState& s = AgentLog();
    if (s.folder[0] == '\0')
        return false;
    if (!logsys::CreateLock()) {
        g_writer.lockFailed = true;
        logsys::ReportLockFailure();
        return false;
    }
    if (!JoinPath(s.folder, "QorAgent.log", g_writer.logPath) ||
        !JoinPath(s.folder, "QorAgent1.log", g_writer.rollPath))
        g_writer.unwritable = true;
    g_writer.setUp = true;
    return true;
}

bool SameAsLast(const char* text) {
    return std::strcmp(text, g_writer.lastText) == 0;
}

void RememberLast(const char* text) {
    std::snprintf(g_writer.lastText, sizeof g_writer.lastText, "%s", text);
}

} // namespace

AgentLogState& AgentLog() {
    static AgentLogState state;
    return state;
}

bool SetAgentLogFolder(const char* folder) {
    if (!folder || std::strlen(folder) >= kLogPathSize)
        return false;
    std::strcpy(AgentLog().folder, folder);
    return true;
}

void WriteAppLog(const char* format, va_list args) {
    // One writer at a time within the process: the set-up, the message buffer and the
    // flags are shared; the named lock below serialises the file with other processes.
    std::lock_guard<std::mutex> holdWriter(g_writerGuard);
    if (g_writer.lockFailed || g_writer.unwritable)
        return;
    if (!g_writer.setUp && !SetUp())
        return;
    if (g_writer.unwritable)
        return;

    static char text[kLogTextSize];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    if (n <= 0 || text[0] == '\0')
        return;
    if (SameAsLast(text))
        return;

    const logsys::LockResult got = logsys::TakeLock();
    if (got == logsys::LockResult::Busy)
        return;
    if (got == logsys::LockResult::Failed) {
        logsys::ReleaseLock();
        return;
    }
    const char* status = got == logsys::LockResult::Abandoned ? "ABANDONED" : "";

    if (g_writer.rolled) {
        logsys::CreateLogFile(g_writer.logPath);
        g_writer.rolled = false;
    }
    std::FILE* f = std::fopen(g_writer.logPath, "ab");
    if (!f) {
        g_writer.unwritable = true;
        logsys::ReleaseLock();
        return;
    }

    AgentLogState& s = AgentLog();
    if (s.userName[0] == '\0')
        logsys::ProcessUserName(s.userName, sizeof s.userName);
    const char* monitored = s.monitoredUser ? s.monitoredUser() : nullptr;
    char date[20];
    LogDateText(date, std::time(nullptr));

    static char line[kLogTextSize + 2 * kLogUserSize + 64];
    const size_t len = FormatLogLine(line, sizeof line, logsys::SecondsSinceStart(), date,
                                     ShownUserName(s.userName, monitored),
                                     logsys::CurrentThreadId(), text, status);
    std::fwrite(line, 1, len, f);
    RememberLast(text);

    bool roll = false;
    if (s.sizeLimitKb != 0 && std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        roll = size >= 0 && size / 1024 > s.sizeLimitKb;
    }
    std::fclose(f);
    if (roll) {
        std::remove(g_writer.rollPath);
        std::rename(g_writer.logPath, g_writer.rollPath);
        g_writer.rolled = true;
        RememberLast("");
    }
    logsys::ReleaseLock();
}

void CloseAppLog() {
    std::lock_guard<std::mutex> holdWriter(g_writerGuard);
    if (g_writer.setUp) {
        logsys::CloseLock();
        g_writer.setUp = false;
    }
}

void ResetAppLog() {
    CloseAppLog();
    std::lock_guard<std::mutex> holdWriter(g_writerGuard);
    g_writer.lockFailed = false;
    g_writer.unwritable = false;
    g_writer.logPath[0] = g_writer.rollPath[0] = '\0';
    RememberLast("");
}

void RollLogsAtStart(const char* folder) {
    static const char* const kPairs[][2] = {{"QorAgent.log", "QorAgent1.log"},
                                            {"QorHook.log", "QorHook1.log"}};
    for (const auto& pair : kPairs) {
        char from[kLogPathSize], to[kLogPathSize];
        if (!JoinPath(folder, pair[0], from) || !JoinPath(folder, pair[1], to))
            continue;
        std::remove(to);
        std::rename(from, to);
    }
}

} // namespace qor

void LogMsg(int level, uint32_t area, const char* format, ...) {
    const qor::AgentLogState& s = qor::AgentLog();
    if (!qor::LogLinePasses(level, area, s.traceLevel, s.areaMask))
        return;
    va_list args;
    va_start(args, format);
    qor::WriteAppLog(format, args);
    va_end(args);
}
