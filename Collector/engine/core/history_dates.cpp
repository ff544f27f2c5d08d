#include "history_dates.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace qor {

int64_t DaysFromCivil(const CivilDate& d) {
    const int64_t y = d.Month <= 2 ? d.Year - 1 : d.Year;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (d.Month + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + d.Day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

UtcTime UtcFromMillis(uint64_t ms) {
    const uint64_t secs = ms / 1000;
    UtcTime t;
    t.Date = CivilFromDays(int64_t(secs / 86400));
    const uint64_t rest = secs % 86400;
    t.Hour = int(rest / 3600);
    t.Minute = int(rest / 60 % 60);
    t.Second = int(rest % 60);
    t.Millisecond = int(ms % 1000);
    return t;
}

std::string DayFileName(const CivilDate& d) {
    char name[32];
    std::snprintf(name, sizeof name, "%4.4d%2.2d%2.2d.LOG", d.Year, d.Month, d.Day);
    return name;
}

namespace {

bool ParseDateName(const char* name, CivilDate* d) {
    if (std::strlen(name) < 12)
        return false;
    for (int i = 0; i < 8; ++i)
        if (!std::isdigit(uint8_t(name[i])))
            return false;
    auto num = [&](int from, int n) {
        int v = 0;
        for (int i = from; i < from + n; ++i)
            v = v * 10 + (name[i] - '0');
        return v;
    };
    d->Year = num(0, 4);
    d->Month = num(4, 2);
    d->Day = num(6, 2);
    if (d->Month < 1 || d->Month > 12 || d->Day < 1)
        return false;
    // The day must exist in its month.
    const CivilDate back = CivilFromDays(DaysFromCivil(*d));
    return back.Year == d->Year && back.Month == d->Month && back.Day == d->Day;
}

bool EndsNoCase(const char* s, const char* suffix) {
    const size_t n = std::strlen(s), m = std::strlen(suffix);
    if (n < m)
        return false;
    for (size_t i = 0; i < m; ++i)
        if (std::tolower(uint8_t(s[n - m + i])) != std::tolower(uint8_t(suffix[i])))
            return false;
    return true;
}

} // namespace

int LogFileAgeDays(const char* name, const CivilDate& today) {
    CivilDate d;
    if (!ParseDateName(name, &d))
        return 0;
    const int64_t age = DaysFromCivil(today) - DaysFromCivil(d);
    return age > 0 ? int(age) : 0;
}

RetentionAction RetentionFor(const char* name, bool isDirectory, const CivilDate& today, int days,
                             int* age) {
    *age = 0;
    if (isDirectory)
        return RetentionAction::Skip;
    if (std::strlen(name) >= 3 && std::tolower(uint8_t(name[0])) == 'q' &&
        std::tolower(uint8_t(name[1])) == 'o' && std::tolower(uint8_t(name[2])) == 'r')
        return RetentionAction::Skip;
    if (!EndsNoCase(name, ".log") && !EndsNoCase(name, ".rom"))
        return RetentionAction::WrongType;
    *age = LogFileAgeDays(name, today);
    return *age > days ? RetentionAction::Delete : RetentionAction::Keep;
}

} // namespace qor

namespace qor {

TimeZoneTexts MakeZoneTexts(const ZoneQuery& q) {
    char bias[24];
    if (!q.SystemOk) {
        std::snprintf(bias, sizeof bias, "%d", int(q.LibraryMinutesWest));
        return {q.LibraryName, bias};
    }
    const int32_t total = q.Bias + (q.DaylightNow ? q.DaylightBias : q.StandardBias);
    std::snprintf(bias, sizeof bias, "%+d", int(total));
    return {q.DaylightNow ? q.DaylightName : q.StandardName, bias};
}

} // namespace qor
