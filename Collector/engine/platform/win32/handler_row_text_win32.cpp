#include <windows.h>

#include "handler_row_text.h"
#include "view_rules.h"

namespace qor {

std::string LocalTimeOfDay() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char text[16];
    FormatTimeOfDay(t.wHour, t.wMinute, t.wSecond, text, sizeof text);
    return text;
}

bool LocalTimeOfDayAt(uint32_t unixSeconds, char* text, size_t size) {
    ULONGLONG ticks = (ULONGLONG(unixSeconds) + 11644473600ULL) * 10000000ULL;
    FILETIME utc{DWORD(ticks), DWORD(ticks >> 32)};
    FILETIME local{};
    SYSTEMTIME st{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st))
        return false;
    FormatTimeOfDay(st.wHour, st.wMinute, st.wSecond, text, size);
    return true;
}

} // namespace qor
