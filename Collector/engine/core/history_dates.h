// Calendar arithmetic for the history files: UTC dates of records and file names, and the
// age of a day file in calendar days. Window-free.
#pragma once

#include <cstdint>
#include <string>

#include "agent_data.h"

namespace qor {

struct CivilDate {
    int Year;
    int Month; // 1..12
    int Day;   // 1..31
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(const CivilDate& d);
CivilDate CivilFromDays(int64_t days);

struct UtcTime {
    CivilDate Date;
    int Hour, Minute, Second, Millisecond;
};
UtcTime UtcFromMillis(uint64_t msSince1970);

// "YYYYMMDD.LOG" of a UTC date.
std::string DayFileName(const CivilDate& d);

// Age in calendar days of a day file named "YYYYMMDD..." against today's local date.
// Names that do not begin with 8 digits of a valid date, or are shorter than 12
// characters, are 0 days old.
int LogFileAgeDays(const char* name, const CivilDate& today);

enum class RetentionAction { Skip, WrongType, Delete, Keep };
// What the daily retention does with one entry of the log folder.
RetentionAction RetentionFor(const char* name, bool isDirectory, const CivilDate& today, int days,
                             int* age);

} // namespace qor

namespace qor {

// What the system said about the time zone when a record was written.
struct ZoneQuery {
    std::string LibraryName; // the run-time library's standard zone name
    int32_t LibraryMinutesWest;
    bool SystemOk; // the system's time-zone query succeeded
    bool DaylightNow;
    int32_t Bias, StandardBias, DaylightBias; // minutes to add to local time to get UTC
    std::string StandardName, DaylightName;
};

// Fields 15 and 16 of the history record. Offsets are printed signed: UTC+1 is "-60".
TimeZoneTexts MakeZoneTexts(const ZoneQuery& q);

} // namespace qor
