// The command line of the Collector's next run after a recycle.
#pragma once

#include <string>

namespace qor {

// The arguments of commandLine without the program's own path, with the first mode word
// found (DEBUG, ADMIN, NORMAL, HIDDEN) replaced by newMode, or "-" newMode appended (an
// empty newMode changes nothing). Upper case, as the comparison is made.
std::string RestartArguments(const std::string& programPath, const std::string& commandLine,
                             const std::string& newMode);
// commandLine unchanged when newMode is empty, else the program's path, a blank and the
// arguments above.
std::string BuildRestartCommandLine(const std::string& programPath, const std::string& commandLine,
                                    const std::string& newMode);
std::string LowerAscii(std::string text);

} // namespace qor
