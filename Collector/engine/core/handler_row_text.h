// Texts of a new list row: the row key and the local time of day ("hh:mm:ss"). The local
// time is a port: platform/ implements LocalTimeOfDay and LocalTimeOfDayAt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qor {

std::string RowKeyText(uint32_t pid, uint32_t tid);
std::string LocalTimeOfDay();
// The local time of day of a time in seconds since 1970 UTC; false when it has none.
bool LocalTimeOfDayAt(uint32_t unixSeconds, char* text, size_t size);

} // namespace qor
