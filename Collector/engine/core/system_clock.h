// The system's tick count, UTC time and time zone for the store (Win32).
#pragma once

#include "agent_data.h"
#include "history_dates.h"

namespace qor {

class SystemClock : public AgentClock {
public:
    uint32_t Tick() override;
    uint64_t UtcMillis() override;
};

class SystemTimeZone : public TimeZoneSource {
public:
    TimeZoneTexts Current() override;
    // The system's answer as the history formatter sees it.
    static ZoneQuery Query();
};

} // namespace qor
