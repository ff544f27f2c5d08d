// Per-user profile over the registry: HKCU\Software\<company>\<application>\<section>.
#pragma once

#include <string>
#include <windows.h>

namespace qfw {

class Profile {
public:
    // Both names must be set before the first read or write.
    void SetRegistryKey(const char* company, const char* application);
    const std::string& Root() const { return root_; }

    int GetInt(const char* section, const char* entry, int def) const;
    bool WriteInt(const char* section, const char* entry, int value) const;
    std::string GetString(const char* section, const char* entry, const char* def) const;
    bool WriteString(const char* section, const char* entry, const char* value) const;

private:
    std::string root_;
};

} // namespace qfw
