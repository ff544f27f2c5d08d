// Security for the named objects and files that processes of other users open (mapping,
// event, mutexes, pipes, logs): SYSTEM, Administrators and interactive users get full
// access, nobody else any. The 9x family has no security and gets none. Win32 only.
#pragma once

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace qor {

inline constexpr char kSharedObjectSddl[] = "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;IU)";

// True unless the system is of the 9x family (major 4 with minor 10 or 90, or not NT).
inline bool IsNtFamily(const OSVERSIONINFOA& v) {
    return !(v.dwMajorVersion == 4 &&
             (v.dwMinorVersion == 10 || v.dwMinorVersion == 90 ||
              v.dwPlatformId != VER_PLATFORM_WIN32_NT));
}

inline bool IsNtFamily() {
    OSVERSIONINFOA v{};
    v.dwOSVersionInfoSize = sizeof v;
    return !GetVersionExA(&v) || IsNtFamily(v);
}

class SharedObjectSecurity {
public:
    SharedObjectSecurity() {
        attributes_.nLength = sizeof attributes_;
        attributes_.bInheritHandle = FALSE; // never leak into child processes
        if (IsNtFamily() && ConvertStringSecurityDescriptorToSecurityDescriptorA(
                                kSharedObjectSddl, SDDL_REVISION_1, &descriptor_, nullptr))
            attributes_.lpSecurityDescriptor = descriptor_;
    }
    ~SharedObjectSecurity() {
        if (descriptor_)
            LocalFree(descriptor_);
    }
    SharedObjectSecurity(const SharedObjectSecurity&) = delete;
    SharedObjectSecurity& operator=(const SharedObjectSecurity&) = delete;

    // The attributes to pass, or null on the 9x family or when the descriptor failed.
    SECURITY_ATTRIBUTES* get() { return descriptor_ ? &attributes_ : nullptr; }

private:
    SECURITY_ATTRIBUTES attributes_{};
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// The one process-wide instance used wherever named objects are created.
inline SECURITY_ATTRIBUTES* SharedObjectAttributes() {
    static SharedObjectSecurity security;
    return security.get();
}

// Gives an object that existed before we created it (someone else made it first) the
// restricted list: 0 when set or when there is nothing to set, else the system error.
inline DWORD RestrictExistingObject(HANDLE object, SE_OBJECT_TYPE type = SE_KERNEL_OBJECT) {
    SECURITY_ATTRIBUTES* sa = SharedObjectAttributes();
    if (!sa)
        return 0;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(sa->lpSecurityDescriptor, &present, &dacl, &defaulted))
        return GetLastError();
    return SetSecurityInfo(object, type,
                           DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                           nullptr, nullptr, dacl, nullptr);
}

// Creates a named object and, when it was there already, restricts it as if we had made
// it; null (with the error as the last error) when that fails.
template <typename Create>
HANDLE CreateRestricted(Create create) {
    HANDLE h = create(SharedObjectAttributes());
    if (!h || GetLastError() != ERROR_ALREADY_EXISTS)
        return h;
    const DWORD rc = RestrictExistingObject(h);
    if (rc != 0) {
        CloseHandle(h);
        SetLastError(rc);
        return nullptr;
    }
    SetLastError(ERROR_ALREADY_EXISTS);
    return h;
}

// Makes `path` with the restricted list when it does not exist yet, so that a later open
// by name (fopen and friends) finds it that way; a file that exists keeps its own list.
inline bool CreateSharedFile(const char* path) {
    HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           SharedObjectAttributes(), OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

// A folder that others write into (logs, history), restricted when we make it.
inline bool CreateSharedFolder(const char* path) {
    return CreateDirectoryA(path, SharedObjectAttributes()) != 0 ||
           GetLastError() == ERROR_ALREADY_EXISTS;
}

} // namespace qor
