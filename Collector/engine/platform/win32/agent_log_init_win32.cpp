// Choice of the log folder at start-up, with the temporary folder as the fallback.
#include "agent_log_control.h"
#include "object_security.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace qor {
namespace {

bool FileOpens(const char* folder) {
    char path[kLogPathSize];
    const size_t len = std::strlen(folder);
    const char* sep = len && folder[len - 1] == '\\' ? "" : "\\";
    const int n = std::snprintf(path, sizeof path, "%s%sQorAgent.log", folder, sep);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof path)
        return false;
    HANDLE h =
        CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                    SharedObjectAttributes(), OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

} // namespace

bool InitializeAppLog() {
    char program[MAX_PATH] = {};
    char current[MAX_PATH] = {};
    const DWORD pn = GetModuleFileNameA(nullptr, program, sizeof program);
    const DWORD cn = GetCurrentDirectoryA(sizeof current, current);
    if (pn == 0 || pn >= sizeof program || cn == 0 || cn >= sizeof current)
        return false;
    char folder[kLogPathSize];
    if (!ChooseLogFolder(program, current, folder))
        return false;
    CreateDirectoryA(folder, SharedObjectAttributes());

    char temp[MAX_PATH] = {};
    const DWORD tn = GetTempPathA(sizeof temp, temp);
    for (;;) {
        if (FileOpens(folder)) {
            // The writer adds its own separator.
            size_t len = std::strlen(folder);
            if (len > 1 && folder[len - 1] == '\\' && folder[len - 2] != ':')
                folder[len - 1] = '\0';
            return SetAgentLogFolder(folder);
        }
        const DWORD error = GetLastError();
        if (tn == 0 || tn >= sizeof temp || std::strcmp(folder, temp) == 0) {
            char text[64];
            std::snprintf(text, sizeof text, "InitializeAppLog() failed - ERROR %lu",
                          static_cast<unsigned long>(error));
            MessageBoxA(nullptr, text, "ERROR", MB_OK | MB_ICONSTOP);
            return false;
        }
        std::snprintf(folder, sizeof folder, "%s", temp);
    }
}

} // namespace qor
