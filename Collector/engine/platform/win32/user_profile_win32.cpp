// The per-user profile in the registry of the current user.
#include "user_profile.h"

#include <windows.h>

namespace qor {
namespace {

class RegistryProfile : public Profile {
public:
    explicit RegistryProfile(std::string root) : root_(std::move(root)) {}

    int32_t GetInt(const char* section, const char* name, int32_t def) const override {
        HKEY key = nullptr;
        const std::string path = root_ + "\\" + section;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return def;
        DWORD type = 0, value = 0, size = sizeof value;
        const LONG rc =
            RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
            return def;
        return static_cast<int32_t>(value);
    }

    bool WriteInt(const char* section, const char* name, int32_t value) override {
        HKEY key = nullptr;
        const std::string path = root_ + "\\" + section;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        const DWORD v = static_cast<DWORD>(value);
        const LONG rc =
            RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }

    std::string GetString(const char* section, const char* name, const char* def) const override {
        HKEY key = nullptr;
        const std::string path = root_ + "\\" + section;
        const std::string fallback = def ? def : "";
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return fallback;
        char value[1024];
        DWORD type = 0, size = sizeof value - 1;
        const LONG rc =
            RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS || type != REG_SZ)
            return fallback;
        // The stored bytes need not end with their NUL.
        value[size < sizeof value ? size : sizeof value - 1] = '\0';
        return value;
    }

    bool WriteString(const char* section, const char* name, const char* value) override {
        HKEY key = nullptr;
        const std::string path = root_ + "\\" + section;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        const std::string v = value ? value : "";
        const LONG rc =
            RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                           static_cast<DWORD>(v.size() + 1));
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }

private:
    std::string root_;
};

} // namespace

std::unique_ptr<Profile> OpenUserProfile(const char* company, const char* application) {
    return std::make_unique<RegistryProfile>(ProfileKeyPath(company, application));
}

} // namespace qor
