#include <windows.h>

#include "handler_row_text.h"
#include "view_rules.h"

namespace qor {

std::string RowKeyText(uint32_t pid, uint32_t tid) {
    char key[32];
    FormatRowKey(pid, tid, key, sizeof key);
    return key;
}

std::string LocalTimeOfDay() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char text[16];
    FormatTimeOfDay(t.wHour, t.wMinute, t.wSecond, text, sizeof text);
    return text;
}

} // namespace qor
