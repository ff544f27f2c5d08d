#include "server_name_cache.h"
#include "text_copy.h"

#include <cstring>

namespace qor {

ServerNameCache::Lookup ServerNameCache::Find(uint32_t address, char* text, size_t size) const {
    for (const Entry* e = buckets_[BucketOf(address)]; e; e = e->next) {
        if (e->address != address)
            continue;
        if (e->name[0] == '\0')
            return Lookup::NoName;
        if (size)
            CopyBounded(text, size - 1, e->name);
        return Lookup::Found;
    }
    return Lookup::Absent;
}

ServerNameCache::Entry* ServerNameCache::NewEntry() {
    if (usedInBlock_ == kBlockSize) {
        blocks_.emplace_back(new Entry[kBlockSize]);
        usedInBlock_ = 0;
    }
    return &blocks_.back()[usedInBlock_++];
}

void ServerNameCache::Store(uint32_t address, const char* name) {
    if (!name)
        name = "";
    Entry** head = &buckets_[BucketOf(address)];
    for (Entry* e = *head; e; e = e->next) {
        if (e->address == address) {
            CopyBounded(e->name, name);
            return;
        }
    }
    Entry* e = NewEntry();
    e->address = address;
    CopyBounded(e->name, name);
    e->next = *head;
    *head = e;
    ++count_;
}

void ServerNameCache::Clear() {
    for (auto& b : buckets_)
        b = nullptr;
    blocks_.clear();
    usedInBlock_ = kBlockSize;
    count_ = 0;
}

} // namespace qor
