#include "net_metrics.h"

#include <cstdio>
#include <cstring>

namespace qor {

uint32_t ClampEchoSize(uint32_t size) {
    if (size < kMinEchoSize)
        return kMinEchoSize;
    if (size > kMaxEchoSize)
        return kMaxEchoSize;
    return size;
}

uint32_t EchoReplyBufferSize(uint32_t size) {
    return 2 * size + 96;
}

void FillEchoPayload(char* buffer, uint32_t size) {
    if (size == 0)
        return;
    std::memset(buffer, 'E', size - 1);
    buffer[size - 1] = '\0';
}

uint32_t IndexEchoMs(uint32_t replies, uint32_t roundTrip) {
    if (replies == 0)
        return kIndexEchoTimeoutMs;
    return roundTrip == 0 ? 1 : roundTrip;
}

void AddressBytes(uint32_t address, uint8_t bytes[4]) {
    std::memcpy(bytes, &address, 4);
}

void FormatDottedAddress(uint32_t address, char* text, size_t size) {
    if (size == 0)
        return;
    uint8_t b[4];
    AddressBytes(address, b);
    std::snprintf(text, size, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

bool IndexSchedule::StartTransaction(uint32_t threshold) {
    if (counter_ > 0 && counter_ < threshold) {
        ++counter_;
        return false;
    }
    counter_ = 0;
    return true;
}

void IndexSchedule::Measured(float index) {
    ++counter_;
    last_ = index;
}

} // namespace qor
