// Collector.Tmp: an installer's one-shot changes of the code page, the SAP identification
// and the listen port, applied at start-up and then deleted.
#include "agent_settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qor {
namespace {

// The decimal number in at most width characters after the first "=" from at; false when
// there is no "=".
bool NumberAfterEquals(const char* at, size_t width, long& out) {
    const char* eq = std::strchr(at, '=');
    if (!eq)
        return false;
    char digits[8] = {};
    std::strncpy(digits, eq + 1, width < sizeof digits - 1 ? width : sizeof digits - 1);
    out = std::strtol(digits, nullptr, 10);
    return true;
}

} // namespace

bool AgentSettings::ApplyOverrideFile(const char* overridePath, const char* settingsPath) {
    if (!exists_)
        return false;
    std::FILE* f = std::fopen(overridePath, "rb");
    if (!f)
        return false;
    char text[257];
    const size_t got = std::fread(text, 1, 256, f);
    std::fclose(f);
    text[got] = '\0';
    for (size_t i = 0; i < got; ++i)
        text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));

    bool set = false;
    long n = 0;
    if (const char* at = std::strstr(text, "CODEPAGE")) {
        if (NumberAfterEquals(at, 2, n) && n >= 1 && n <= 19) {
            Update([&](SettingsRecord& r) {
                r.word[sw::TN_3270_HOST_LANGUAGE] = static_cast<int32_t>(n - 1);
            });
            set = true;
        }
    }
    if (std::strstr(text, "DISABLE_SAPID=YES")) {
        Update([&](SettingsRecord& r) { r.word[sw::SAP_GUI_ID_DISABLE] = 1; });
        set = true;
    }
    if (std::strstr(text, "DISABLE_SAPID=NO")) {
        Update([&](SettingsRecord& r) { r.word[sw::SAP_GUI_ID_DISABLE] = 0; });
        set = true;
    }
    if (const char* at = std::strstr(text, "COLLECTOR_PORT")) {
        if (NumberAfterEquals(at, 4, n)) {
            Update(
                [&](SettingsRecord& r) { r.word[sw::COLLECTOR_PORT] = static_cast<int32_t>(n); });
            set = true;
        }
    }
    if (set)
        WriteConfigFile(settingsPath);
    std::remove(overridePath);
    return set;
}

} // namespace qor
