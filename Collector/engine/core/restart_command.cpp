#include "restart_command.h"

namespace qor {

namespace {
std::string UpperAscii(std::string t) {
    for (char& c : t)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return t;
}

void ReplaceAll(std::string& t, const std::string& what, const std::string& with) {
    if (what.empty())
        return;
    for (size_t p = t.find(what); p != std::string::npos; p = t.find(what, p + with.size()))
        t.replace(p, what.size(), with);
}
} // namespace

std::string LowerAscii(std::string t) {
    for (char& c : t)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return t;
}

std::string RestartArguments(const std::string& programPath, const std::string& commandLine,
                             const std::string& newMode) {
    std::string args = UpperAscii(commandLine);
    ReplaceAll(args, UpperAscii(programPath), "");
    for (char& c : args)
        if (c == '"')
            c = ' ';
    size_t b = args.find_first_not_of(' ');
    size_t e = args.find_last_not_of(' ');
    args = b == std::string::npos ? std::string() : args.substr(b, e - b + 1);
    if (newMode.empty())
        return args;
    for (const char* word : {"DEBUG", "ADMIN", "NORMAL", "HIDDEN"}) {
        if (args.find(word) != std::string::npos) {
            ReplaceAll(args, word, newMode);
            return args;
        }
    }
    if (!args.empty())
        args += ' ';
    args += "-" + newMode;
    return args;
}

std::string BuildRestartCommandLine(const std::string& programPath, const std::string& commandLine,
                                    const std::string& newMode) {
    if (newMode.empty())
        return commandLine;
    return programPath + " " + RestartArguments(programPath, commandLine, newMode);
}

} // namespace qor
