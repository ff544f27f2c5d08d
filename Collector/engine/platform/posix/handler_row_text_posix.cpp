#include "handler_row_text.h"
#include "view_rules.h"

#include <ctime>

namespace qor {

bool LocalTimeOfDayAt(uint32_t unixSeconds, char* text, size_t size) {
    const std::time_t t = std::time_t(unixSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return false;
    FormatTimeOfDay(local.tm_hour, local.tm_min, local.tm_sec, text, size);
    return true;
}

std::string LocalTimeOfDay() {
    char text[16];
    if (!LocalTimeOfDayAt(uint32_t(std::time(nullptr)), text, sizeof text))
        return {};
    return text;
}

} // namespace qor
