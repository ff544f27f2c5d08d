// What the service starts the Collector with: the parameters from its start arguments or
// its registered binary path, and the Collector's command line. Window-free.
#pragma once

#include <string>

namespace qsvc {

// The Collector parameters field holds at most this many characters.
inline constexpr size_t kMaxParameters = 259;

// The configured parameters: the text after the program in the service's binary path.
struct ConfiguredParameters {
    std::string parameters;
    bool quotes_matched = true; // false: an opening quote without its closing one
};
// `module` is the running program's full path: an unquoted binary path that begins with it
// (blanks and all) is cut after it rather than at its first blank.
ConfiguredParameters SplitBinaryPath(const std::string& binary_path, const std::string& module);

// The Collector parameters from the service start arguments (argv[0] is the service name):
// the first, a blank and the second; the rest are not used. `cut` tells whether the text
// was cut to kMaxParameters.
std::string ParametersFromStartArguments(int argc, const char* const* argv, bool* cut);

// Cuts `text` to kMaxParameters; true when it was longer.
bool CutParameters(std::string& text);

// The Collector's command line: its quoted full path first, so that the start-up code
// does not take the first parameter for the program, then a blank and the parameters
// (the start arguments' ones, else the configured ones; none: the path alone).
std::string CollectorCommandLine(const std::string& program, const std::string& parameters,
                                 const std::string& configured);

// The program folder (with its trailing backslash) of a full path; "" without a backslash.
std::string FolderOf(const std::string& path);

} // namespace qsvc
