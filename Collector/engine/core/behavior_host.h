// What the behaviour reader needs from the system: the current directory, the module
// folder's listing, registered window messages and the registry. The Win32 host wraps the
// real calls; the portable code sees only this interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

struct DirectoryEntry {
    std::string Name;
    bool IsDirectory; // attributes exactly "directory"
};

class BehaviorHost {
public:
    virtual ~BehaviorHost() = default;
    virtual std::string CurrentDirectory() = 0;
    // Lists pattern (a folder path ending in a wildcard name such as "*.dat"); false when
    // the listing cannot be opened.
    virtual bool ListDirectory(const std::string& pattern, std::vector<DirectoryEntry>& out) = 0;
    // The path as the file functions of this system take it.
    virtual std::string NativePath(const std::string& path) { return path; }
    // The system-wide id of a registered window message; 0 when registration fails.
    virtual uint32_t RegisterMessage(const std::string& name) = 0;
    // String value of HKEY_LOCAL_MACHINE\subKey (machine-wide only); untrimmed;
    // false when it cannot be read or does not fit in 255 bytes.
    virtual bool QueryRegistryString(const std::string& subKey, const std::string& valueName,
                                     std::string& value) = 0;
};

// The socket-data client's registration, reached only through this interface.
class SdsRegistrar {
public:
    virtual ~SdsRegistrar() = default;
    virtual void RegisterSdsApplication(const char* moduleName, uint32_t notifyMessage,
                                        int32_t minimumSize) = 0;
};

// The host of this build: Win32 calls, or a POSIX stand-in for the native build (a local
// table of message names, an empty registry).
BehaviorHost& PlatformBehaviorHost();

} // namespace qor
