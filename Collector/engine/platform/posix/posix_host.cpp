// The native build's host: the folder listing through POSIX, message names registered in
// a table of this process, no registry.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>

#include "behavior_host.h"

namespace qor {
namespace {

class PosixBehaviorHost : public BehaviorHost {
public:
    std::string CurrentDirectory() override {
        char buffer[4096];
        return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
    }

    std::string NativePath(const std::string& path) override {
        std::string out = path;
        for (char& c : out)
            if (c == '\\')
                c = '/';
        return out;
    }

    bool ListDirectory(const std::string& pattern, std::vector<DirectoryEntry>& out) override {
        out.clear();
        const std::string native = NativePath(pattern);
        const size_t slash = native.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : native.substr(0, slash);
        const std::string mask = slash == std::string::npos ? native : native.substr(slash + 1);
        std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
        if (!dir)
            return false;
        while (const dirent* entry = readdir(dir.get())) {
            const std::string name = entry->d_name;
            if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
                continue;
            struct stat st {};
            const bool isDirectory =
                stat((folder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            out.push_back({name, isDirectory});
        }
        // NTFS lists names in order; keep readings alike from one run to the next.
        std::sort(out.begin(), out.end(),
                  [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.Name < b.Name; });
        return true;
    }

    uint32_t RegisterMessage(const std::string& name) override {
        const auto found = messages_.find(name);
        if (found != messages_.end())
            return found->second;
        const uint32_t id = 0xC000u + uint32_t(messages_.size());
        messages_[name] = id;
        return id;
    }

    bool QueryRegistryString(const std::string&, const std::string&, std::string&) override {
        return false;
    }

private:
    std::map<std::string, uint32_t> messages_;
};

} // namespace

BehaviorHost& PlatformBehaviorHost() {
    static PosixBehaviorHost host;
    return host;
}

} // namespace qor
