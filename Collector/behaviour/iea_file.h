// Reader of the include/exclude/alias files: plain text in the folder IEA, one per module
// file, named after it.
#pragma once

#include <string>

#include "behavior_host.h"

namespace qor {

class CIeaFile {
public:
    explicit CIeaFile(BehaviorHost& host = PlatformBehaviorHost()) : host_(host) {}
    virtual ~CIeaFile() = default;

    // The module file's name up to and including its first ".", then "iea"; empty when
    // the name has no ".".
    static std::string IeaFileName(const std::string& moduleFileName);
    // The text of the module file's IEA file, empty when there is none.
    std::string ReadIeaFile(const std::string& moduleFileName);
    // A whole file as text, empty when it cannot be opened.
    std::string ReadWholeFile(const std::string& path);

private:
    BehaviorHost& host_;
};

} // namespace qor
