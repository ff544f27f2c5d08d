#include "profile.h"

namespace qfw {

void Profile::SetRegistryKey(const char* company, const char* application) {
    root_ = std::string("Software\\") + company + "\\" + application;
}

namespace {

HKEY OpenSection(const std::string& root, const char* section, bool create) {
    if (root.empty())
        return nullptr;
    std::string path = root + "\\" + section;
    HKEY key = nullptr;
    LONG rc = create ? RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                       KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
                     : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

} // namespace

int Profile::GetInt(const char* section, const char* entry, int def) const {
    HKEY key = OpenSection(root_, section, false);
    if (!key)
        return def;
    DWORD type = 0, value = 0, size = sizeof value;
    LONG rc = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
        return def;
    return static_cast<int>(value);
}

bool Profile::WriteInt(const char* section, const char* entry, int value) const {
    HKEY key = OpenSection(root_, section, true);
    if (!key)
        return false;
    DWORD v = static_cast<DWORD>(value);
    LONG rc = RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

std::string Profile::GetString(const char* section, const char* entry, const char* def) const {
    HKEY key = OpenSection(root_, section, false);
    if (!key)
        return def ? def : "";
    char buf[1024] = {};
    DWORD type = 0, size = sizeof buf - 1;
    LONG rc = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return def ? def : "";
    buf[size < sizeof buf ? size : sizeof buf - 1] = '\0';
    return buf;
}

bool Profile::WriteString(const char* section, const char* entry, const char* value) const {
    HKEY key = OpenSection(root_, section, true);
    if (!key)
        return false;
    LONG rc = RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                             static_cast<DWORD>(lstrlenA(value) + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

} // namespace qfw
