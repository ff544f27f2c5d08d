// The three operations on a scrambled file: write a new one, append to one, read one.
// Buffer-level steps for writers that do their own I/O, and stdio-based file helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scrambler.h"

namespace qor {

// A new file: fills header[0..11] and scrambles body in place; write header then body.
void ScrambleNewFile(uint8_t header[kScrambledHeaderSize], void* body, size_t length);

// An append: continues from the running state in header[8..11], scrambles part in place
// and updates the running state; rewrite the header and append part.
void ScrambleAppend(uint8_t header[kScrambledHeaderSize], void* part, size_t length);

enum class ScrambledKind {
    Scrambled, // check word matched; the body is decoded
    Plain,     // check word did not match: a plain file, content as it stands
    TooShort,  // under 8 bytes: cannot be tested
    OpenFailed,
    IoFailed,
};

// Decodes a scrambled body block by block, continuing one keystream.
class ScrambledReader {
public:
    // Tests the first bytes of a file (at least 8). Returns Scrambled, Plain or TooShort.
    ScrambledKind Begin(const uint8_t* first, size_t length);
    // Unscrambles the next body block in place.
    void Decode(void* block, size_t length) { state_ = DecodeKeystream(block, length, state_); }
    uint32_t State() const { return state_; }

private:
    uint32_t state_ = 0;
};

// Decodes a whole file image. Scrambled: body gets the decoded bytes behind the header.
// Plain: body gets the image unchanged. TooShort: body is cleared.
ScrambledKind UnscrambleImage(const uint8_t* image, size_t length, std::vector<uint8_t>& body);

// File helpers over stdio; paths are 8-bit. They return false on any I/O failure and leave
// an existing file as it was when they cannot start writing.
bool WriteScrambledFile(const char* path, const void* body, size_t length);
// Appends to a scrambled file, creating it when it does not exist. Refuses (false) a file
// that is not scrambled, so that a plain file is never damaged.
bool AppendScrambledFile(const char* path, const void* part, size_t length);
ScrambledKind ReadScrambledFile(const char* path, std::vector<uint8_t>& body);

} // namespace qor
