#include "collector_launch.h"

#include <cctype>

namespace qsvc {

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.empty() || text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

} // namespace

ConfiguredParameters SplitBinaryPath(const std::string& path, const std::string& module) {
    ConfiguredParameters r;
    size_t end;
    if (!path.empty() && path[0] == '"') {
        end = path.find('"', 1);
        if (end == std::string::npos) {
            r.quotes_matched = false;
            return r;
        }
    } else if (StartsWithNoCase(path, module) &&
               (path.size() == module.size() || path[module.size()] == ' ')) {
        end = module.size();
    } else {
        end = path.find(' ');
    }
    if (end != std::string::npos && end + 1 <= path.size())
        r.parameters = path.substr(end + 1);
    CutParameters(r.parameters);
    return r;
}

bool CutParameters(std::string& text) {
    if (text.size() <= kMaxParameters)
        return false;
    text.resize(kMaxParameters);
    return true;
}

std::string ParametersFromStartArguments(int argc, const char* const* argv, bool* cut) {
    std::string p;
    if (argc > 1 && argv[1])
        p = argv[1];
    if (argc > 2 && argv[2]) {
        p += ' ';
        p += argv[2];
    }
    bool was_cut = CutParameters(p);
    if (cut)
        *cut = was_cut;
    return p;
}

std::string CollectorCommandLine(const std::string& program, const std::string& parameters,
                                 const std::string& configured) {
    std::string line = "\"" + program + "\"";
    const std::string& p = !parameters.empty() ? parameters : configured;
    if (!p.empty())
        line += " " + p;
    return line;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace qsvc
