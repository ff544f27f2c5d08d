// The Collector's settings record: 128 signed 32-bit little-endian words, stored whole
// (512 bytes) in QorAgent.Set and read by the settings query library too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the settings record is kept in memory as it lies in the file (little-endian)"
#endif

namespace qor {

inline constexpr size_t kSettingsWordCount = 128;
inline constexpr size_t kSettingsRecordSize = 512;
inline constexpr int32_t kSettingsFormat = 2;
inline constexpr char kSettingsVersionText[] = "2.0.3"; // bytes 4 to 9, then two zero bytes
inline constexpr size_t kTracedModuleCount = 10;
inline constexpr size_t kTracedModuleNameSize = 32; // NUL included

// Word indices (byte offset = 4 * index). The names of keyed words are their text keys.
namespace sw {
enum : int {
    FORMAT = 0,
    VERSION = 1, // words 1 and 2
    MAX_DISPLAY_LINES = 3,
    LOG_STATUS_MSG = 4,
    RESERVED_5 = 5,
    TASKBAR_ICON = 8,
    TITLE_STYLE = 9,
    REVERSE_TITLES = 10,
    ENABLE_HISTORY_LOG = 11,
    ENABLE_IEA = 12,
    EXCLUDE_MSECS_FLAG = 13,
    AUTO_DELETE_LOG = 14,
    LOG_FILE_DAYS = 15,
    EXCLUDE_MSECS = 16,
    UPDATE_SYMPATHY_TIME = 17,
    INPUT_SYMPATHY_TIME = 18,
    SIZEMOVE_SYMPATHY_TIME = 19,
    FOCUS_SYMPATHY_TIME = 20,
    TRAN_THREASHOLD = 21,
    MESSAGE_SIZE = 22,
    FRAMES_URL_SELECT = 23,
    RESOLVE_SERVER_NAMES = 24,
    COLLECTOR_PORT = 25,
    MGRCLIENT_PORT = 26,
    PING_SIZE = 27,
    PING_FREQ = 28,
    ENABLE_RESPONSE_TIME = 29,
    DISABLE_TN3270 = 30,
    TN3270_TRACE_IO = 31,
    TN3270_BUFFER = 32,
    TN3270_RULE = 33,
    DISPLAY_DEBUG_SEGMENTATION = 34,
    LOG_DEBUG_SEGMENTATION = 35,
    ENABLE_IE5_SUPPORT = 36,
    TN_3270_HOST_LANGUAGE = 37,
    SAP_GUI_ID_SELECTION = 38,
    SAP_GUI_ID_DISABLE = 39,
    AGENT_TRACE_LEVEL = 40,
    AGENT_AREA_MASK = 41,
    HOOK_TRACE_LEVEL = 42,
    HOOK_AREA_MASK = 43,
    TRACED_MODULE_COUNT = 44,
    TRACED_MODULE_NAMES = 45, // words 45 to 124: ten names of 32 bytes
    CITRIX_EDITION = 125,
    CITRIX_MAX_USER_COUNT = 126,
    HISTORY_EXCLUDE_LOGONID = 127,
};
} // namespace sw

// Radio groups hold the identifier of the chosen option button.
inline constexpr int32_t kTaskbarNoIcon = 1007, kTaskbarIconNoMenu = 1008,
                         kTaskbarIconFullMenu = 1009;
inline constexpr int32_t kTitleWorkflow = 1032, kTitleZOrder = 1033;
inline constexpr int32_t kFramesMainUrl = 1061, kFramesUrls = 1062, kFramesAllObjects = 1063;
inline constexpr int32_t kSapSystem = 1083, kSapClient = 1084, kSapUser = 1085, kSapProgram = 1086,
                         kSapTransaction = 1087;

struct SettingsRecord {
    int32_t word[kSettingsWordCount];

    // Traced module name i (0 to 9) as stored; may lack its NUL, so read it bounded.
    const char* TracedModuleBytes(size_t i) const {
        return reinterpret_cast<const char*>(&word[sw::TRACED_MODULE_NAMES]) +
               i * kTracedModuleNameSize;
    }
    char* TracedModuleBytes(size_t i) {
        return reinterpret_cast<char*>(&word[sw::TRACED_MODULE_NAMES]) + i * kTracedModuleNameSize;
    }
    // The version text of bytes 4 to 9, NUL-terminated in out.
    void VersionText(char out[7]) const {
        std::memcpy(out, &word[sw::VERSION], 6);
        out[6] = '\0';
    }
};
static_assert(sizeof(SettingsRecord) == kSettingsRecordSize, "512-byte record");
static_assert(sw::TRACED_MODULE_NAMES + kTracedModuleCount * kTracedModuleNameSize / 4 ==
                  sw::CITRIX_EDITION,
              "module names end at word 124");

// Zeroes the record and fills every default; on Citrix the message size is 64, the
// terminal option is off and the edition mark is 1.
void FillSettingsDefaults(SettingsRecord& r, bool citrix);

} // namespace qor
