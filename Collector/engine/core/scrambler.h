// Scrambled-file format shared by the history files, the behaviour-module files and the
// text settings files. Window-free: builds for Win32 and natively.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

// Format constants: every reader and writer must use the same values, or it cannot read
// the others' files. They are part of the stored format, not secrets.
inline constexpr uint8_t kScramblerKey[4] = {0x5A, 0x17, 0xC3, 0x8E};
inline constexpr uint32_t kScrambleCheckWord = 0x7A4E51C3u;
inline constexpr char kNotScrambledMarker[8] = {'!', 'f', 'o', 'r', 'm', 'a', 't', '!'};
inline constexpr uint32_t kCrc32Initial = 0xFFFFFFFFu;

// Header: seed (plain), check word (scrambled), running state (plain), then the body.
inline constexpr size_t kScrambledHeaderSize = 12;
inline constexpr size_t kScrambledTestSize = 8;

} // namespace qor

// One reflected CRC-32 register step per byte; no initial or final inversion.
uint32_t Crc32Update(const void* data, size_t length, uint32_t state);

// Scramble or unscramble in place, continuing the keystream from state; the two are the
// same operation. Returns the state after the last byte (unchanged for length 0).
uint32_t EncodeKeystream(void* buffer, size_t length, uint32_t state);
uint32_t DecodeKeystream(void* buffer, size_t length, uint32_t state);

// The state EncodeKeystream would return after `length` bytes from `state`, without the
// bytes: the step is affine over GF(2), so it is raised to the power in O(log length).
uint32_t KeystreamStateAfter(uint32_t state, uint64_t length);

// The next seed of this process (the first one depends on the time in seconds).
uint32_t NewEncodingKey();

// Writes a new seed and the scrambled check word into header[0..7] and scrambles
// header[8..length). Returns the keystream state after the last byte; a length below 8
// cannot hold the check word: nothing is written and 0 returned.
uint32_t EncodeBuffer(uint8_t* header, size_t length);

// Checks and unscrambles header[0..length). Returns the state from which the data behind
// continues, or 0 with "!format!" written over header[0..7] when the check word does not
// match. Length below 8 cannot be tested: returns 0 and leaves the buffer alone.
uint32_t DecodeBuffer(uint8_t* header, size_t length);
