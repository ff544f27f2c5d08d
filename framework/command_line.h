// Splits the command line into arguments and hands each to ParseParam: a switch (leading
// '/' or '-') without its lead character, or a plain argument.
#pragma once

#include <string>
#include <vector>

namespace qfw {

class CommandLineInfo {
public:
    enum ShellCommand { FileNew, FileNothing };
    virtual ~CommandLineInfo() = default;
    virtual void ParseParam(const char* param, bool flag, bool last);
    ShellCommand shell_command = FileNew;
    std::string file_name;
};

// The arguments of a command line as the C start-up code splits them (quotes group,
// backslashes before a quote escape it); the program name, which ends at the first blank
// outside quotes (empty when the line begins with one), is not among them.
std::vector<std::string> SplitCommandLine(const char* command_line);
void ParseCommandLine(const char* command_line, CommandLineInfo& info);

} // namespace qfw
