// Owns an open registry key.
#pragma once

#include <windows.h>

namespace qfw {

class RegKey {
public:
    RegKey() = default;
    ~RegKey() { Close(); }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    HKEY get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void Close() {
        if (h_)
            RegCloseKey(h_);
        h_ = nullptr;
    }
    // Opens or creates `sub` (with its missing parents); *created tells whether it is new.
    LONG Create(HKEY parent, const char* sub, bool* created = nullptr);
    LONG Open(HKEY parent, const char* sub, REGSAM access = KEY_READ);
    // An empty or null name is the default value.
    LONG SetString(const char* name, const char* value);
    // At most size - 1 characters; REG_SZ and REG_EXPAND_SZ only.
    LONG QueryString(const char* name, char* out, DWORD size);

private:
    HKEY h_ = nullptr;
};

// Deletes `sub` of `parent` with every key below it (the system's own tree delete is
// newer than the systems the programs run on).
LONG DeleteKeyTree(HKEY parent, const char* sub);

} // namespace qfw
