// The fields one timing-interface call writes into the notification block.
#pragma once

#include "shared_memory.h"

#include <cstdint>

namespace qor::api {

inline constexpr int kTransactionMax = 259; // characters kept of the transaction text
inline constexpr int kModuleMax = 33;       // characters kept of the module text
inline constexpr char kNotAvailable[] = "N/A";

// ApiTransaction, Exe, Title, Trans, Pid and Tid; the mailbox is left to the caller.
// Null texts are written as empty texts.
void FillApiNotification(NotificationBlock& block, uint32_t pid, uint32_t tid,
                         const char* transaction, const char* module);

} // namespace qor::api
