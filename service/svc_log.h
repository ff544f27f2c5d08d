// QorSvc.log: every line opens, appends to and closes the file, prefixed with the local
// date and time. Lines written before the log's folder is known are kept in memory and
// written after the previous log has become QorSvc1.log, so that it is not lost.
// Window-free.
#pragma once

#include <cstdarg>
#include <ctime>
#include <mutex>
#include <string>

namespace qsvc {

inline constexpr char kLogName[] = "QorSvc.log";
inline constexpr char kPreviousLogName[] = "QorSvc1.log";

// One line: the 24-character date text, a blank, the text, a blank and a line break.
std::string FormatLogLine(const std::tm& local, const char* text);

class ServiceLog {
public:
    // Lines held before Open; more are dropped.
    static constexpr size_t kMaxHeld = 16384;

    void Write(const char* text);
    // The log lives in `folder` (ending in a separator) from now on: its QorSvc.log
    // becomes QorSvc1.log and the held lines begin the new one. False when the previous
    // log could not be kept (that is logged too).
    bool Open(const std::string& folder);
    // Where the lines go; empty while they are held.
    std::string path() const;

private:
    void Append(const std::string& path, const std::string& lines);
    mutable std::mutex lock_;
    std::string folder_;
    bool open_ = false;
    std::string held_;
};

ServiceLog& Log();
// SvcLogMessage: formats into 1024 bytes and writes one line.
void SvcLogMessage(const char* format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 1, 2)))
#endif
    ;

} // namespace qsvc
