// The key of a transaction record: the process and thread that own it, and whether the
// process alone identifies it (the application's "pid only" setting; the thread is then
// not compared).
#pragma once

#include <cstdint>

namespace qor {

struct TransactionKey {
    uint32_t pid = 0;
    uint32_t tid = 0;
    bool pidOnly = false;
};

} // namespace qor
