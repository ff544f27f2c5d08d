#include "scrambled_file.h"

#include "little_endian.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace qor {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool ReadAll(std::FILE* f, std::vector<uint8_t>& out) {
    out.clear();
    uint8_t block[8192];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        out.insert(out.end(), block, block + n);
    return !std::ferror(f);
}

} // namespace

void ScrambleNewFile(uint8_t header[kScrambledHeaderSize], void* body, size_t length) {
    uint32_t state = EncodeBuffer(header, kScrambledTestSize);
    state = EncodeKeystream(body, length, state);
    PutLe32(header + 8, state);
}

void ScrambleAppend(uint8_t header[kScrambledHeaderSize], void* part, size_t length) {
    PutLe32(header + 8, EncodeKeystream(part, length, GetLe32(header + 8)));
}

ScrambledKind ScrambledReader::Begin(const uint8_t* first, size_t length) {
    state_ = 0;
    if (first == nullptr || length < kScrambledTestSize)
        return ScrambledKind::TooShort;
    uint8_t test[kScrambledTestSize];
    std::memcpy(test, first, sizeof test);
    state_ = DecodeBuffer(test, sizeof test);
    if (std::memcmp(test, kNotScrambledMarker, sizeof kNotScrambledMarker) == 0)
        return ScrambledKind::Plain;
    return ScrambledKind::Scrambled;
}

ScrambledKind UnscrambleImage(const uint8_t* image, size_t length, std::vector<uint8_t>& body) {
    body.clear();
    ScrambledReader reader;
    const ScrambledKind kind = reader.Begin(image, length);
    if (kind == ScrambledKind::Plain)
        body.assign(image, image + length);
    else if (kind == ScrambledKind::Scrambled && length > kScrambledHeaderSize) {
        body.assign(image + kScrambledHeaderSize, image + length);
        reader.Decode(body.data(), body.size());
    }
    return kind;
}

bool WriteScrambledFile(const char* path, const void* body, size_t length) {
    std::vector<uint8_t> image(kScrambledHeaderSize + length);
    if (length)
        std::memcpy(image.data() + kScrambledHeaderSize, body, length);
    ScrambleNewFile(image.data(), image.data() + kScrambledHeaderSize, length);
    File f(std::fopen(path, "wb"));
    if (!f)
        return false;
    const bool ok = std::fwrite(image.data(), 1, image.size(), f.get()) == image.size();
    return std::fclose(f.release()) == 0 && ok;
}

bool AppendScrambledFile(const char* path, const void* part, size_t length) {
    File f(std::fopen(path, "r+b"));
    if (!f)
        return WriteScrambledFile(path, part, length);
    uint8_t header[kScrambledHeaderSize];
    if (std::fread(header, 1, sizeof header, f.get()) != sizeof header)
        return false;
    ScrambledReader test;
    if (test.Begin(header, sizeof header) != ScrambledKind::Scrambled)
        return false;
    std::vector<uint8_t> scrambled(static_cast<const uint8_t*>(part),
                                   static_cast<const uint8_t*>(part) + length);
    ScrambleAppend(header, scrambled.data(), scrambled.size());
    // Body first: a failed append leaves the old running state, which still matches the
    // old body, and readers ignore it anyway.
    if (std::fseek(f.get(), 0, SEEK_END) != 0 ||
        std::fwrite(scrambled.data(), 1, scrambled.size(), f.get()) != scrambled.size())
        return false;
    if (std::fseek(f.get(), 0, SEEK_SET) != 0 ||
        std::fwrite(header, 1, sizeof header, f.get()) != sizeof header)
        return false;
    return std::fclose(f.release()) == 0;
}

ScrambledKind ReadScrambledFile(const char* path, std::vector<uint8_t>& body) {
    body.clear();
    File f(std::fopen(path, "rb"));
    if (!f)
        return ScrambledKind::OpenFailed;
    std::vector<uint8_t> image;
    if (!ReadAll(f.get(), image))
        return ScrambledKind::IoFailed;
    return UnscrambleImage(image.data(), image.size(), body);
}

} // namespace qor
