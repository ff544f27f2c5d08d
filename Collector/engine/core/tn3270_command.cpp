#include "tn3270_command.h"

#include <cstdio>
#include <cstring>

namespace qor {

namespace {
const char* const kCodePages[kLastHostCodePage + 1] = {
    "/C 273", "/C 274", "/C 500", "/C 037", "/C 277", "/C 278", "/C 297",
    "/C 273", "/C 871", "/C 280", "/C 037", "/C 277", "/C 037", "/C 284",
    "/C 278", "/C 500", "/C 500", "/C 285", "/C 037",
};
constexpr size_t kModuleNameMax = 29;
} // namespace

const char* HostCodePageOption(int32_t index) {
    if (index < 0)
        index = 0;
    if (index > kLastHostCodePage)
        index = kLastHostCodePage;
    return kCodePages[index];
}

std::string Tn3270OptionText(const Tn3270Options& o) {
    std::string t;
    if (o.traceIo || o.buffer || o.rule) {
        t = "/T ";
        if (o.traceIo)
            t += "IO ";
        if (o.buffer)
            t += "BUFFER ";
        if (o.rule)
            t += "RULE";
    }
    if (o.taskbarIcon == kTaskbarIconTray)
        t += " /I";
    else if (o.taskbarIcon == kTaskbarIconTrayMenu)
        t += " /IM";
    return t;
}

bool IsPlainExecutableName(const std::string& name) {
    if (name.empty() || name.size() > kModuleNameMax)
        return false;
    for (unsigned char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  std::strchr("._-$~#@!&()+", c) != nullptr;
        if (!ok || c == 0)
            return false;
    }
    return true;
}

std::string FilterTn3270ModuleList(const std::string& list, std::vector<std::string>* refused) {
    // The list is "/E " and then each name followed by a blank.
    static const std::string kMark = "/E ";
    if (list.empty())
        return {};
    if (list.compare(0, kMark.size(), kMark) != 0) {
        if (refused)
            refused->push_back(list);
        return {};
    }
    std::string names;
    size_t pos = kMark.size();
    while (pos < list.size()) {
        size_t end = list.find(' ', pos);
        if (end == std::string::npos)
            end = list.size();
        std::string name = list.substr(pos, end - pos);
        if (!name.empty()) {
            if (IsPlainExecutableName(name))
                names += name + " ";
            else if (refused)
                refused->push_back(name);
        }
        pos = end + 1;
    }
    return names.empty() ? std::string() : kMark + names;
}

bool BuildTn3270Parameters(const std::string& moduleList, const Tn3270Options& o, char* out,
                           size_t size) {
    if (!out || size == 0)
        return false;
    std::string options = Tn3270OptionText(o);
    int n = std::snprintf(out, size, "%s %s %s %s", kTn3270Program, moduleList.c_str(),
                          options.c_str(), HostCodePageOption(o.hostLanguage));
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[0] = 0;
        return false;
    }
    return true;
}

} // namespace qor
