// The terminal option's command line (also the text of a new module list from the
// Collector): code page, emulator programs, tray icon and menu, trace categories.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor::tn {

inline constexpr size_t kCommandLineLimit = 1023;

struct OptionSettings {
    char codePage[4] = {'0', '3', '7', '\0'};
    std::vector<std::string> emulators; // upper case, in command-line order
    bool tray = false;
    bool trayMenu = false;
    bool trace = false;
    uint32_t traceMask = 0;
};

// Upper-cases at most kCommandLineLimit characters of text, splits them at blanks and
// double quotes and applies each /C, /E, /I and /T token to settings; others are skipped.
void ParseOptionCommandLine(const char* text, OptionSettings& settings);

} // namespace qor::tn
