// The Collector's command pipe to the terminal option: its name, the command codes, the
// message limits and the one message layout both ends share (a 32-bit little-endian code,
// then for code 20 the text, without terminator). Window-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qor {

inline constexpr char kTn3270PipeName[] = "ZYT_TN3270_PIPE";
inline constexpr char kTn3270PipePath[] = "\\\\.\\pipe\\ZYT_TN3270_PIPE";

enum Tn3270Command : int32_t {
    TN3270_NEW_RULES = 10,
    TN3270_REPLACE_BM = 20,
    TN3270_DEL_MB = 30,
    TN3270_SHUTDOWN = 40,
    TN3270_IDLE = 50,
    TN3270_ACTIVATE = 60,
    TN3270_ACTIVATE_ALSO = 70,
    TN3270_SETTINGS = 80,
    TN3270_HEARTBEAT = 90,
};

inline constexpr size_t kTn3270CodeBytes = 4;
inline constexpr size_t kTn3270MaxText = 1023;
// What the option reads at most in one message: the code and 1,024 text bytes.
inline constexpr size_t kTn3270MaxMessage = 1028;
inline constexpr uint32_t kTn3270PipeOutBuffer = 4048;
inline constexpr uint32_t kTn3270PipeClientTimeoutMs = 10000;
// Heartbeat: every kTn3270HeartbeatSteps steps, every step once the Collector is stopping.
inline constexpr uint32_t kTn3270HeartbeatStepMs = 1000;
inline constexpr int kTn3270HeartbeatSteps = 6;
// The option waits this long before each attempt to reach the pipe.
inline constexpr uint32_t kTn3270ReconnectMs = 5000;

struct Tn3270Message {
    int32_t code = 0;
    size_t textLength = 0;
    char text[kTn3270MaxMessage - kTn3270CodeBytes + 1] = {}; // always terminated
};

// Lays a command out in out (kTn3270MaxMessage bytes): the code and the text cut to
// kTn3270MaxText characters. Answers the message length.
inline size_t EncodeTn3270Message(int32_t code, const char* text, size_t length, uint8_t* out) {
    const uint32_t u = static_cast<uint32_t>(code);
    for (size_t i = 0; i < kTn3270CodeBytes; ++i)
        out[i] = static_cast<uint8_t>(u >> (8 * i));
    if (!text)
        length = 0;
    if (length > kTn3270MaxText)
        length = kTn3270MaxText;
    if (length)
        std::memcpy(out + kTn3270CodeBytes, text, length);
    return kTn3270CodeBytes + length;
}

// Reads one received message; false for one shorter than a code or longer than the limit.
inline bool DecodeTn3270Message(const uint8_t* data, size_t n, Tn3270Message& out) {
    if (n < kTn3270CodeBytes || n > kTn3270MaxMessage)
        return false;
    uint32_t u = 0;
    for (size_t i = 0; i < kTn3270CodeBytes; ++i)
        u |= static_cast<uint32_t>(data[i]) << (8 * i);
    out.code = static_cast<int32_t>(u);
    out.textLength = n - kTn3270CodeBytes;
    std::memcpy(out.text, data + kTn3270CodeBytes, out.textLength);
    out.text[out.textLength] = 0;
    return true;
}

} // namespace qor
