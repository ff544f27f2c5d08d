// The settings text: "^"-separated KEY=VALUE fields after a header.
#include "agent_settings.h"
#include "c_number.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qor {
namespace {

enum class Kind {
    Number,
    FlagExactlyOne, // TRUE only for 1
    FlagNonZero,
    Radio,
    Fixed,
    Tn3270Set,
    UrlEnable,
};

struct Field {
    const char* key;
    Kind kind;
    int word;          // -1 for the fields that are not in the record
    int32_t firstId;   // radio groups: identifier of option 1
    int32_t options;   // radio groups: number of options
    const char* fixed; // Fixed: the whole field
};

// The order of the text.
const Field kFields[] = {
    {"MAX_DISPLAY_LINES", Kind::Number, sw::MAX_DISPLAY_LINES, 0, 0, nullptr},
    {"LOG_STATUS_MSG", Kind::FlagExactlyOne, sw::LOG_STATUS_MSG, 0, 0, nullptr},
    {"ARM_VERSION", Kind::Fixed, -1, 0, 0, "ARM_VERSION=2"},
    {"ENABLE_ROMA", Kind::Fixed, -1, 0, 0, "ENABLE_ROMA=FALSE"},
    {"TASKBAR_ICON", Kind::Radio, sw::TASKBAR_ICON, kTaskbarNoIcon, 3, nullptr},
    {"TITLE_STYLE", Kind::Radio, sw::TITLE_STYLE, kTitleWorkflow, 2, nullptr},
    {"REVERSE_TITLES", Kind::FlagExactlyOne, sw::REVERSE_TITLES, 0, 0, nullptr},
    {"ENABLE_HISTORY_LOG", Kind::FlagExactlyOne, sw::ENABLE_HISTORY_LOG, 0, 0, nullptr},
    {"ENABLE_IEA", Kind::FlagExactlyOne, sw::ENABLE_IEA, 0, 0, nullptr},
    {"EXCLUDE_MSECS_FLAG", Kind::FlagExactlyOne, sw::EXCLUDE_MSECS_FLAG, 0, 0, nullptr},
    {"AUTO_DELETE_LOG", Kind::FlagExactlyOne, sw::AUTO_DELETE_LOG, 0, 0, nullptr},
    {"LOG_FILE_DAYS", Kind::Number, sw::LOG_FILE_DAYS, 0, 0, nullptr},
    {"EXCLUDE_MSECS", Kind::Number, sw::EXCLUDE_MSECS, 0, 0, nullptr},
    {"UPDATE_SYMPATHY_TIME", Kind::Number, sw::UPDATE_SYMPATHY_TIME, 0, 0, nullptr},
    {"INPUT_SYMPATHY_TIME", Kind::Number, sw::INPUT_SYMPATHY_TIME, 0, 0, nullptr},
    {"SIZEMOVE_SYMPATHY_TIME", Kind::Number, sw::SIZEMOVE_SYMPATHY_TIME, 0, 0, nullptr},
    {"FOCUS_SYMPATHY_TIME", Kind::Number, sw::FOCUS_SYMPATHY_TIME, 0, 0, nullptr},
    {"TRAN_THREASHOLD", Kind::Number, sw::TRAN_THREASHOLD, 0, 0, nullptr},
    {"MESSAGE_SIZE", Kind::Number, sw::MESSAGE_SIZE, 0, 0, nullptr},
    {"FRAMES_URL_SELECT", Kind::Radio, sw::FRAMES_URL_SELECT, kFramesMainUrl, 3, nullptr},
    {"RESOLVE_SERVER_NAMES", Kind::FlagNonZero, sw::RESOLVE_SERVER_NAMES, 0, 0, nullptr},
    {"COLLECTOR_PORT", Kind::Number, sw::COLLECTOR_PORT, 0, 0, nullptr},
    {"MGRCLIENT_PORT", Kind::Number, sw::MGRCLIENT_PORT, 0, 0, nullptr},
    {"PING_SIZE", Kind::Number, sw::PING_SIZE, 0, 0, nullptr},
    {"PING_FREQ", Kind::Number, sw::PING_FREQ, 0, 0, nullptr},
    {"TN3270_SET", Kind::Tn3270Set, -1, 0, 0, nullptr},
    {"DISABLE_TN3270", Kind::FlagNonZero, sw::DISABLE_TN3270, 0, 0, nullptr},
    {"TN3270_TRACE_IO", Kind::FlagNonZero, sw::TN3270_TRACE_IO, 0, 0, nullptr},
    {"TN3270_BUFFER", Kind::FlagNonZero, sw::TN3270_BUFFER, 0, 0, nullptr},
    {"TN3270_RULE", Kind::FlagNonZero, sw::TN3270_RULE, 0, 0, nullptr},
    {"ENABLE_IE5_SUPPORT", Kind::FlagNonZero, sw::ENABLE_IE5_SUPPORT, 0, 0, nullptr},
    {"TN_3270_HOST_LANGUAGE", Kind::Number, sw::TN_3270_HOST_LANGUAGE, 0, 0, nullptr},
    {"SAP_GUI_ID_SELECTION", Kind::Radio, sw::SAP_GUI_ID_SELECTION, kSapSystem, 5, nullptr},
    {"SAP_GUI_ID_DISABLE", Kind::FlagNonZero, sw::SAP_GUI_ID_DISABLE, 0, 0, nullptr},
    {"ENABLE_RESPONSE_TIME", Kind::FlagNonZero, sw::ENABLE_RESPONSE_TIME, 0, 0, nullptr},
    {"DISPLAY_DEBUG_SEGMENTATION", Kind::FlagNonZero, sw::DISPLAY_DEBUG_SEGMENTATION, 0, 0,
     nullptr},
    {"LOG_DEBUG_SEGMENTATION", Kind::FlagNonZero, sw::LOG_DEBUG_SEGMENTATION, 0, 0, nullptr},
    {"TRANSACTION_URL_ENABLE", Kind::UrlEnable, -1, 0, 0, nullptr},
    {"HISTORY_EXCLUDE_LOGONID", Kind::FlagNonZero, sw::HISTORY_EXCLUDE_LOGONID, 0, 0, nullptr},
};

void AppendField(std::string& out, const Field& f, const SettingsRecord& r,
                 const SettingsTextContext& c) {
    out += '^';
    const int32_t v = f.word >= 0 ? r.word[f.word] : 0;
    char buf[64];
    switch (f.kind) {
    case Kind::Number:
        std::snprintf(buf, sizeof buf, "%s=%d", f.key, static_cast<int>(v));
        out += buf;
        return;
    case Kind::FlagExactlyOne:
    case Kind::FlagNonZero: {
        bool on = f.kind == Kind::FlagExactlyOne ? v == 1 : v != 0;
        if (c.urlOptionsLocked && f.word == sw::ENABLE_IE5_SUPPORT)
            on = false;
        out += f.key;
        out += on ? "=TRUE" : "=FALSE";
        return;
    }
    case Kind::Radio: {
        int32_t chosen = v;
        if (c.urlOptionsLocked && f.word == sw::FRAMES_URL_SELECT)
            chosen = f.firstId;
        const int64_t option = int64_t(chosen) - f.firstId + 1;
        if (option >= 1 && option <= f.options) {
            std::snprintf(buf, sizeof buf, "%s=%d", f.key, static_cast<int>(option));
            out += buf;
        }
        return;
    }
    case Kind::Fixed:
        out += f.fixed;
        return;
    case Kind::Tn3270Set:
        out += c.tn3270 == Tn3270Presence::NotFound  ? "TN3270_SET=OFF"
               : c.tn3270 == Tn3270Presence::Running ? "TN3270_SET=ENABLED"
                                                     : "TN3270_SET=DISABLED";
        return;
    case Kind::UrlEnable:
        out += c.urlOptionsLocked ? "TRANSACTION_URL_ENABLE=FALSE" : "TRANSACTION_URL_ENABLE=TRUE";
        return;
    }
}

// key + suffix as one bounded text; keys are short and fixed.
bool Contains(const char* text, const char* key, const char* suffix) {
    char probe[64];
    const int n = std::snprintf(probe, sizeof probe, "%s%s", key, suffix);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof probe)
        return false;
    return std::strstr(text, probe) != nullptr;
}

} // namespace

std::string RenderSettingsText(const SettingsRecord& r, int form, const SettingsTextContext& c) {
    if (!c.behaviourStoreExists)
        return std::string();
    std::string out = form == 2 ? "#OK" : "QOR_SETTINGS";
    for (const Field& f : kFields)
        AppendField(out, f, r, c);
    if (c.citrix) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "^CITRIX_MAX_USER_COUNT=%d",
                      static_cast<int>(r.word[sw::CITRIX_MAX_USER_COUNT]));
        out += buf;
    }
    out += '\n';
    return out;
}

int32_t ParseSettingsNumber(const char* text) {
    if (!text)
        return -1;
    const char* eq = std::strchr(text, '=');
    if (!eq)
        return -1;
    const char* value = eq + 1;
    const size_t len = std::strcspn(value, "^\r\n");
    if (len == 0 && value[0] == '\0')
        return -1; // cut off after the "="
    return ReadCNumber(value, len, 0);
}

void ApplySettingsText(SettingsRecord& r, const char* text, bool urlOptionsLocked) {
    if (!text)
        return;
    for (const Field& f : kFields) {
        if (f.word < 0)
            continue;
        const bool lockedOut = urlOptionsLocked && (f.word == sw::ENABLE_IE5_SUPPORT ||
                                                    f.word == sw::FRAMES_URL_SELECT);
        if (lockedOut)
            continue;
        switch (f.kind) {
        case Kind::FlagExactlyOne:
        case Kind::FlagNonZero:
            if (Contains(text, f.key, "=TRUE"))
                r.word[f.word] = 1;
            else if (Contains(text, f.key, "=FALSE"))
                r.word[f.word] = 0;
            break;
        case Kind::Radio:
            for (int32_t option = 1; option <= f.options; ++option) {
                char suffix[8];
                std::snprintf(suffix, sizeof suffix, "=%d", static_cast<int>(option));
                if (Contains(text, f.key, suffix)) {
                    r.word[f.word] = f.firstId + option - 1;
                    break;
                }
            }
            break;
        case Kind::Number: {
            char probe[64];
            std::snprintf(probe, sizeof probe, "%s=", f.key);
            if (const char* at = std::strstr(text, probe)) {
                const int32_t n = ParseSettingsNumber(at);
                if (n != -1)
                    r.word[f.word] = n;
            }
            break;
        }
        default:
            break;
        }
    }
    if (const char* at = std::strstr(text, "CITRIX_MAX_USER_COUNT=")) {
        const int32_t n = ParseSettingsNumber(at);
        if (n != -1)
            r.word[sw::CITRIX_MAX_USER_COUNT] = n;
    }
}

} // namespace qor
