#include "api_fields.h"
#include "text_copy.h"

#include <cstring>

namespace qor::api {

namespace {

} // namespace

void FillApiNotification(NotificationBlock& block, uint32_t pid, uint32_t tid,
                         const char* transaction, const char* module) {
    CopyBounded(block.ApiTransaction, transaction, kTransactionMax);
    CopyBounded(block.Exe, module, kModuleMax);
    CopyBounded(block.Title, kNotAvailable, sizeof kNotAvailable);
    CopyBounded(block.Trans, kNotAvailable, sizeof kNotAvailable);
    block.Pid = pid;
    block.Tid = tid;
}

} // namespace qor::api
