#include "command_line.h"

namespace qfw {

void CommandLineInfo::ParseParam(const char* param, bool flag, bool) {
    if (!flag && file_name.empty())
        file_name = param;
}

std::vector<std::string> SplitCommandLine(const char* p) {
    std::vector<std::string> args;
    if (!p)
        return args;
    // The program name has its own rule: it ends at the first blank outside quotes and
    // backslashes are plain, so a line that begins with a blank has an empty one.
    bool quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
        if (*p == '"')
            quoted = !quoted;
        ++p;
    }
    while (*p) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        std::string arg;
        quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '\\') {
                size_t n = 0;
                while (p[n] == '\\')
                    ++n;
                if (p[n] == '"') {
                    arg.append(n / 2, '\\');
                    p += n;
                    if (n % 2) {
                        arg += '"';
                        ++p;
                    }
                } else {
                    arg.append(n, '\\');
                    p += n;
                }
            } else if (*p == '"') {
                if (quoted && p[1] == '"') {
                    arg += '"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else {
                arg += *p++;
            }
        }
        args.push_back(arg);
    }
    return args;
}

void ParseCommandLine(const char* command_line, CommandLineInfo& info) {
    std::vector<std::string> args = SplitCommandLine(command_line);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool flag = !a.empty() && (a[0] == '/' || a[0] == '-');
        info.ParseParam(flag ? a.c_str() + 1 : a.c_str(), flag, i + 1 == args.size());
    }
}

} // namespace qfw
