#include "scrambled_file.h"
#include "scrambler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Pattern(size_t n, uint8_t salt = 7) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 31 + salt);
    return v;
}

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string TempPath(const char* name) {
    return std::string(::testing::TempDir()) + name;
}

void WriteRaw(const std::string& path, const std::vector<uint8_t>& data) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!data.empty()) {
        ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
    }
    std::fclose(f);
}

std::vector<uint8_t> ReadRaw(const std::string& path) {
    std::vector<uint8_t> v;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return v;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        v.push_back(uint8_t(c));
    std::fclose(f);
    return v;
}

TEST(Crc32, MatchesPublishedCheckValue) {
    const char* digits = "123456789";
    EXPECT_EQ(~Crc32Update(digits, 9, 0xFFFFFFFFu), 0xCBF43926u);
    EXPECT_EQ(Crc32Update(digits, 0, 0x12345678u), 0x12345678u);
}

TEST(Keystream, KeystreamIsTheKeyThroughTheRegister) {
    // Each byte takes bits 16..23 of the state after one pass of the key.
    uint8_t buf[3] = {0, 0, 0};
    uint32_t s = 0xA5A5A5A5u;
    const uint32_t end = EncodeKeystream(buf, sizeof buf, s);
    for (uint8_t b : buf) {
        s = Crc32Update(qor::kScramblerKey, 4, s);
        EXPECT_EQ(b, uint8_t(s >> 16));
    }
    EXPECT_EQ(end, s);
}

TEST(Keystream, RoundTripOfSeveralSizes) {
    for (size_t n : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(5), size_t(255),
                     size_t(8095), size_t(100000)}) {
        const std::vector<uint8_t> plain = Pattern(n);
        std::vector<uint8_t> buf = plain;
        const uint32_t s1 = EncodeKeystream(buf.data(), buf.size(), 0x1234u);
        if (n >= 16) {
            EXPECT_NE(buf, plain) << "size " << n;
        }
        const uint32_t s2 = DecodeKeystream(buf.data(), buf.size(), 0x1234u);
        EXPECT_EQ(buf, plain) << "size " << n;
        EXPECT_EQ(s1, s2) << "size " << n;
    }
    EXPECT_EQ(EncodeKeystream(nullptr, 0, 0xDEADBEEFu), 0xDEADBEEFu);
}

TEST(Keystream, DecodingInBlocksEqualsOnePass) {
    const std::vector<uint8_t> plain = Pattern(10007);
    std::vector<uint8_t> whole = plain;
    const uint32_t end = EncodeKeystream(whole.data(), whole.size(), 99u);
    for (size_t block : {size_t(1), size_t(2), size_t(7), size_t(8095), size_t(10007)}) {
        std::vector<uint8_t> buf = plain;
        uint32_t s = 99u;
        for (size_t off = 0; off < buf.size(); off += block)
            s = EncodeKeystream(buf.data() + off, std::min(block, buf.size() - off), s);
        EXPECT_EQ(buf, whole) << "block " << block;
        EXPECT_EQ(s, end) << "block " << block;
    }
}

TEST(Keystream, StateAfterALengthEqualsRunningThroughIt) {
    for (uint32_t start : {0u, 99u, 0xFFFFFFFFu, 0x80000001u}) {
        for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(4), size_t(5),
                         size_t(63), size_t(64), size_t(1000), size_t(4097), size_t(1) << 20}) {
            std::vector<uint8_t> buf(n, 0);
            EXPECT_EQ(KeystreamStateAfter(start, n), EncodeKeystream(buf.data(), n, start))
                << start << " " << n;
        }
    }
}

TEST(Seed, TwoSeedsInOneProcessDiffer) {
    const uint32_t a = NewEncodingKey();
    const uint32_t b = NewEncodingKey();
    EXPECT_NE(a, b);
    // Each further seed is four zero bytes through the register.
    const uint8_t zeros[4] = {};
    EXPECT_EQ(b, Crc32Update(zeros, 4, a));
}

TEST(Header, EncodeThenDecodeGivesTheBodyState) {
    uint8_t header[8];
    const uint32_t state = EncodeBuffer(header, sizeof header);
    EXPECT_NE(Le32(header + 4), qor::kScrambleCheckWord);
    EXPECT_EQ(DecodeBuffer(header, sizeof header), state);
    for (uint8_t b : header)
        EXPECT_EQ(b, 0);
}

TEST(Header, LongerBufferIsScrambledBehindTheCheckWord) {
    std::vector<uint8_t> buf(8 + 40);
    const std::vector<uint8_t> tail = Pattern(40);
    std::memcpy(buf.data() + 8, tail.data(), tail.size());
    const uint32_t state = EncodeBuffer(buf.data(), buf.size());
    EXPECT_EQ(DecodeBuffer(buf.data(), buf.size()), state);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), buf.begin() + 8));
}

TEST(Header, PlainTextGetsTheMarker) {
    char text[] = "MODULE=Notepad\r\nSTART=0x0111\r\n";
    EXPECT_EQ(DecodeBuffer(reinterpret_cast<uint8_t*>(text), 8), 0u);
    EXPECT_EQ(std::memcmp(text, "!format!", 8), 0);
    EXPECT_EQ(std::strcmp(text + 8, "otepad\r\nSTART=0x0111\r\n"), 0);
}

TEST(Header, ShortBuffersAreLeftAlone) {
    uint8_t buf[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(DecodeBuffer(buf, sizeof buf), 0u);
    EXPECT_EQ(EncodeBuffer(buf, sizeof buf), 0u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(buf[i], i + 1);
}

TEST(ScrambledFile, NewFileAndTwoAppendsDecodeInOnePass) {
    const std::string path = TempPath("scrambler_append.bin");
    std::remove(path.c_str());
    const std::string a = "NPV203^first record\r\n", b = "NPV203^second\r\n", c = "third\r\n";
    ASSERT_TRUE(qor::WriteScrambledFile(path.c_str(), a.data(), a.size()));
    ASSERT_TRUE(qor::AppendScrambledFile(path.c_str(), b.data(), b.size()));
    ASSERT_TRUE(qor::AppendScrambledFile(path.c_str(), c.data(), c.size()));

    const std::vector<uint8_t> raw = ReadRaw(path);
    ASSERT_EQ(raw.size(), 12 + a.size() + b.size() + c.size());
    EXPECT_EQ(std::string(raw.begin() + 12, raw.end()).find("record"), std::string::npos);

    // By hand, as a reader in another program would: test 8 bytes, decode from offset 12.
    uint8_t test[8];
    std::memcpy(test, raw.data(), 8);
    uint32_t state = DecodeBuffer(test, 8);
    std::vector<uint8_t> body(raw.begin() + 12, raw.end());
    state = DecodeKeystream(body.data(), body.size(), state);
    EXPECT_EQ(std::string(body.begin(), body.end()), a + b + c);
    EXPECT_EQ(Le32(raw.data() + 8), state);

    std::vector<uint8_t> read;
    EXPECT_EQ(qor::ReadScrambledFile(path.c_str(), read), qor::ScrambledKind::Scrambled);
    EXPECT_EQ(std::string(read.begin(), read.end()), a + b + c);
    std::remove(path.c_str());
}

TEST(ScrambledFile, AppendCreatesAMissingFile) {
    const std::string path = TempPath("scrambler_create.bin");
    std::remove(path.c_str());
    ASSERT_TRUE(qor::AppendScrambledFile(path.c_str(), "abc", 3));
    std::vector<uint8_t> read;
    EXPECT_EQ(qor::ReadScrambledFile(path.c_str(), read), qor::ScrambledKind::Scrambled);
    EXPECT_EQ(std::string(read.begin(), read.end()), "abc");
    std::remove(path.c_str());
}

TEST(ScrambledFile, AppendRefusesAPlainFileAndLeavesIt) {
    const std::string path = TempPath("scrambler_plain.txt");
    const std::string text = "a plain text file, not ours\r\n";
    WriteRaw(path, std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_FALSE(qor::AppendScrambledFile(path.c_str(), "xyz", 3));
    const std::vector<uint8_t> after = ReadRaw(path);
    EXPECT_EQ(std::string(after.begin(), after.end()), text);

    std::vector<uint8_t> read;
    EXPECT_EQ(qor::ReadScrambledFile(path.c_str(), read), qor::ScrambledKind::Plain);
    EXPECT_EQ(std::string(read.begin(), read.end()), text);
    std::remove(path.c_str());
}

TEST(ScrambledFile, ShortFilesAreHandledWithoutOverread) {
    // Sizes 0..11: under 8 cannot be tested; 8..11 hold a header only, so the body is empty.
    std::vector<uint8_t> header(12);
    qor::ScrambleNewFile(header.data(), nullptr, 0);
    for (size_t n = 0; n < 12; ++n) {
        const std::string path = TempPath("scrambler_short.bin");
        WriteRaw(path, std::vector<uint8_t>(header.begin(), header.begin() + n));
        std::vector<uint8_t> read = {1};
        const qor::ScrambledKind kind = qor::ReadScrambledFile(path.c_str(), read);
        if (n < 8)
            EXPECT_EQ(kind, qor::ScrambledKind::TooShort) << "size " << n;
        else
            EXPECT_EQ(kind, qor::ScrambledKind::Scrambled) << "size " << n;
        EXPECT_TRUE(read.empty()) << "size " << n;
        // The image decoder sees exactly n bytes of a heap buffer (sanitizers watch it).
        std::vector<uint8_t> image(header.begin(), header.begin() + n);
        EXPECT_EQ(qor::UnscrambleImage(image.data(), image.size(), read), kind) << "size " << n;
        std::remove(path.c_str());
    }
}

TEST(ScrambledFile, MissingFileIsReported) {
    std::vector<uint8_t> read;
    EXPECT_EQ(qor::ReadScrambledFile(TempPath("no_such_dir/none.bin").c_str(), read),
              qor::ScrambledKind::OpenFailed);
    EXPECT_FALSE(qor::WriteScrambledFile(TempPath("no_such_dir/none.bin").c_str(), "a", 1));
}

} // namespace
