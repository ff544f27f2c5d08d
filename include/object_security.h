// Security for the named objects and files that processes of other users open (mapping,
// event, mutexes, pipes, logs): SYSTEM, Administrators and interactive users get full
// access, nobody else any. The 9x family has no security and gets none. Win32 only.
#pragma once

#include <windows.h>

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

} // namespace qor
