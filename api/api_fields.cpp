#include "api_fields.h"

#include <cstring>

namespace qor::api {

namespace {

template <size_t N> void CopyCut(char (&dst)[N], const char* src, size_t maxChars) {
    static_assert(N > 0);
    if (maxChars > N - 1)
        maxChars = N - 1;
    size_t n = 0;
    if (src)
        while (n < maxChars && src[n])
            ++n;
    if (n)
        std::memcpy(dst, src, n);
    dst[n] = 0;
}

} // namespace

void FillApiNotification(NotificationBlock& block, uint32_t pid, uint32_t tid,
                         const char* transaction, const char* module) {
    CopyCut(block.ApiTransaction, transaction, kTransactionMax);
    CopyCut(block.Exe, module, kModuleMax);
    CopyCut(block.Title, kNotAvailable, sizeof kNotAvailable);
    CopyCut(block.Trans, kNotAvailable, sizeof kNotAvailable);
    block.Pid = pid;
    block.Tid = tid;
}

} // namespace qor::api
