// The Win32 host: the folder listing, registered window messages and the registry.
#include <windows.h>

#include "behavior_host.h"

namespace qor {
namespace {

struct FindCloser {
    HANDLE handle;
    ~FindCloser() {
        if (handle != INVALID_HANDLE_VALUE)
            FindClose(handle);
    }
};

struct KeyCloser {
    HKEY key = nullptr;
    ~KeyCloser() {
        if (key != nullptr)
            RegCloseKey(key);
    }
};

bool QueryUnder(HKEY root, const std::string& subKey, const std::string& valueName,
                std::string& value) {
    KeyCloser key;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key.key) != ERROR_SUCCESS)
        return false;
    char buffer[255];
    DWORD type = 0;
    DWORD size = sizeof buffer;
    if (RegQueryValueExA(key.key, valueName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return false;
    size_t n = size;
    while (n > 0 && buffer[n - 1] == '\0')
        --n;
    value.assign(buffer, n);
    return true;
}

class Win32BehaviorHost : public BehaviorHost {
public:
    std::string CurrentDirectory() override {
        char buffer[MAX_PATH + 1];
        const DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
        return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
    }

    bool ListDirectory(const std::string& pattern, std::vector<DirectoryEntry>& out) override {
        out.clear();
        WIN32_FIND_DATAA data;
        FindCloser find{FindFirstFileA(pattern.c_str(), &data)};
        // A folder that holds no module file lists empty; only a missing or unreadable
        // folder fails.
        if (find.handle == INVALID_HANDLE_VALUE)
            return GetLastError() == ERROR_FILE_NOT_FOUND;
        // Any failure of FindNextFile ends the listing, not only its normal end.
        do {
            out.push_back({data.cFileName, data.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY});
        } while (FindNextFileA(find.handle, &data));
        return true;
    }

    uint32_t RegisterMessage(const std::string& name) override {
        return RegisterWindowMessageA(name.c_str());
    }

    bool QueryRegistryString(const std::string& subKey, const std::string& valueName,
                             std::string& value) override {
        // A module name decides what is monitored for every user of the machine: only the
        // machine-wide value counts, never one a user sets for himself.
        return QueryUnder(HKEY_LOCAL_MACHINE, subKey, valueName, value);
    }
};

} // namespace

BehaviorHost& PlatformBehaviorHost() {
    static Win32BehaviorHost host;
    return host;
}

} // namespace qor
