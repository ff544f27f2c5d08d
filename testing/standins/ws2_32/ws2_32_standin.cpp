// Stand-in for the system's socket library that only records that it was loaded: each load
// appends "loaded by PROGRAM" to the file named by QOR_WS2_STANDIN_RECORD (nothing when
// unset). It exports nothing: the programs tested with it only load and free the library.
#include <windows.h>

#include <cstdio>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    char path[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableA("QOR_WS2_STANDIN_RECORD", path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return TRUE;
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program - 1);
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "loaded by %s\n", program);
        std::fclose(f);
    }
    return TRUE;
}
