// Layout of one log line, the shown user and the choice of the log folder.
#include "agent_log_control.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace qor {

size_t FormatLogLine(char* out, size_t size, double seconds, const char* dateText, const char* user,
                     uint32_t threadId, const char* text, const char* status) {
    if (size == 0)
        return 0;
    const int n = std::snprintf(out, size, "%014.3f %.19s (%s) [%04x] %s %s\r\n", seconds, dateText,
                                user, static_cast<unsigned>(threadId), text, status);
    if (n < 0) {
        out[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

void LogDateText(char out[20], std::time_t t) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tmv{};
#if defined(_WIN32)
    const std::tm* p = std::localtime(&t);
    if (p)
        tmv = *p;
#else
    localtime_r(&t, &tmv);
#endif
    const int wd = tmv.tm_wday >= 0 && tmv.tm_wday < 7 ? tmv.tm_wday : 0;
    const int mo = tmv.tm_mon >= 0 && tmv.tm_mon < 12 ? tmv.tm_mon : 0;
    std::snprintf(out, 20, "%s %s %2d %02d:%02d:%02d", kDays[wd], kMonths[mo], tmv.tm_mday % 100,
                  tmv.tm_hour % 100, tmv.tm_min % 100, tmv.tm_sec % 100);
}

const char* ShownUserName(const char* processUser, const char* monitoredUser) {
    if (processUser && std::strcmp(processUser, "SYSTEM") == 0 && monitoredUser &&
        monitoredUser[0] != '\0')
        return monitoredUser;
    return processUser && processUser[0] ? processUser : "N/A";
}

namespace {

bool PrefixIgnoringCase(const char* prefix, const char* text) {
    for (; *prefix; ++prefix, ++text) {
        if (*text == '\0')
            return false;
        if (std::tolower(static_cast<unsigned char>(*prefix)) !=
            std::tolower(static_cast<unsigned char>(*text)))
            return false;
    }
    return true;
}

// out := the first keep characters of base, then tail; false when it does not fit.
bool Compose(const char* base, size_t keep, const char* tail, char out[kLogPathSize]) {
    const size_t t = std::strlen(tail);
    if (keep + t + 1 > kLogPathSize)
        return false;
    std::memmove(out, base, keep);
    std::memcpy(out + keep, tail, t + 1);
    return true;
}

} // namespace

bool ChooseLogFolder(const char* programPath, const char* currentDir, char out[kLogPathSize]) {
    if (!programPath || !currentDir)
        return false;
    if (PrefixIgnoringCase(currentDir, programPath)) {
        const char* slash = std::strrchr(currentDir, '\\');
        if (!slash)
            return false;
        return Compose(currentDir, static_cast<size_t>(slash - currentDir) + 1, "log", out);
    }
    const char* progSlash = std::strrchr(programPath, '\\');
    if (!progSlash)
        return false;
    const size_t folderLen = static_cast<size_t>(progSlash - programPath);
    const char* slash = nullptr;
    for (size_t i = folderLen; i-- > 0;) {
        if (programPath[i] == '\\') {
            slash = programPath + i;
            break;
        }
    }
    if (!slash)
        return Compose(programPath, folderLen, "..\\log", out);
    return Compose(programPath, static_cast<size_t>(slash - programPath) + 1, "log", out);
}

} // namespace qor
