#include "security.h"

#include <sddl.h>

namespace qfw {

bool IsNtFamily(const OSVERSIONINFOA& v) {
    bool nine_x = v.dwMajorVersion == 4 && (v.dwMinorVersion == 10 || v.dwMinorVersion == 90 ||
                                            v.dwPlatformId != VER_PLATFORM_WIN32_NT);
    return !nine_x;
}

bool IsNtFamily() {
    OSVERSIONINFOA v{};
    v.dwOSVersionInfoSize = sizeof v;
    if (!GetVersionExA(&v))
        return true;
    return IsNtFamily(v);
}

SharedObjectSecurity::SharedObjectSecurity() {
    if (!IsNtFamily())
        return;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kSharedObjectSddl, SDDL_REVISION_1,
                                                              &descriptor_, nullptr)) {
        descriptor_ = nullptr;
        return;
    }
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = descriptor_;
    attributes_.bInheritHandle = TRUE;
}

SharedObjectSecurity::~SharedObjectSecurity() {
    if (descriptor_)
        LocalFree(descriptor_);
}

SECURITY_ATTRIBUTES* SharedObjectSecurity::get() {
    return descriptor_ ? &attributes_ : nullptr;
}

SharedObjectSecurity& SharedSecurity() {
    static SharedObjectSecurity s;
    return s;
}

} // namespace qfw
