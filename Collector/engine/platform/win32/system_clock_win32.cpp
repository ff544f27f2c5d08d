#include "system_clock.h"

#include <windows.h>

#include <sys/timeb.h>
#include <time.h>

#include "agent_log.h"

namespace qor {

uint32_t SystemClock::Tick() {
    return GetTickCount();
}

uint64_t SystemClock::UtcMillis() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const uint64_t t = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return (t - 116444736000000000ull) / 10000; // 100 ns since 1601 -> ms since 1970
}

namespace {
std::string Narrow(const WCHAR* w) {
    char text[128] = "";
    WideCharToMultiByte(CP_ACP, 0, w, -1, text, sizeof text, nullptr, nullptr);
    return text;
}
} // namespace

ZoneQuery SystemTimeZone::Query() {
    ZoneQuery q{};
    _tzset();
    struct _timeb now;
    _ftime(&now);
    q.LibraryName = _tzname[0] ? _tzname[0] : "";
    q.LibraryMinutesWest = now.timezone;
    TIME_ZONE_INFORMATION tz;
    const DWORD r = GetTimeZoneInformation(&tz);
    q.SystemOk = r != TIME_ZONE_ID_INVALID;
    if (!q.SystemOk) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error getting time zone information...");
        return q;
    }
    const time_t t = time(nullptr);
    const struct tm* local = localtime(&t);
    q.DaylightNow = local && local->tm_isdst > 0;
    q.Bias = tz.Bias;
    q.StandardBias = tz.StandardBias;
    q.DaylightBias = tz.DaylightBias;
    q.StandardName = Narrow(tz.StandardName);
    q.DaylightName = Narrow(tz.DaylightName);
    return q;
}

TimeZoneTexts SystemTimeZone::Current() {
    return MakeZoneTexts(Query());
}

} // namespace qor
