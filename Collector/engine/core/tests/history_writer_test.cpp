// The record step of the day file over a file image that can be told to fail: short and
// failed writes leave a file that still decodes, and refused files stay untouched.
#include "history_writer.h"
#include "scrambled_file.h"
#include "scrambler.h"
#include "store_doubles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace qor;
using namespace qor_test;

namespace {

class MemoryFile : public HistoryFileIo {
public:
    std::vector<uint8_t> data;
    int writesBeforeFault = -1; // -1: never
    uint32_t shortBy = 0;       // 0: the faulty write fails outright
    int locks = 0, unlocks = 0;
    bool refuseLock = false;

    int64_t Size() override { return int64_t(data.size()); }
    int64_t ReadAt(uint64_t offset, void* buffer, uint32_t n) override {
        if (offset >= data.size())
            return 0;
        const uint32_t k = uint32_t(std::min<uint64_t>(n, data.size() - offset));
        std::memcpy(buffer, data.data() + offset, k);
        return k;
    }
    int64_t WriteAt(uint64_t offset, const void* buffer, uint32_t n) override {
        uint32_t k = n;
        if (writesBeforeFault == 0) {
            writesBeforeFault = -1;
            if (shortBy == 0)
                return -1;
            k = n > shortBy ? n - shortBy : 0;
        } else if (writesBeforeFault > 0) {
            --writesBeforeFault;
        }
        if (data.size() < offset + k)
            data.resize(offset + k);
        std::memcpy(data.data() + offset, buffer, k);
        return k;
    }
    bool Truncate(uint64_t size) override {
        data.resize(size);
        return true;
    }
    bool LockRange(uint64_t, uint64_t) override {
        if (refuseLock)
            return false;
        ++locks;
        return true;
    }
    void UnlockRange(uint64_t, uint64_t) override { ++unlocks; }
    void Flush() override {}
};

std::string Decoded(const std::vector<uint8_t>& image) {
    std::vector<uint8_t> body;
    if (UnscrambleImage(image.data(), image.size(), body) != ScrambledKind::Scrambled)
        return "<not scrambled>";
    return std::string(body.begin(), body.end());
}

TEST(WriteTransactionRecord, AppendsOneKeystream) {
    MemoryFile f;
    HistoryAppendState state;
    ASSERT_TRUE(WriteTransactionRecord("first\r\n", f, state));
    ASSERT_TRUE(WriteTransactionRecord("second\r\n", f, state));
    ASSERT_TRUE(WriteTransactionRecord("third\r\n", f, state));
    EXPECT_EQ(Decoded(f.data), "first\r\nsecond\r\nthird\r\n");
    uint32_t stored;
    std::memcpy(&stored, f.data.data() + 8, 4);
    EXPECT_EQ(stored, state.state);
    EXPECT_EQ(state.size, int64_t(f.data.size()));
    EXPECT_EQ(f.locks, f.unlocks);
    EXPECT_FALSE(WriteTransactionRecord("", f, state));
}

TEST(WriteTransactionRecord, FailedWritesAreTakenBack) {
    struct Case {
        int writesBeforeFault; // 0: the body, 1: the header
        uint32_t shortBy;
    } cases[] = {{0, 0}, {0, 3}, {0, 1}, {1, 0}, {1, 5}};
    for (const Case& c : cases) {
        MemoryFile f;
        HistoryAppendState state;
        ASSERT_TRUE(WriteTransactionRecord("one\r\n", f, state));
        const std::vector<uint8_t> before = f.data;
        f.writesBeforeFault = c.writesBeforeFault;
        f.shortBy = c.shortBy;
        ClearLog();
        EXPECT_FALSE(WriteTransactionRecord("lost for now\r\n", f, state));
        EXPECT_EQ(f.data, before) << c.writesBeforeFault << "/" << c.shortBy;
        // The next record continues a keystream that still decodes.
        ASSERT_TRUE(WriteTransactionRecord("two\r\n", f, state));
        EXPECT_EQ(Decoded(f.data), "one\r\ntwo\r\n");
    }
    // A short first write on a new file leaves it empty.
    MemoryFile f;
    f.writesBeforeFault = 0;
    f.shortBy = 2;
    HistoryAppendState state;
    EXPECT_FALSE(WriteTransactionRecord("x\r\n", f, state));
    EXPECT_TRUE(f.data.empty());
}

TEST(WriteTransactionRecord, RefusesFilesItCannotContinue) {
    std::vector<std::vector<uint8_t>> images;
    for (size_t n = 1; n <= 11; ++n)
        images.push_back(std::vector<uint8_t>(n, 0x41));
    const char plain[] = "HDR V2.0.3 plain history";
    images.push_back(std::vector<uint8_t>(plain, plain + sizeof plain - 1));
    const char plain2[] = "V2.0.3......more";
    images.push_back(std::vector<uint8_t>(plain2, plain2 + sizeof plain2 - 1));
    for (const auto& image : images) {
        MemoryFile f;
        f.data = image;
        HistoryAppendState state;
        ClearLog();
        EXPECT_FALSE(WriteTransactionRecord("rec\r\n", f, state)) << image.size();
        EXPECT_EQ(f.data, image);
        if (image.size() < 12)
            EXPECT_TRUE(LogHas("Error reading log file... " + std::to_string(image.size()) +
                               " Bytes read"));
        else
            EXPECT_TRUE(LogHas("Transaction log unencoded, record cannot be written."));
    }
}

TEST(WriteTransactionRecord, ContinuesAfterAnotherWriter) {
    MemoryFile f;
    HistoryAppendState mine, theirs;
    ASSERT_TRUE(WriteTransactionRecord("a\r\n", f, mine));
    ASSERT_TRUE(WriteTransactionRecord("b\r\n", f, mine));
    ASSERT_TRUE(WriteTransactionRecord("c\r\n", f, theirs));
    ClearLog();
    ASSERT_TRUE(WriteTransactionRecord("d\r\n", f, mine));
    EXPECT_FALSE(LogHas("does not match stored key")) << "their header was kept up to date";
    EXPECT_EQ(Decoded(f.data), "a\r\nb\r\nc\r\nd\r\n");
}

// A writer killed mid-record: part of a body, or a whole body without its header update.
TEST(WriteTransactionRecord, AWriterKilledMidRecordSpoilsNothing) {
    const std::string third = "third^record^of^the^day\r\n";
    struct Case {
        const char* what;
        size_t bodyBytes;  // of `third` that reached the file
        bool headerUpdate; // whether its state reached the header
        const char* decoded;
        std::string logged; // empty: neither a cut nor a mismatch is logged
    } cases[] = {
        {"cut after 4 bytes", 4, false, "one\r\ntwo\r\nfourth\r\n", "Torn last record of 4 bytes"},
        {"cut after the CR", third.size() - 1, false, "one\r\ntwo\r\nfourth\r\n",
         "Torn last record of " + std::to_string(third.size() - 1) + " bytes"},
        {"whole, no header update", third.size(), false,
         "one\r\ntwo\r\nthird^record^of^the^day\r\nfourth\r\n", "does not match stored key"},
        {"whole, header updated", third.size(), true,
         "one\r\ntwo\r\nthird^record^of^the^day\r\nfourth\r\n", ""},
    };
    for (const Case& c : cases) {
        MemoryFile f;
        HistoryAppendState st;
        ASSERT_TRUE(WriteTransactionRecord("one\r\n", f, st));
        ASSERT_TRUE(WriteTransactionRecord("two\r\n", f, st));
        // The dying writer: its bytes continue the keystream from the header's state.
        uint32_t header;
        std::memcpy(&header, f.data.data() + 8, 4);
        std::vector<uint8_t> part(third.begin(), third.begin() + c.bodyBytes);
        const uint32_t after = EncodeKeystream(part.data(), part.size(), header);
        f.data.insert(f.data.end(), part.begin(), part.end());
        if (c.headerUpdate)
            std::memcpy(f.data.data() + 8, &after, 4);
        ClearLog();
        HistoryAppendState next; // the next Collector knows nothing of the file
        ASSERT_TRUE(WriteTransactionRecord("fourth\r\n", f, next)) << c.what;
        EXPECT_EQ(Decoded(f.data), c.decoded) << c.what;
        if (!c.logged.empty())
            EXPECT_TRUE(LogHas(c.logged)) << c.what;
        else
            EXPECT_FALSE(LogHas("Torn") || LogHas("does not match")) << c.what;
        uint32_t stored;
        std::memcpy(&stored, f.data.data() + 8, 4);
        EXPECT_EQ(stored, next.state) << c.what;
    }
}

TEST(WriteTransactionRecord, AFileRangeThatCannotBeLockedIsAFailedWrite) {
    for (bool fresh : {true, false}) {
        MemoryFile f;
        HistoryAppendState st;
        if (!fresh) {
            ASSERT_TRUE(WriteTransactionRecord("one\r\n", f, st));
        }
        const std::vector<uint8_t> before = f.data;
        f.refuseLock = true;
        ClearLog();
        EXPECT_FALSE(WriteTransactionRecord("two\r\n", f, st));
        EXPECT_EQ(f.data, before);
        EXPECT_TRUE(LogHas("File range cannot be locked"));
        f.refuseLock = false;
        ASSERT_TRUE(WriteTransactionRecord("two\r\n", f, st));
        EXPECT_EQ(Decoded(f.data), fresh ? "two\r\n" : "one\r\ntwo\r\n");
    }
}

} // namespace
