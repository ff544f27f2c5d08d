// Recording shared by the stand-ins of the provider's two libraries: every call appends
// one line to the file named by QOR_LX2LSP_RECORD (nothing when unset). With
// QOR_LX2LSP_DELAY_MS set, a call takes that long and then appends "<entry> done", so that
// a test sees whether two runs overlapped.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace lx2standin {

inline void Record(const char* line) {
    char path[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableA("QOR_LX2LSP_RECORD", path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line);
        std::fclose(f);
    }
}

inline void Call(const char* line, const char* entry) {
    Record(line);
    char text[16] = {};
    const DWORD n = GetEnvironmentVariableA("QOR_LX2LSP_DELAY_MS", text, sizeof text);
    if (n == 0 || n >= sizeof text)
        return;
    Sleep(static_cast<DWORD>(std::atoi(text)));
    char done[64];
    std::snprintf(done, sizeof done, "%s done", entry);
    Record(done);
}

} // namespace lx2standin
