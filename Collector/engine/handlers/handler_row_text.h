// Texts of a new list row that the handlers share: the row key and the local time of day.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

std::string RowKeyText(uint32_t pid, uint32_t tid);
std::string LocalTimeOfDay();

} // namespace qor
