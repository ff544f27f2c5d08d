// RAII owners for kernel handles and the small Win32 helpers every module shares.
#pragma once

#include <windows.h>

namespace qfw {

// Owns a kernel handle; INVALID_HANDLE_VALUE and null both mean "none".
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE h) : h_(h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o)
            reset(o.release());
        return *this;
    }
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
    HANDLE release() {
        HANDLE h = h_;
        h_ = nullptr;
        return h;
    }
    void reset(HANDLE h = nullptr) {
        if (*this)
            CloseHandle(h_);
        h_ = h;
    }

private:
    HANDLE h_ = nullptr;
};

// Owns a loaded library.
class UniqueLibrary {
public:
    UniqueLibrary() = default;
    explicit UniqueLibrary(HMODULE m) : m_(m) {}
    ~UniqueLibrary() { reset(); }
    UniqueLibrary(const UniqueLibrary&) = delete;
    UniqueLibrary& operator=(const UniqueLibrary&) = delete;
    HMODULE get() const { return m_; }
    explicit operator bool() const { return m_ != nullptr; }
    void reset(HMODULE m = nullptr) {
        if (m_)
            FreeLibrary(m_);
        m_ = m;
    }
    HMODULE release() {
        HMODULE m = m_;
        m_ = nullptr;
        return m;
    }

private:
    HMODULE m_ = nullptr;
};

// Folder of the running program with a trailing backslash ("\" when the path has none).
void ProgramFolder(char* out, size_t size);
// Full path of the system folder's file `name` (for system libraries loaded by path).
bool SystemFilePath(const char* name, char* out, size_t size);
// Loads `name` from the program's own folder only, never through the search path.
HMODULE LoadProgramLibrary(const char* name);
// Loads `name` from the system folder only.
HMODULE LoadSystemLibrary(const char* name);

} // namespace qfw
