// A Collector folder of the tests' own: a fresh directory with TC and IEA below it, and a
// host whose current directory is that folder. Listing, message registration and (unless
// a test sets values) the registry are those of the platform.
#pragma once

#include <map>
#include <string>

#include "behavior_host.h"

class ModuleFolder : public qor::BehaviorHost {
public:
    explicit ModuleFolder(const std::string& tag);
    ~ModuleFolder() override;

    const std::string& Root() const { return root_; }
    // Writes TC\name scrambled, as the module tool does.
    void WriteModule(const std::string& name, const std::string& text);
    // Writes TC\name or IEA\name as it stands.
    void WritePlainModule(const std::string& name, const std::string& bytes);
    void WriteIea(const std::string& name, const std::string& text);
    void MakeModuleSubfolder(const std::string& name);
    void RemoveModuleFolder();

    // Registry values served instead of the platform's (key "subkey|value").
    std::map<std::string, std::string> Registry;
    bool UseFakeRegistry = false;

    std::string CurrentDirectory() override { return root_; }
    bool ListDirectory(const std::string& pattern, std::vector<qor::DirectoryEntry>& out) override;
    std::string NativePath(const std::string& path) override;
    uint32_t RegisterMessage(const std::string& name) override;
    bool QueryRegistryString(const std::string& subKey, const std::string& valueName,
                             std::string& value) override;

private:
    std::string root_;
};
