// The terminal option's parameter string: module list, trace options, taskbar style and
// host code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

inline constexpr char kTn3270Program[] = "Dov3270.exe";
inline constexpr int32_t kTaskbarIconTray = 1008;
inline constexpr int32_t kTaskbarIconTrayMenu = 1009;
inline constexpr int kLastHostCodePage = 18;

struct Tn3270Options {
    int32_t traceIo = 0;
    int32_t buffer = 0;
    int32_t rule = 0;
    int32_t taskbarIcon = 0;
    int32_t hostLanguage = 0;
};

// "/C 273" ... for the code-page index; above 18 counts as 18, below 0 as 0.
const char* HostCodePageOption(int32_t index);
// "", or "/T " with "IO ", "BUFFER ", "RULE", then " /I" or " /IM".
std::string Tn3270OptionText(const Tn3270Options& o);
// A name the option's parser can take as one word: executable-name characters only (no
// blanks, quotes, slashes or control codes), at most 29 characters.
bool IsPlainExecutableName(const std::string& name);
// The module list ("/E " and each name followed by a blank) keeping only plain names;
// the others are appended to refused.
std::string FilterTn3270ModuleList(const std::string& list, std::vector<std::string>* refused);
// "%s %s %s %s" of the program name, the list, the options and the code page into out
// (size bytes); false (out empty) when it does not fit.
bool BuildTn3270Parameters(const std::string& moduleList, const Tn3270Options& o, char* out,
                           size_t size);

} // namespace qor
