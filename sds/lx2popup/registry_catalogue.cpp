// Winsock 2 before windows.h, which the other headers bring.
#include <winsock2.h>

#include "registry_catalogue.h"

#include "entry_points.h"
#include "handle.h"
#include "reg_key.h"
#include "sds_protocol.h"

#include <cstring>

namespace sds {

namespace {

// The value's bytes when it fits `size` whole (ERROR_MORE_DATA counts as unreadable).
bool ReadValue(const qfw::RegKey& key, const char* name, DWORD& type, void* out, DWORD& size) {
    return RegQueryValueExA(key.get(), name, nullptr, &type, static_cast<BYTE*>(out), &size) ==
           ERROR_SUCCESS;
}

typedef int(WINAPI* WscEnumProtocolsFn)(int*, WSAPROTOCOL_INFOW*, DWORD*, int*);

std::string Narrow(const wchar_t* text, size_t size) {
    char out[WSAPROTOCOL_LEN + 1] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(wcsnlen(text, size)), out,
                                      sizeof out - 1, nullptr, nullptr);
    return std::string(out, n > 0 ? static_cast<size_t>(n) : 0);
}

} // namespace

bool RegistryCatalogue::ProviderInstalled() {
    qfw::RegKey key;
    return key.Open(HKEY_LOCAL_MACHINE, kProviderKey) == ERROR_SUCCESS;
}

SourceStatus RegistryCatalogue::EntryCount(uint32_t& n) {
    qfw::RegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, kCatalogueKey) != ERROR_SUCCESS)
        return SourceStatus::kNoKey;
    DWORD type = 0, value = 0, size = sizeof value;
    if (!ReadValue(key, kCatalogueCountValue, type, &value, size) || type != REG_DWORD ||
        size != sizeof value)
        return SourceStatus::kNoValue;
    n = value;
    return SourceStatus::kOk;
}

SourceStatus RegistryCatalogue::EntryPath(uint32_t i, std::string& path) {
    char name[160];
    if (!CatalogueEntryKey(i, name, sizeof name))
        return SourceStatus::kNoKey;
    qfw::RegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, name) != ERROR_SUCCESS)
        return SourceStatus::kNoKey;
    unsigned char item[kPackedItemReadSize];
    DWORD type = 0, size = sizeof item;
    if (!ReadValue(key, kCatalogueItemValue, type, item, size))
        return SourceStatus::kNoValue;
    path = PathOfPackedItem(item, size);
    return SourceStatus::kOk;
}

EnumStatus RegistryCatalogue::Enumerate(std::vector<ProtocolRecord>& records, int& error) {
    qfw::UniqueLibrary ws2(qfw::LoadSystemLibrary("WS2_32.DLL"));
    if (!ws2)
        return EnumStatus::kNoLibrary;
    auto enumerate = qfw::EntryPoint<WscEnumProtocolsFn>(ws2.get(), "WSCEnumProtocols");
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
    qfw::RegKey key;
    char value[kPopupValueSize + 1];
    // A longer value is no "no": it reads as absent.
    if (key.Open(HKEY_LOCAL_MACHINE, kMgrRegistryKey) != ERROR_SUCCESS ||
        key.QueryString(kPopupValue, value, sizeof value) != ERROR_SUCCESS)
        return PopupModeOn(nullptr, 0);
    return PopupModeOn(value, std::strlen(value));
}

} // namespace sds
