#include "history_writer.h"

#include <cstring>
#include <vector>

#include "agent_log.h"
#include "little_endian.h"
#include "scrambler.h"

namespace qor {

namespace {

bool HoldsPlainMarker(const uint8_t* header) {
    static const char kMarker[] = "V2.0.3";
    const size_t m = sizeof kMarker - 1;
    for (size_t i = 0; i + m <= kScrambledHeaderSize; ++i)
        if (std::memcmp(header + i, kMarker, m) == 0)
            return true;
    return false;
}

// Writes all of buffer at offset under a byte-range lock; false on a short write.
bool WriteWhole(HistoryFileIo& io, uint64_t offset, const void* buffer, uint32_t n) {
    io.LockRange(offset, n);
    const int64_t w = io.WriteAt(offset, buffer, n);
    io.UnlockRange(offset, n);
    return w == int64_t(n);
}

} // namespace

bool WriteTransactionRecord(const std::string& line, HistoryFileIo& io, uint32_t& historyState) {
    if (line.empty())
        return false;
    LogMsg(LOG_STATE, AREA_ALWAYS, "WriteTransactionRecord() Entry");
    uint8_t header[kScrambledHeaderSize];
    const int64_t got = io.ReadAt(0, header, sizeof header);
    std::vector<uint8_t> body(line.begin(), line.end());
    const uint32_t n = uint32_t(body.size());

    if (got == int64_t(sizeof header)) {
        if (HoldsPlainMarker(header)) {
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "WriteTransactionRecord() Transaction log unencoded, record cannot be written.");
            return false;
        }
        LogMsg(LOG_STATE, AREA_ALWAYS,
               "WriteTransactionRecord() Existing file, reading encryption key from the file.");
        uint32_t s = GetLe32(header + 8);
        if (s != historyState && historyState != 0)
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "WriteTransactionRecord() Current encryption key does not match stored key...");
        s = EncodeKeystream(body.data(), n, s);
        const int64_t size = io.Size();
        if (size < int64_t(sizeof header)) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "WriteTransactionRecord() Error %d SetFilePointer()",
                   int(size));
            return false;
        }
        // The body first: readers go by the header's state, so a short body can be cut off
        // again before the header ever names it.
        if (!WriteWhole(io, uint64_t(size), body.data(), n)) {
            io.Truncate(uint64_t(size));
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "WriteTransactionRecord() Short write, %u bytes taken back", n);
            return false;
        }
        uint8_t updated[kScrambledHeaderSize];
        std::memcpy(updated, header, sizeof updated);
        PutLe32(updated + 8, s);
        if (!WriteWhole(io, 0, updated, sizeof updated)) {
            io.Truncate(uint64_t(size));
            WriteWhole(io, 0, header, sizeof header);
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "WriteTransactionRecord() Header write failed, record taken back");
            return false;
        }
        io.Flush();
        historyState = s;
        return true;
    }
    if (got == 0) {
        LogMsg(LOG_STATE, AREA_ALWAYS,
               "WriteTransactionRecord() New file, generating new encryption key.");
        uint32_t s = EncodeBuffer(header, kScrambledTestSize);
        s = EncodeKeystream(body.data(), n, s);
        PutLe32(header + 8, s);
        if (!WriteWhole(io, sizeof header, body.data(), n) ||
            !WriteWhole(io, 0, header, sizeof header)) {
            io.Truncate(0);
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "WriteTransactionRecord() Short write on a new file, taken back");
            return false;
        }
        io.Flush();
        return true;
    }
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Error reading log file... %d Bytes read", int(got));
    return false;
}

} // namespace qor
