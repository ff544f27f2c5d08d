// Win32 pieces shared by the client library and the manager.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace sds {

// Reads exactly `size` bytes unless the pipe ends or fails; returns the bytes read and
// leaves the system error in `error` when fewer came.
DWORD ReadFull(HANDLE pipe, void* buffer, DWORD size, DWORD& error);
bool WriteFull(HANDLE pipe, const void* buffer, DWORD size, DWORD& error);

// Operating-system level of the running system, as the service counts it.
struct OsInfo {
    int level;
    DWORD platform;
    DWORD major;
};
OsInfo CurrentOs();

// Log and trace lines "%7.3f 0x%03x %s" serialised by an unnamed semaphore.
class LineFile {
public:
    LineFile();
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;
    // Keeps the file open ("w+" or "a+"); false when it cannot be opened.
    bool Open(const char* path, const char* mode);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void LineV(const char* format, va_list args);
    // Appends one line to `path`, opening and closing it for this line only.
    void AppendTo(const char* path, const char* text);

private:
    void WriteLocked(FILE* f, const char* text);
    HANDLE semaphore_;
    FILE* file_ = nullptr;
};

// Folder of a module's file, with the trailing backslash.
void ModuleFolder(HMODULE module, char (&out)[MAX_PATH]);

} // namespace sds
