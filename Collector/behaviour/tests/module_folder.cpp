#include "module_folder.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "module_pack.h"

#ifdef _WIN32
#include <windows.h>
static unsigned ProcessId() {
    return unsigned(GetCurrentProcessId());
}
#else
#include <unistd.h>
static unsigned ProcessId() {
    return unsigned(getpid());
}
#endif

namespace fs = std::filesystem;

namespace {
int g_counter = 0;

std::string ToHost(const fs::path& p) {
    std::string s = p.string();
#ifdef _WIN32
    for (char& c : s)
        if (c == '/')
            c = '\\';
#endif
    return s;
}
} // namespace

ModuleFolder::ModuleFolder(const std::string& tag) {
    const fs::path base =
        fs::temp_directory_path() / ("qor_behaviour_" + tag + "_" + std::to_string(ProcessId()) +
                                     "_" + std::to_string(++g_counter));
    std::error_code ec;
    fs::remove_all(base, ec);
    fs::create_directories(base / "TC");
    fs::create_directories(base / "IEA");
    root_ = ToHost(base);
}

ModuleFolder::~ModuleFolder() {
    std::error_code ec;
    fs::remove_all(fs::path(NativePath(root_)), ec);
}

std::string ModuleFolder::NativePath(const std::string& path) {
    return qor::PlatformBehaviorHost().NativePath(path);
}

void ModuleFolder::WriteModule(const std::string& name, const std::string& text) {
    if (!qor::WriteModuleFile(NativePath(root_ + "\\TC\\" + name), text))
        throw std::runtime_error("cannot write module " + name);
}

static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        throw std::runtime_error("cannot write " + path);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void ModuleFolder::WritePlainModule(const std::string& name, const std::string& bytes) {
    WriteBytes(NativePath(root_ + "\\TC\\" + name), bytes);
}

void ModuleFolder::WriteIea(const std::string& name, const std::string& text) {
    WriteBytes(NativePath(root_ + "\\IEA\\" + name), text);
}

void ModuleFolder::MakeModuleSubfolder(const std::string& name) {
    fs::create_directories(fs::path(NativePath(root_ + "\\TC\\" + name)));
}

void ModuleFolder::RemoveModuleFolder() {
    fs::remove_all(fs::path(NativePath(root_ + "\\TC")));
}

bool ModuleFolder::ListDirectory(const std::string& pattern,
                                 std::vector<qor::DirectoryEntry>& out) {
    return qor::PlatformBehaviorHost().ListDirectory(pattern, out);
}

uint32_t ModuleFolder::RegisterMessage(const std::string& name) {
    return qor::PlatformBehaviorHost().RegisterMessage(name);
}

bool ModuleFolder::QueryRegistryString(const std::string& subKey, const std::string& valueName,
                                       std::string& value) {
    if (!UseFakeRegistry)
        return qor::PlatformBehaviorHost().QueryRegistryString(subKey, valueName, value);
    const auto found = Registry.find(subKey + "|" + valueName);
    if (found == Registry.end())
        return false;
    value = found->second;
    return true;
}
