// Whether the terminal session option's program can be found.
#include "agent_settings.h"

#include <windows.h>

namespace qor {
bool Tn3270ProgramOnPath() {
    char found[MAX_PATH];
    char* part = nullptr;
    const DWORD n = SearchPathA(nullptr, "DOV3270", ".EXE", MAX_PATH, found, &part);
    return n > 0 && n < MAX_PATH;
}
} // namespace qor
