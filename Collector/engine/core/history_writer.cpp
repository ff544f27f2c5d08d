#include "history_writer.h"

#include <algorithm>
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

// Records end in CR LF; the body of a torn record is looked for this far back.
constexpr uint32_t kTailWindow = 8192;

bool WriteWhole(HistoryFileIo& io, uint64_t offset, const void* buffer, uint32_t n) {
    return io.WriteAt(offset, buffer, n) == int64_t(n);
}

// The file's seed, its length after the last whole record (a torn one cut off) and the
// state there. False: the file cannot be continued (nothing was changed).
bool Resync(HistoryFileIo& io, int64_t size, HistoryAppendState& st) {
    uint8_t header[kScrambledHeaderSize];
    const int64_t got = io.ReadAt(0, header, sizeof header);
    if (got != int64_t(sizeof header)) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error reading log file... %d Bytes read", int(got));
        return false;
    }
    if (HoldsPlainMarker(header)) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "WriteTransactionRecord() Transaction log unencoded, record cannot be written.");
        return false;
    }
    LogMsg(LOG_STATE, AREA_ALWAYS,
           "WriteTransactionRecord() Existing file, reading encryption key from the file.");
    const uint32_t seed = GetLe32(header);
    const uint64_t body = uint64_t(size) - kScrambledHeaderSize;
    // The body's keystream starts behind the check word.
    auto stateAt = [&](uint64_t bodyBytes) {
        return KeystreamStateAfter(seed, kScrambledHeaderSize - kScrambledTestSize + bodyBytes);
    };
    uint64_t whole = body;
    if (body > 0) {
        const uint32_t k = uint32_t(std::min<uint64_t>(body, kTailWindow));
        std::vector<uint8_t> tail(k);
        if (io.ReadAt(uint64_t(size) - k, tail.data(), k) != int64_t(k)) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "Error reading log file... %d Bytes read", -1);
            return false;
        }
        DecodeKeystream(tail.data(), k, stateAt(body - k));
        if (k < 2 || tail[k - 2] != '\r' || tail[k - 1] != '\n') {
            size_t end = k;
            while (end >= 2 && !(tail[end - 2] == '\r' && tail[end - 1] == '\n'))
                --end;
            if (end >= 2)
                whole = body - k + end;
            else if (k == body)
                whole = 0;
        }
    }
    if (whole != body) {
        const uint64_t cut = kScrambledHeaderSize + whole;
        if (!io.Truncate(cut)) {
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "WriteTransactionRecord() Torn last record of %u bytes cannot be cut off",
                   unsigned(body - whole));
            return false;
        }
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "WriteTransactionRecord() Torn last record of %u bytes cut off",
               unsigned(body - whole));
    }
    st.seed = seed;
    st.size = int64_t(kScrambledHeaderSize + whole);
    st.state = stateAt(whole);
    if (GetLe32(header + 8) != st.state)
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "WriteTransactionRecord() Current encryption key does not match stored key...");
    return true;
}

} // namespace

bool WriteTransactionRecord(const std::string& line, HistoryFileIo& io, HistoryAppendState& st) {
    if (line.empty())
        return false;
    LogMsg(LOG_STATE, AREA_ALWAYS, "WriteTransactionRecord() Entry");
    std::vector<uint8_t> body(line.begin(), line.end());
    const uint32_t n = uint32_t(body.size());
    int64_t size = io.Size();
    if (size < 0) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "WriteTransactionRecord() Error %d SetFilePointer()",
               int(size));
        return false;
    }
    if (size == 0) {
        LogMsg(LOG_STATE, AREA_ALWAYS,
               "WriteTransactionRecord() New file, generating new encryption key.");
        uint8_t header[kScrambledHeaderSize];
        uint32_t s = EncodeBuffer(header, kScrambledTestSize);
        s = EncodeKeystream(body.data(), n, s);
        PutLe32(header + 8, s);
        if (!io.LockRange(0, sizeof header + n)) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "WriteTransactionRecord() File range cannot be locked");
            return false;
        }
        if (!WriteWhole(io, sizeof header, body.data(), n) ||
            !WriteWhole(io, 0, header, sizeof header)) {
            io.Truncate(0);
            io.UnlockRange(0, sizeof header + n);
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "WriteTransactionRecord() Short write on a new file, taken back");
            st = HistoryAppendState{};
            return false;
        }
        io.Flush();
        io.UnlockRange(0, sizeof header + n);
        st.seed = GetLe32(header);
        st.size = int64_t(sizeof header + n);
        st.state = s;
        return true;
    }
    // Another writer, a torn record or a file of our own: the length tells.
    if (size != st.size) {
        if (size < int64_t(kScrambledHeaderSize)) {
            LogMsg(LOG_ERROR, AREA_ALWAYS, "Error reading log file... %d Bytes read", int(size));
            return false;
        }
        if (!Resync(io, size, st))
            return false;
        size = st.size;
    }
    const uint32_t s = EncodeKeystream(body.data(), n, st.state);
    const uint64_t end = uint64_t(size) + n;
    if (!io.LockRange(0, end)) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "WriteTransactionRecord() File range cannot be locked");
        return false;
    }
    // The body first: a short body is cut off again before the header ever names it.
    if (!WriteWhole(io, uint64_t(size), body.data(), n)) {
        io.Truncate(uint64_t(size));
        io.UnlockRange(0, end);
        LogMsg(LOG_ERROR, AREA_ALWAYS, "WriteTransactionRecord() Short write, %u bytes taken back",
               n);
        return false;
    }
    uint8_t word[4];
    PutLe32(word, s);
    if (!WriteWhole(io, 8, word, sizeof word)) {
        io.Truncate(uint64_t(size));
        PutLe32(word, st.state);
        WriteWhole(io, 8, word, sizeof word);
        io.UnlockRange(0, end);
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "WriteTransactionRecord() Header write failed, record taken back");
        return false;
    }
    io.Flush();
    io.UnlockRange(0, end);
    st.size = int64_t(end);
    st.state = s;
    return true;
}

} // namespace qor
