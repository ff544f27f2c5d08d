// The access list a named object or a file really carries, as the system stores it, and
// whether it is the restricted one (SYSTEM, Administrators and interactive users, nobody
// else). Win32 tests only.
#pragma once

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>

namespace qor_test {

inline std::string DaclText(PSECURITY_DESCRIPTOR sd) {
    char* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(sd, SDDL_REVISION_1,
                                                              DACL_SECURITY_INFORMATION, &text,
                                                              nullptr))
        return "(unreadable)";
    std::string s = text;
    LocalFree(text);
    return s;
}

// "(none)" when the object has no access list at all (everyone may open it).
inline std::string StoredDacl(HANDLE object, SE_OBJECT_TYPE type = SE_KERNEL_OBJECT) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetSecurityInfo(object, type, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                        nullptr, &sd) != ERROR_SUCCESS)
        return "(unreadable)";
    std::string s = dacl ? DaclText(sd) : "(none)";
    LocalFree(sd);
    return s;
}

inline std::string StoredFileDacl(const std::string& path) {
    HANDLE f = CreateFileA(path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE |
                           FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return "(no file)";
    std::string s = StoredDacl(f, SE_FILE_OBJECT);
    CloseHandle(f);
    return s;
}

inline bool UnderWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Every entry allows, and its trustee is one of the three; all three are there.
inline bool IsRestrictedDacl(const std::string& sddl) {
    if (sddl.rfind("D:", 0) != 0)
        return false;
    int sy = 0, ba = 0, iu = 0;
    for (size_t at = sddl.find('('); at != std::string::npos; at = sddl.find('(', at + 1)) {
        const size_t end = sddl.find(')', at);
        if (end == std::string::npos)
            return false;
        const std::string ace = sddl.substr(at + 1, end - at - 1);
        if (ace.rfind("A;", 0) != 0)
            return false;
        const std::string trustee = ace.substr(ace.rfind(';') + 1);
        if (trustee == "SY")
            ++sy;
        else if (trustee == "BA")
            ++ba;
        else if (trustee == "IU")
            ++iu;
        else
            return false;
    }
    return sy && ba && iu;
}

// The same for a file. WINE DIFFERS: it keeps a file's access list only as the file's Unix
// mode bits and shows SYSTEM and the owner (the user) in it, never Administrators or
// interactive users; what it can show is that nobody else (no "everyone" entry, which a
// default file's world-readable mode gives) has access.
inline bool IsRestrictedFileDacl(const std::string& sddl) {
    if (!UnderWine())
        return IsRestrictedDacl(sddl);
    if (sddl.rfind("D:", 0) != 0)
        return false;
    int entries = 0;
    for (size_t at = sddl.find('('); at != std::string::npos; at = sddl.find('(', at + 1)) {
        const size_t end = sddl.find(')', at);
        if (end == std::string::npos)
            return false;
        const std::string ace = sddl.substr(at + 1, end - at - 1);
        const std::string trustee = ace.substr(ace.rfind(';') + 1);
        if (ace.rfind("A;", 0) != 0 ||
            (trustee != "SY" && trustee != "BA" && trustee != "IU" &&
             trustee.rfind("S-1-5-21-", 0) != 0))
            return false;
        ++entries;
    }
    return entries > 0;
}

} // namespace qor_test
