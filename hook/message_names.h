// Names of window messages for trace lines.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor::hook {

struct MessageNameRow {
    const char* name;
    uint32_t message;
};

struct ClassMessageTable {
    const char* className; // compared case-sensitively
    const char* handler;   // name logged by the lookup
    uint32_t low, high;    // the family's bounds, logged only
    const MessageNameRow* rows;
    size_t count;
};

extern const MessageNameRow kStandardMessages[];
extern const size_t kStandardMessageCount;
extern const ClassMessageTable kClassMessageTables[];
extern const size_t kClassMessageTableCount;

// Name of the first row, in table order, whose number is m; nullptr when none.
const char* LookupMessageName(const MessageNameRow* rows, size_t count, uint32_t m);

// Looks up a registered message's name (0xC100 and above); false with *error set when it
// has none.
using RegisteredNameFn = bool (*)(uint32_t m, char* out, size_t cap, uint32_t* error);

// Name of message m sent to a window of class className, into out (at most cap - 1
// characters). Returns out.
const char* GetMessageName(const char* className, uint64_t m, RegisteredNameFn registered,
                           char* out, size_t cap);

} // namespace qor::hook
