// Window-free rules of the client-identity helper: echo sizes, the performance-index
// schedule and address texts. Shared by CNetInfo and the native tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

// The echo library refuses requests outside 1..65,500 bytes; settings may hold anything.
inline constexpr uint32_t kMinEchoSize = 1;
inline constexpr uint32_t kMaxEchoSize = 65500;
inline constexpr uint32_t kDefaultEchoSize = 1024;
// An index echo waits this long; an unanswered one counts as this many milliseconds.
inline constexpr uint32_t kIndexEchoTimeoutMs = 6000;
// Smallest reply the round-trip log line names.
inline constexpr uint32_t kMinEchoReply = 36;

uint32_t ClampEchoSize(uint32_t size);
// Reply buffer for an echo of size bytes: two payloads and room for the reply headers.
uint32_t EchoReplyBufferSize(uint32_t size);
// Fills size bytes: size - 1 bytes of 'E' and a terminating zero (size >= 1).
void FillEchoPayload(char* buffer, uint32_t size);

// Milliseconds an index echo counts for: no answer is the full time-out, an answer at
// least 1 (a 0 ms reply would read as "not measured").
uint32_t IndexEchoMs(uint32_t replies, uint32_t roundTrip);

// "%d.%d.%d.%d" of an IPv4 address held in network byte order (first byte first).
void FormatDottedAddress(uint32_t address, char* text, size_t size);
// The four bytes of such an address in the order they are printed.
void AddressBytes(uint32_t address, uint8_t bytes[4]);

// The performance index is measured at one transaction start, then the kept value is
// returned for the next threshold - 1 starts.
class IndexSchedule {
public:
    // True when this start measures; false when the kept value is to be returned (the
    // counter then moves on).
    bool StartTransaction(uint32_t threshold);
    // After a measurement: remember the value, count this start.
    void Measured(float index);
    float LastIndex() const { return last_; }
    uint32_t Counter() const { return counter_; }
    void Reset() { counter_ = 0; }

private:
    uint32_t counter_ = 0;
    float last_ = 0.0f;
};

} // namespace qor
