// The profile the tests run against: the registry under Windows (a key of the test's
// own, removed afterwards), memory elsewhere.
#pragma once

#include "user_profile.h"

#include <memory>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace proftest {

#if defined(_WIN32)
inline std::string TestApplication() {
    return "Tarnex Collector Test " + std::to_string(GetCurrentProcessId());
}

inline void DeleteTestKey() {
    const std::string root = qor::ProfileKeyPath(qor::kProfileCompany, TestApplication().c_str());
    for (const char* section : {"Running Mode", "General", "View", "RemoteSettings"})
        RegDeleteKeyA(HKEY_CURRENT_USER, (root + "\\" + section).c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, root.c_str());
}
#endif

// A fresh, empty profile.
inline std::unique_ptr<qor::Profile> FreshProfile() {
#if defined(_WIN32)
    DeleteTestKey();
    return qor::OpenUserProfile(qor::kProfileCompany, TestApplication().c_str());
#else
    return std::make_unique<qor::MemoryProfile>();
#endif
}

} // namespace proftest
