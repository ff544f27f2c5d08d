// Session control block: the terminal option's record of one emulator connection, with the
// screen image the rules read.
#pragma once

#include <cstdint>

namespace qor::tn {

constexpr int kScreenBytes = 4096;
constexpr int kNameField = 127; // APPLID and TRANID, without terminator

// Client-side option bits.
enum : uint32_t {
    CLIENT_WRITE_SEEN = 0x01,
    CLIENT_FORMATTED = 0x02,
    CLIENT_BINARY = 0x04,
    CLIENT_EOR = 0x08,
    CLIENT_TN3270E = 0x10,
    CLIENT_READ_BUFFER = 0x20,
};

// Host-side option bits.
enum : uint32_t {
    HOST_ASSEMBLING = 0x01,
    HOST_ATTRIBUTES = 0x02,
    HOST_BINARY = 0x04,
    HOST_EOR = 0x08,
    HOST_TN3270E = 0x10,
};

struct Scb {
    Scb* next = nullptr;
    Scb* prev = nullptr;
    uint32_t pid = 0;
    uint32_t tid = 0;
    uint16_t port = 0;
    uint8_t monitored = 0;
    uint32_t clientState = 0;
    uint32_t hostState = 0;
    uint8_t aid = 0;
    uint8_t wcc = 0;
    char program[242] = {};
    char msmId[9] = {};
    char tranId[kNameField + 1] = {};
    char applId[kNameField + 1] = {};
    char tranName[256] = {};
    uint32_t linePos = 0;
    uint8_t screen[kScreenBytes];
    uint8_t attributes[kScreenBytes] = {};
    const uint8_t* hostRecord = nullptr; // the host record being processed, for MSM
    uint32_t hostRecordLength = 0;
    // Record assembly is kept per direction by the session (telnet.h), so that partial
    // records of the two directions never meet in one buffer.
    char terminalType[16] = {'N', 'V', 'T', '\0'};
    int32_t rows = 24;
    int32_t columns = 80;
    int32_t cursorOffset = 0;
    int32_t cursorRow = 1;
    int32_t cursorColumn = 1;
    int32_t searchRow = 0;
    int32_t searchColumn = 0;
    int32_t bufferSize = kScreenBytes;
    uint32_t transactionCounter = 0;
    uint32_t inputTick = 0;
    uint32_t hostTick = 0;

    Scb();
};

// Geometry of the alternate screen of a terminal type, decided by its first 10 characters.
struct ScreenGeometry {
    int32_t rows, columns, bufferSize;
};
// Answers false for a type without an alternate size of its own (rows and columns stay).
bool AlternateGeometry(const char* terminalType, const ScreenGeometry& current,
                       ScreenGeometry& out);

// Blanks the screen image and zeroes the attribute image over the buffer size.
void ClearScreen(Scb& scb);
// Sets the default 24 x 80 screen of 1,920 positions.
void SetDefaultGeometry(Scb& scb);
// Applies the alternate size of the session's terminal model.
void SetAlternateGeometry(Scb& scb);
// Places the cursor at a buffer offset (row and column follow, 1-based).
void SetCursor(Scb& scb, int32_t offset);
// Writes ANSI text into the screen image from row, column (1-based), bounded by the image.
void PutText(Scb& scb, int32_t row, int32_t column, const char* text);

} // namespace qor::tn
