// Security attributes for the named objects other processes of the user's session open:
// SYSTEM, Administrators and interactive users get full access, nobody else any.
#pragma once

#include <windows.h>

namespace qfw {

inline constexpr char kSharedObjectSddl[] = "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;IU)";

class SharedObjectSecurity {
public:
    SharedObjectSecurity();
    ~SharedObjectSecurity();
    SharedObjectSecurity(const SharedObjectSecurity&) = delete;
    SharedObjectSecurity& operator=(const SharedObjectSecurity&) = delete;

    // The attributes to pass on the NT family; null on the 9x family (which has no
    // security) or when the descriptor could not be built.
    SECURITY_ATTRIBUTES* get();
    bool valid() const { return descriptor_ != nullptr; }

private:
    SECURITY_ATTRIBUTES attributes_{};
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// The process-wide instance used wherever named objects are created.
SharedObjectSecurity& SharedSecurity();

// True unless the system is of the 9x family (major 4 with minor 10 or 90, or not NT).
bool IsNtFamily(const OSVERSIONINFOA& v);
bool IsNtFamily();

} // namespace qfw
