#include "scrambler.h"

#include "little_endian.h"

#include <cstring>
#include <ctime>

namespace {

using qor::GetLe32;
using qor::PutLe32;

constexpr uint32_t kPolynomial = 0xEDB88320u;

struct Crc32Tables {
    // t[0] is the byte-wise table; t[1..3] let one step take four bytes at once.
    uint32_t t[4][256];
};

constexpr Crc32Tables MakeTables() {
    Crc32Tables tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
        tables.t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (int n = 1; n < 4; ++n)
            tables.t[n][i] = (tables.t[n - 1][i] >> 8) ^ tables.t[0][tables.t[n - 1][i] & 0xFF];
    return tables;
}

constexpr Crc32Tables kTables = MakeTables();

constexpr uint32_t kKeyWord = qor::GetLe32(qor::kScramblerKey);

// The four-byte key through the register in one slice; equal to four byte steps.
inline uint32_t KeyStep(uint32_t state) {
    const uint32_t x = state ^ kKeyWord;
    return kTables.t[3][x & 0xFF] ^ kTables.t[2][(x >> 8) & 0xFF] ^ kTables.t[1][(x >> 16) & 0xFF] ^
           kTables.t[0][x >> 24];
}

uint32_t g_seedState = 0;

} // namespace

uint32_t Crc32Update(const void* data, size_t length, uint32_t state) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i)
        state = (state >> 8) ^ kTables.t[0][(state ^ p[i]) & 0xFF];
    return state;
}

uint32_t EncodeKeystream(void* buffer, size_t length, uint32_t state) {
    uint8_t* p = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < length; ++i) {
        state = KeyStep(state);
        p[i] ^= uint8_t(state >> 16);
    }
    return state;
}

uint32_t DecodeKeystream(void* buffer, size_t length, uint32_t state) {
    return EncodeKeystream(buffer, length, state);
}

namespace {

// x -> M x ^ c over GF(2); M by its columns.
struct AffineMap {
    uint32_t m[32];
    uint32_t c;
};

uint32_t Apply(const AffineMap& f, uint32_t x) {
    uint32_t y = f.c;
    for (int i = 0; x; ++i, x >>= 1)
        if (x & 1)
            y ^= f.m[i];
    return y;
}

// f after g.
AffineMap Compose(const AffineMap& f, const AffineMap& g) {
    AffineMap r;
    for (int i = 0; i < 32; ++i)
        r.m[i] = Apply(f, g.m[i]) ^ f.c;
    r.c = Apply(f, g.c);
    return r;
}

} // namespace

uint32_t KeystreamStateAfter(uint32_t state, uint64_t length) {
    AffineMap step;
    step.c = KeyStep(0);
    for (int i = 0; i < 32; ++i)
        step.m[i] = KeyStep(uint32_t(1) << i) ^ step.c;
    // Powers of one map commute, so the order of the squarings does not matter.
    for (; length; length >>= 1) {
        if (length & 1)
            state = Apply(step, state);
        if (length > 1)
            step = Compose(step, step);
    }
    return state;
}

uint32_t NewEncodingKey() {
    if (g_seedState == 0) {
        uint8_t now[4];
        PutLe32(now, uint32_t(std::time(nullptr)));
        g_seedState = Crc32Update(now, sizeof now, qor::kCrc32Initial);
    }
    static const uint8_t zeros[4] = {0, 0, 0, 0};
    g_seedState = Crc32Update(zeros, sizeof zeros, g_seedState);
    return g_seedState;
}

uint32_t EncodeBuffer(uint8_t* header, size_t length) {
    if (header == nullptr || length < qor::kScrambledTestSize)
        return 0;
    const uint32_t seed = NewEncodingKey();
    PutLe32(header, seed);
    PutLe32(header + 4, qor::kScrambleCheckWord);
    return EncodeKeystream(header + 4, length - 4, seed);
}

uint32_t DecodeBuffer(uint8_t* header, size_t length) {
    if (header == nullptr || length < qor::kScrambledTestSize)
        return 0;
    uint8_t check[4];
    std::memcpy(check, header + 4, sizeof check);
    const uint32_t state = DecodeKeystream(check, sizeof check, GetLe32(header));
    if (GetLe32(check) != qor::kScrambleCheckWord) {
        std::memcpy(header, qor::kNotScrambledMarker, sizeof qor::kNotScrambledMarker);
        return 0;
    }
    std::memset(header, 0, qor::kScrambledTestSize);
    return DecodeKeystream(header + 8, length - 8, state);
}
