// Stand-in for the provider's installer library LX2LSPIN.DLL: records each call. Built with
// STANDIN_HANG it records the call and then never returns, as an installer stuck on a
// locked catalogue would.
#include "lx2lsp_record.h"

#include <cstdint>
#include <cstdio>

namespace {
int32_t Answer(const char* line, const char* entry) {
#ifdef STANDIN_HANG
    (void)entry;
    lx2standin::Record(line);
    Sleep(INFINITE);
#else
    lx2standin::Call(line, entry);
#endif
    return 0;
}
} // namespace

extern "C" {

int32_t __stdcall InstallLSP() {
    return Answer("InstallLSP", "InstallLSP");
}

int32_t __stdcall UninstInitialize(int32_t a, int32_t b, int32_t c) {
    char line[80];
    std::snprintf(line, sizeof line, "UninstInitialize %d %d %d", static_cast<int>(a),
                  static_cast<int>(b), static_cast<int>(c));
    return Answer(line, "UninstInitialize");
}

int32_t __stdcall CheckOSLevel() {
    return Answer("CheckOSLevel", "CheckOSLevel");
}
}
