#include "message_names.h"

#include "bounded_text.h"

#include <cstdio>
#include <cstring>

namespace qor::hook {

const char* LookupMessageName(const MessageNameRow* rows, size_t count, uint32_t m) {
    // The tables are short and not all in ascending order: a plain walk keeps the first
    // row in table order.
    for (size_t i = 0; i < count; ++i)
        if (rows[i].message == m)
            return rows[i].name;
    return nullptr;
}

const char* GetMessageName(const char* className, uint64_t m, RegisteredNameFn registered,
                           char* out, size_t cap) {
    if (m > 0xFFFF) {
        std::snprintf(out, cap, "NO_MESSAGE[0x%04llX]", (unsigned long long)m);
        return out;
    }
    const uint32_t msg = uint32_t(m);
    if (msg >= 0x400 && msg < 0x8000 && className) {
        for (size_t i = 0; i < kClassMessageTableCount; ++i) {
            const ClassMessageTable& t = kClassMessageTables[i];
            if (std::strcmp(className, t.className) != 0)
                continue;
            const char* name = LookupMessageName(t.rows, t.count, msg);
            if (name)
                CopyBounded(out, cap - 1, name);
            else
                std::snprintf(out, cap, "WM_USER+%u[0x%04X]", msg - 0x400, msg);
            return out;
        }
    }
    if (msg < 0x400) {
        const char* name = LookupMessageName(kStandardMessages, kStandardMessageCount, msg);
        if (name)
            CopyBounded(out, cap - 1, name);
        else
            std::snprintf(out, cap, "WM_ERROR[0x%04X]", msg);
    } else if (msg < 0x8000) {
        std::snprintf(out, cap, "WM_USER+%u[0x%04X]", msg - 0x400, msg);
    } else if (msg < 0xC100) {
        std::snprintf(out, cap, "WM_APP+%u[0x%04X]", msg - 0x8000, msg);
    } else {
        char name[256];
        uint32_t error = 0;
        if (registered && registered(msg, name, sizeof name, &error))
            CopyBounded(out, cap - 1, name);
        else
            std::snprintf(out, cap, "WRM[0x%04X]Error:%u", msg, unsigned(error));
    }
    return out;
}

} // namespace qor::hook
