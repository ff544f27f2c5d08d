// The record step of the day file over a file image that can be told to fail: short and
// failed writes leave a file that still decodes, and refused files stay untouched.
#include "history_writer.h"
#include "scrambled_file.h"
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
    void LockRange(uint64_t, uint64_t) override { ++locks; }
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
    uint32_t state = 0;
    ASSERT_TRUE(WriteTransactionRecord("first\r\n", f, state));
    EXPECT_EQ(state, 0u); // a new file leaves the process state
    ASSERT_TRUE(WriteTransactionRecord("second\r\n", f, state));
    ASSERT_TRUE(WriteTransactionRecord("third\r\n", f, state));
    EXPECT_EQ(Decoded(f.data), "first\r\nsecond\r\nthird\r\n");
    uint32_t stored;
    std::memcpy(&stored, f.data.data() + 8, 4);
    EXPECT_EQ(stored, state);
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
        uint32_t state = 0;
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
    uint32_t state = 0;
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
        uint32_t state = 0;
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

TEST(WriteTransactionRecord, NoticesAnotherWriter) {
    MemoryFile f;
    uint32_t mine = 0, theirs = 0;
    ASSERT_TRUE(WriteTransactionRecord("a\r\n", f, mine));
    ASSERT_TRUE(WriteTransactionRecord("b\r\n", f, mine));
    ASSERT_TRUE(WriteTransactionRecord("c\r\n", f, theirs));
    ClearLog();
    ASSERT_TRUE(WriteTransactionRecord("d\r\n", f, mine));
    EXPECT_TRUE(LogHas("Current encryption key does not match stored key..."));
    EXPECT_EQ(Decoded(f.data), "a\r\nb\r\nc\r\nd\r\n");
}

} // namespace
