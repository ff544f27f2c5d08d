#include "handle.h"

#include <cstring>

namespace qfw {

void ProgramFolder(char* out, size_t size) {
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path - 1);
    path[n < sizeof path ? n : sizeof path - 1] = '\0';
    char* slash = strrchr(path, '\\');
    if (!slash) {
        lstrcpynA(out, "\\", static_cast<int>(size));
        return;
    }
    slash[1] = '\0';
    lstrcpynA(out, path, static_cast<int>(size));
}

bool SystemFilePath(const char* name, char* out, size_t size) {
    char dir[MAX_PATH] = {};
    UINT n = GetSystemDirectoryA(dir, sizeof dir);
    if (n == 0 || n >= sizeof dir)
        return false;
    if (strlen(dir) + 1 + strlen(name) + 1 > size)
        return false;
    strcpy(out, dir);
    strcat(out, "\\");
    strcat(out, name);
    return true;
}

HMODULE LoadProgramLibrary(const char* name) {
    char path[MAX_PATH] = {};
    ProgramFolder(path, sizeof path);
    if (strlen(path) + strlen(name) + 1 > sizeof path)
        return nullptr;
    strcat(path, name);
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadSystemLibrary(const char* name) {
    char path[MAX_PATH] = {};
    if (!SystemFilePath(name, path, sizeof path))
        return nullptr;
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

} // namespace qfw
