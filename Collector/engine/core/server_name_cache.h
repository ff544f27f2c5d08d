// Names of the servers the socket data has shown, by IPv4 address. Every address is
// looked up once per run, failed look-ups included; entries are never removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qor {

inline constexpr size_t kServerNameMax = 259;

class ServerNameCache {
public:
    enum class Lookup { Absent, NoName, Found };

    ServerNameCache() = default;
    ServerNameCache(const ServerNameCache&) = delete;
    ServerNameCache& operator=(const ServerNameCache&) = delete;

    // Found copies the name into text (cut to size - 1); NoName and Absent leave it alone.
    Lookup Find(uint32_t address, char* text, size_t size) const;
    // Adds or replaces the name of an address (cut at kServerNameMax characters).
    void Store(uint32_t address, const char* name);
    size_t Count() const { return count_; }
    void Clear();

    static constexpr size_t kBuckets = 17;
    static constexpr size_t kBlockSize = 10;
    static size_t BucketOf(uint32_t address) { return (address / 16) % kBuckets; }

private:
    struct Entry {
        Entry* next;
        uint32_t address;
        char name[kServerNameMax + 1];
    };
    Entry* NewEntry();

    Entry* buckets_[kBuckets] = {};
    std::vector<std::unique_ptr<Entry[]>> blocks_;
    size_t usedInBlock_ = kBlockSize;
    size_t count_ = 0;
};

} // namespace qor
