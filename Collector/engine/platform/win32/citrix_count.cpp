#include "citrix_count.h"

#include "agent_log.h"
#include "little_endian.h"

#include <windows.h>

namespace qor {

std::string CitrixUserCountPathFromRegistry() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstalledPathKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Unable to open %s", kInstalledPathKey);
        return {};
    }
    char value[261] = "";
    DWORD size = 260, type = 0;
    LONG rc = RegQueryValueExA(key, "InstalledPath", nullptr, &type, reinterpret_cast<BYTE*>(value),
                               &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "Unable to retrieve InstalledPath variable to update CitrixUsers information");
        return {};
    }
    value[size < 260 ? size : 260] = 0;
    std::string path = std::string(value) + kCitrixUsersTail;
    // A path that does not fit the file functions' limit is not shortened into another one.
    if (path.size() > 259) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "Unable to retrieve InstalledPath variable to update CitrixUsers information");
        return {};
    }
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Citrix User count file is %s", path.c_str());
    return path;
}

namespace {
HANDLE OpenCount(const std::string& path, DWORD disposition) {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool ReadAt0(HANDLE f, uint32_t& value) {
    SetFilePointer(f, 0, nullptr, FILE_BEGIN);
    uint8_t b[4] = {};
    DWORD got = 0;
    if (!ReadFile(f, b, 4, &got, nullptr))
        return false;
    // A short file counts its missing bytes as 0.
    value = GetLe32(b);
    return true;
}

bool WriteAt0(HANDLE f, uint32_t value) {
    SetFilePointer(f, 0, nullptr, FILE_BEGIN);
    uint8_t b[4];
    PutLe32(b, value);
    DWORD put = 0;
    return WriteFile(f, b, 4, &put, nullptr) && put == 4;
}
} // namespace

bool CitrixUserCount::Lock(void* file) const {
    for (int i = 0; i < attempts_; ++i) {
        if (LockFile(static_cast<HANDLE>(file), 0, 0, 4, 0))
            return true;
        if (i + 1 < attempts_)
            Sleep(intervalMs_);
    }
    return false;
}

CitrixUserCount::Start CitrixUserCount::Increment(uint32_t maximum) {
    if (path_.empty())
        return Start::Uncounted;
    HANDLE f = OpenCount(path_, OPEN_EXISTING);
    if (f == INVALID_HANDLE_VALUE) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return Start::Uncounted;
        f = OpenCount(path_, CREATE_NEW);
        if (f == INVALID_HANDLE_VALUE)
            return Start::Uncounted;
        bool ok = WriteAt0(f, 1);
        CloseHandle(f);
        if (!ok)
            return Start::Uncounted;
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Citrix Global user count is now %d", 1);
        return Start::Counted;
    }
    if (!Lock(f)) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "Unable to lock Citrix Global user count, cannot update, abort start.");
        CloseHandle(f);
        return Start::Refused;
    }
    uint32_t count = 0;
    ReadAt0(f, count);
    if (count >= maximum) {
        UnlockFile(f, 0, 0, 4, 0);
        CloseHandle(f);
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Citrix Global user count %d exceeded user %d not started.",
               static_cast<int>(maximum), static_cast<int>(count + 1));
        return Start::Refused;
    }
    bool ok = WriteAt0(f, count + 1);
    UnlockFile(f, 0, 0, 4, 0);
    CloseHandle(f);
    if (!ok)
        return Start::Uncounted;
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Citrix Global user count is now %d",
           static_cast<int>(count + 1));
    return Start::Counted;
}

bool CitrixUserCount::Decrement() {
    if (path_.empty())
        return false;
    HANDLE f = OpenCount(path_, OPEN_EXISTING);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    if (!Lock(f)) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Cannot lock Citrix Global user count, cannot update!");
        CloseHandle(f);
        return false;
    }
    uint32_t count = 0;
    ReadAt0(f, count);
    if (count > 0)
        --count;
    WriteAt0(f, count);
    UnlockFile(f, 0, 0, 4, 0);
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Citrix Global user count is now %d", static_cast<int>(count));
    CloseHandle(f);
    return true;
}

uint32_t CitrixUserCount::Read() const {
    if (path_.empty())
        return 0;
    HANDLE f = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return 0;
    uint32_t count = 0;
    if (!ReadAt0(f, count))
        count = 0;
    CloseHandle(f);
    return count;
}

bool CitrixUserCount::Delete() const {
    return !path_.empty() && DeleteFileA(path_.c_str());
}

} // namespace qor
