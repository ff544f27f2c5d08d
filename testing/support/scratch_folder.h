// Folders of the Win32 tests: the test program's own, and a fresh scratch folder under the
// temporary folder that is the current directory while it lives.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace test_folders {

// The folder of the test program, with a trailing backslash.
inline std::string ProgramFolder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p(path);
    return p.substr(0, p.find_last_of('\\') + 1);
}

class ScratchFolder {
public:
    explicit ScratchFolder(const char* prefix) {
        GetCurrentDirectoryA(sizeof home_, home_);
        char temp[MAX_PATH] = "";
        GetTempPathA(sizeof temp, temp);
        path_ = std::string(temp) + prefix + std::to_string(GetCurrentProcessId());
        // Process ids come round again under Wine: a folder of an earlier run goes first.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        CreateDirectoryA(path_.c_str(), nullptr);
        SetCurrentDirectoryA(path_.c_str());
    }
    ~ScratchFolder() {
        SetCurrentDirectoryA(home_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    char home_[MAX_PATH] = "";
    std::string path_;
};

} // namespace test_folders
