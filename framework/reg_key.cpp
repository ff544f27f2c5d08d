#include "reg_key.h"

#include <cstring>

namespace qfw {

LONG RegKey::Create(HKEY parent, const char* sub, bool* created) {
    Close();
    DWORD disposition = 0;
    const LONG rc = RegCreateKeyExA(parent, sub, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_READ | KEY_WRITE, nullptr, &h_, &disposition);
    if (rc != ERROR_SUCCESS)
        h_ = nullptr;
    if (created)
        *created = rc == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
    return rc;
}

LONG RegKey::Open(HKEY parent, const char* sub, REGSAM access) {
    Close();
    const LONG rc = RegOpenKeyExA(parent, sub, 0, access, &h_);
    if (rc != ERROR_SUCCESS)
        h_ = nullptr;
    return rc;
}

LONG RegKey::SetString(const char* name, const char* value) {
    return RegSetValueExA(h_, name && *name ? name : nullptr, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value), DWORD(std::strlen(value) + 1));
}

LONG RegKey::QueryString(const char* name, char* out, DWORD size) {
    if (size == 0)
        return ERROR_INSUFFICIENT_BUFFER;
    DWORD type = 0, bytes = size - 1;
    const LONG rc = RegQueryValueExA(h_, name && *name ? name : nullptr, nullptr, &type,
                                     reinterpret_cast<BYTE*>(out), &bytes);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_INVALID_DATA;
    out[bytes < size ? bytes : size - 1] = '\0';
    return ERROR_SUCCESS;
}

LONG DeleteKeyTree(HKEY parent, const char* sub) {
    {
        RegKey key;
        LONG rc = key.Open(parent, sub, KEY_READ | KEY_WRITE);
        if (rc != ERROR_SUCCESS)
            return rc;
        char name[256];
        for (;;) {
            // Always the first: the one before it is gone.
            DWORD len = sizeof name;
            rc = RegEnumKeyExA(key.get(), 0, name, &len, nullptr, nullptr, nullptr, nullptr);
            if (rc == ERROR_NO_MORE_ITEMS)
                break;
            if (rc != ERROR_SUCCESS)
                return rc;
            rc = DeleteKeyTree(key.get(), name);
            if (rc != ERROR_SUCCESS)
                return rc;
        }
    }
    return RegDeleteKeyA(parent, sub);
}

} // namespace qfw
