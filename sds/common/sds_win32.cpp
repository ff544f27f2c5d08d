#include "sds_win32.h"
#include "wait_lock.h"

#include "sds_protocol.h"


#include <cstdarg>
#include <cstring>

namespace sds {

DWORD ReadFull(HANDLE pipe, void* buffer, DWORD size, DWORD& error) {
    DWORD total = 0;
    error = 0;
    while (total < size) {
        DWORD got = 0;
        if (!ReadFile(pipe, static_cast<char*>(buffer) + total, size - total, &got, nullptr)) {
            error = GetLastError();
            break;
        }
        if (got == 0) {
            error = ERROR_HANDLE_EOF;
            break;
        }
        total += got;
    }
    return total;
}

bool WriteFull(HANDLE pipe, const void* buffer, DWORD size, DWORD& error) {
    DWORD total = 0;
    error = 0;
    while (total < size) {
        DWORD put = 0;
        if (!WriteFile(pipe, static_cast<const char*>(buffer) + total, size - total, &put,
                       nullptr)) {
            error = GetLastError();
            return false;
        }
        if (put == 0) {
            error = ERROR_WRITE_FAULT;
            return false;
        }
        total += put;
    }
    return true;
}

OsInfo CurrentOs() {
    OSVERSIONINFOA v{};
    v.dwOSVersionInfoSize = sizeof v;
    const bool known = GetVersionExA(&v) != 0;
    OsInfo info{};
    info.platform = v.dwPlatformId;
    info.major = v.dwMajorVersion;
    info.level = OsLevel(known, v.dwPlatformId, v.dwMajorVersion, v.dwMinorVersion, v.szCSDVersion);
    return info;
}

LineFile::LineFile() : semaphore_(CreateSemaphoreA(nullptr, 1, 1, nullptr)) {}

LineFile::~LineFile() {
    Close();
    if (semaphore_)
        CloseHandle(semaphore_);
}

bool LineFile::Open(const char* path, const char* mode) {
    Close();
    file_ = std::fopen(path, mode);
    return file_ != nullptr;
}

void LineFile::Close() {
    if (file_) {
        qfw::SemaphoreLock lock(semaphore_, kListLockWaitMs);
        std::fclose(file_);
        file_ = nullptr;
    }
}

void LineFile::WriteLocked(FILE* f, const char* text) {
    std::fprintf(f, "%7.3f 0x%03lx %s", GetTickCount() / 1000.0,
                 static_cast<unsigned long>(GetCurrentThreadId()), text);
    std::fflush(f);
}

void LineFile::LineV(const char* format, va_list args) {
    if (!file_)
        return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    // The line is written whatever the wait gives.
    qfw::SemaphoreLock lock(semaphore_, kListLockWaitMs);
    if (file_)
        WriteLocked(file_, text);
}

void LineFile::Line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LineV(format, args);
    va_end(args);
}

void LineFile::AppendTo(const char* path, const char* text) {
    qfw::SemaphoreLock lock(semaphore_, kListLockWaitMs);
    if (FILE* f = std::fopen(path, "a+")) {
        WriteLocked(f, text);
        std::fclose(f);
    }
}

void ModuleFolder(HMODULE module, char (&out)[MAX_PATH]) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH - 1);
    char* slash = std::strrchr(path, '\\');
    if (slash)
        slash[1] = 0;
    else
        path[0] = 0;
    std::strcpy(out, path);
}

} // namespace sds
