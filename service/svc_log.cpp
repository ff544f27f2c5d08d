#include "svc_log.h"

#include <cerrno>
#include <cstdio>

namespace qsvc {

std::string FormatLogLine(const std::tm& t, const char* text) {
    static const char days[] = "SunMonTueWedThuFriSat";
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    int wday = t.tm_wday >= 0 && t.tm_wday < 7 ? t.tm_wday : 0;
    int mon = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
    char date[64];
    std::snprintf(date, sizeof date, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", days + 3 * wday,
                  months + 3 * mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
    std::string line = date;
    line += ' ';
    line += text;
    line += " \n";
    return line;
}

void ServiceLog::Append(const std::string& path, const std::string& lines) {
    if (FILE* f = std::fopen(path.c_str(), "ab")) {
        std::fwrite(lines.data(), 1, lines.size(), f);
        std::fclose(f);
    }
}

void ServiceLog::Write(const char* text) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    std::string line = FormatLogLine(local, text);
    std::lock_guard<std::mutex> hold(lock_);
    if (!open_) {
        if (held_.size() + line.size() <= kMaxHeld)
            held_ += line;
        return;
    }
    Append(folder_ + kLogName, line);
}

bool ServiceLog::Open(const std::string& folder) {
    std::string current = folder + kLogName;
    std::string previous = folder + kPreviousLogName;
    bool kept = true;
    int err = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Without a log here the previous one stays as it is.
        if (FILE* f = std::fopen(current.c_str(), "rb")) {
            std::fclose(f);
            std::remove(previous.c_str());
            if (std::rename(current.c_str(), previous.c_str()) != 0) {
                kept = false;
                err = errno;
            }
        }
        folder_ = folder;
        open_ = true;
        Append(current, held_);
        held_.clear();
    }
    if (!kept)
        SvcLogMessage("Cannot keep the previous log rc=%i: %s to %s", err, current.c_str(),
                      previous.c_str());
    return kept;
}

std::string ServiceLog::path() const {
    std::lock_guard<std::mutex> hold(lock_);
    return open_ ? folder_ + kLogName : std::string();
}

ServiceLog& Log() {
    static ServiceLog log;
    return log;
}

void SvcLogMessage(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Log().Write(text);
}

} // namespace qsvc
