// Cell texts and row keys from arbitrary input: no overrun, no undefined conversion, and
// the key matchers agree with the key formatter.
#include "view_rules.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12)
        return 0;
    uint32_t pid, tid;
    float ms;
    std::memcpy(&pid, data, 4);
    std::memcpy(&tid, data + 4, 4);
    std::memcpy(&ms, data + 8, 4);
    std::string text(reinterpret_cast<const char*>(data + 12), size - 12);
    text = text.c_str();

    char cell[32];
    qor::FormatNetworkDuration(ms, cell, sizeof cell);
    qor::FormatOptionalDuration(pid, cell, sizeof cell);
    qor::FormatDuration(tid, cell, 5);
    qor::FormatCpi(ms, cell, sizeof cell);

    char key[32];
    qor::FormatRowKey(pid, tid, key, sizeof key);
    if (!qor::KeyMatches(key, pid, tid) || !qor::KeyProcessMatches(key, pid))
        __builtin_trap();
    qor::KeyMatches(text.c_str(), pid, tid);
    qor::KeyProcessMatches(text.c_str(), pid);
    qor::CellTakesText(int(pid % 16), text.c_str(), key);
    qor::IsLostBrowserWindow(text.c_str(), tid);
    return 0;
}
