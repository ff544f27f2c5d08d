// The 3270 data stream applied to the screen image of a session: host write commands and
// their orders (output side) and the user's input fields (input side). Each call reads one
// complete record and answers what it was and why it stopped; operands are checked against
// the bytes left before they are read, and no address past the buffer size is followed.
#pragma once

#include "codepages.h"
#include "scb.h"

#include <cstddef>
#include <cstdint>

namespace qor::tn {

// Trace categories of the terminal option.
enum : uint32_t { TRACE_IO = 1, TRACE_BUFFER = 2, TRACE_RULE = 4 };

// Where the processing writes its trace lines.
class TraceOut {
public:
    virtual ~TraceOut() = default;
    virtual uint32_t TraceMask() const = 0;
    virtual void Trace(const char* text) = 0;
    // Formats and writes a line when the mask holds category.
    void Line(uint32_t category, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
};

enum class WriteKind : uint8_t {
    Empty,           // no command byte
    Write,           // W, EW or EWA
    ReadBuffer,      // the next input answers it
    ReadModified,    // RM or RMA
    StructuredField, // WSF
    Unknown,         // not a write command
};

enum class StopReason : uint8_t {
    End,          // the record was used up
    ShortOperand, // an order or field wanted more bytes than were left
    BadAddress,   // an address at or past the buffer size
    BadLength,    // a structured field length under 4 or past the record
};

struct WriteResult {
    WriteKind kind = WriteKind::Empty;
    StopReason stop = StopReason::End;
    bool update = false; // a transaction update follows
};

// A 2-byte buffer address: the 12-bit form when either high bit of the first byte is set.
inline int32_t DecodeAddress(uint8_t first, uint8_t second) {
    if (first & 0xC0)
        return (first & 0x3F) * 64 + (second & 0x3F);
    return first * 256 + second;
}

// True for the attention identifiers a user action sends (NO AID included).
bool KnownAid(uint8_t aid);

// Processes one host record (command first) on scb.
WriteResult HostWrite(Scb& scb, const CodePage& page, const uint8_t* record, size_t length,
                      TraceOut& trace);

// Copies the user's input (the bytes after the AID: cursor address, then data and SBA
// orders) into the screen image. When secret is given (length bytes), the positions of
// input bytes typed into non-display fields are set to 1 there.
StopReason UserInput(Scb& scb, const CodePage& page, const uint8_t* input, size_t length,
                     uint8_t* secret);

// Field attribute that holds for position pos: searched backwards, one lap at most.
// Answers false on a screen without attributes.
bool FieldAttribute(const Scb& scb, int32_t pos, uint8_t& attribute);

} // namespace qor::tn
