// Winsock 2 before windows.h, which the other headers bring.
#include <winsock2.h>

#include "registry_catalogue.h"

#include "handle.h"
#include "sds_protocol.h"

namespace sds {

namespace {

// Closes the key at the end of the scope.
class RegKey {
public:
    RegKey(HKEY root, const char* path) {
        if (RegOpenKeyExA(root, path, 0, KEY_READ, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~RegKey() {
        if (key_)
            RegCloseKey(key_);
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    explicit operator bool() const { return key_ != nullptr; }
    // The value's bytes when it fits `size` whole (ERROR_MORE_DATA counts as unreadable).
    bool Read(const char* name, DWORD& type, void* out, DWORD& size) const {
        return RegQueryValueExA(key_, name, nullptr, &type, static_cast<BYTE*>(out), &size) ==
               ERROR_SUCCESS;
    }

private:
    HKEY key_ = nullptr;
};

typedef int(WINAPI* WscEnumProtocolsFn)(int*, WSAPROTOCOL_INFOW*, DWORD*, int*);

std::string Narrow(const wchar_t* text, size_t size) {
    char out[WSAPROTOCOL_LEN + 1] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(wcsnlen(text, size)), out,
                                      sizeof out - 1, nullptr, nullptr);
    return std::string(out, n > 0 ? static_cast<size_t>(n) : 0);
}

} // namespace

bool RegistryCatalogue::ProviderInstalled() {
    return static_cast<bool>(RegKey(HKEY_LOCAL_MACHINE, kProviderKey));
}

SourceStatus RegistryCatalogue::EntryCount(uint32_t& n) {
    RegKey key(HKEY_LOCAL_MACHINE, kCatalogueKey);
    if (!key)
        return SourceStatus::kNoKey;
    DWORD type = 0, value = 0, size = sizeof value;
    if (!key.Read(kCatalogueCountValue, type, &value, size) || type != REG_DWORD ||
        size != sizeof value)
        return SourceStatus::kNoValue;
    n = value;
    return SourceStatus::kOk;
}

SourceStatus RegistryCatalogue::EntryPath(uint32_t i, std::string& path) {
    char name[160];
    if (!CatalogueEntryKey(i, name, sizeof name))
        return SourceStatus::kNoKey;
    RegKey key(HKEY_LOCAL_MACHINE, name);
    if (!key)
        return SourceStatus::kNoKey;
    unsigned char item[kPackedItemReadSize];
    DWORD type = 0, size = sizeof item;
    if (!key.Read(kCatalogueItemValue, type, item, size))
        return SourceStatus::kNoValue;
    path = PathOfPackedItem(item, size);
    return SourceStatus::kOk;
}

EnumStatus RegistryCatalogue::Enumerate(std::vector<ProtocolRecord>& records, int& error) {
    qfw::UniqueLibrary ws2(qfw::LoadSystemLibrary("WS2_32.DLL"));
    if (!ws2)
        return EnumStatus::kNoLibrary;
    auto enumerate = reinterpret_cast<WscEnumProtocolsFn>(
        reinterpret_cast<void*>(GetProcAddress(ws2.get(), "WSCEnumProtocols")));
    if (!enumerate)
        return EnumStatus::kNoEntryPoint;
    std::vector<WSAPROTOCOL_INFOW> infos;
    const bool ok = EnumerateRecords<WSAPROTOCOL_INFOW>(
        [&](WSAPROTOCOL_INFOW* buffer, unsigned long* bytes, int* err) -> long {
            DWORD length = *bytes;
            const int n = enumerate(nullptr, buffer, &length, err);
            *bytes = length;
            return n == SOCKET_ERROR ? -1 : n;
        },
        WSAENOBUFS, infos, error);
    if (!ok)
        return EnumStatus::kFailed;
    records.clear();
    for (const WSAPROTOCOL_INFOW& info : infos)
        records.push_back({Narrow(info.szProtocol, WSAPROTOCOL_LEN + 1),
                           static_cast<int>(info.ProtocolChain.ChainLen)});
    return EnumStatus::kOk;
}

bool ReadPopupMode() {
    RegKey key(HKEY_LOCAL_MACHINE, kMgrRegistryKey);
    if (!key)
        return PopupModeOn(nullptr, 0);
    char value[kPopupValueSize];
    DWORD type = 0, size = sizeof value;
    if (!key.Read(kPopupValue, type, value, size) || (type != REG_SZ && type != REG_EXPAND_SZ))
        return PopupModeOn(nullptr, 0);
    return PopupModeOn(value, size);
}

} // namespace sds
