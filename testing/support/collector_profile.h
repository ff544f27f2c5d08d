// The Collector's own per-user profile in the registry, as the Win32 tests set, read and
// clear it around a Collector they run.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "user_profile.h"

#include <string>

namespace collector_profile {

inline std::string ProfileSection(const char* section) {
    return std::string("Software\\") + qor::kProfileCompany + "\\" + qor::kProfileApplication +
           "\\" + section;
}

inline void SetProfileInt(const char* section, const char* entry, DWORD v) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, ProfileSection(section).c_str(), 0, nullptr, 0,
                              KEY_WRITE, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(k, entry, 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), sizeof v);
    RegCloseKey(k);
}

inline int GetProfileIntRaw(const char* section, const char* entry, int def) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, ProfileSection(section).c_str(), 0, KEY_READ, &k) !=
        ERROR_SUCCESS)
        return def;
    DWORD v = 0, size = sizeof v, type = 0;
    LONG rc = RegQueryValueExA(k, entry, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
    RegCloseKey(k);
    return rc == ERROR_SUCCESS ? static_cast<int>(v) : def;
}

inline void DeleteProfileSection(const char* section) {
    RegDeleteKeyA(HKEY_CURRENT_USER, ProfileSection(section).c_str());
}

inline void ClearProfile() {
    for (const char* s : {"General", "View", "Columns", "Running Mode", "RemoteSettings"})
        DeleteProfileSection(s);
}

} // namespace collector_profile
