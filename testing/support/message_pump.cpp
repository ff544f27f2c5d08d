#include "message_pump.h"

namespace qtest {

namespace {
constexpr DWORD kStepMs = 20;
} // namespace

size_t PumpQueued(const MessageFilter& filter, bool translate) {
    size_t n = 0;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        ++n;
        if (filter && filter(m))
            continue;
        if (translate)
            TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return n;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs, const MessageFilter& filter,
               bool translate) {
    const DWORD start = GetTickCount();
    for (;;) {
        PumpQueued(filter, translate);
        if (done())
            return true;
        const DWORD waited = GetTickCount() - start;
        if (waited >= timeoutMs)
            return false;
        const DWORD left = timeoutMs - waited;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, left < kStepMs ? left : kStepMs, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms, const MessageFilter& filter, bool translate) {
    PumpUntil([] { return false; }, ms, filter, translate);
}

} // namespace qtest
