// Layout of the shared memory block QORAGENT.DAT that the Collector creates and the hook
// library and the timing interface write into from other processes. Window-free: handles
// are stored as 32-bit words. Every offset is fixed by the processes that share the block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

inline constexpr char kSharedMemoryName[] = "QORAGENT.DAT";
inline constexpr char kCollectorEventName[] = "QOREVENT";
inline constexpr char kNotifyMutexName[] = "QORMUTEX";
inline constexpr char kRefreshMessageName[] = "WM_QOR_REFRESH";

inline constexpr uint32_t kSharedMemoryViewSize = 395584;
inline constexpr uint32_t kSharedMemoryMappingSize = 395585;
inline constexpr int kMaxApplications = 40;
inline constexpr int kMaxDefinitions = 40;
inline constexpr int kMaxTraceNames = 10;

// Private messages: code c travels as message kNotifyMessageBase + c.
inline constexpr uint32_t kNotifyMessageBase = 1124; // WM_USER + 100
inline constexpr uint32_t kFirstDispatchedMessage = 1125;
inline constexpr uint32_t kLastDispatchedMessage = 1159;
// Mailbox value that ends the mailbox thread (not code 26).
inline constexpr uint32_t kMailboxStop = 1150;

enum NotificationCode : uint32_t {
    QOR_NONE = 0,
    QOR_RESPONSE = 1,
    QOR_FTP_START = 2,
    QOR_FTP_DONE = 3,
    QOR_FTP_CANCEL = 4,
    QOR_KEY_STOP = 5,
    QOR_BROWSE_INTEREST = 6,
    QOR_KEY_INTERRUPT = 7,
    QOR_CUSTOM_ACTIVATE = 8,
    QOR_CUSTOM_UPDATE = 9,
    QOR_CUSTOM_COMPLETE = 10,
    QOR_CUSTOM_COMPLETE_ALL = 11,
    QOR_CUSTOM_BROWSE_INTEREST = 12,
    QOR_CUSTOM_COMPLETE_1 = 13,
    QOR_KEY_INTERRUPT_1 = 14,
    QOR_PELLAM_START = 15,
    QOR_PELLAM_STOP = 16,
    QOR_PELLAM_UPDATE = 17,
    QOR_PELLAM_COMPLETE = 18,
    QOR_RESPONSE_SB = 19,
    QOR_HIDDEN_MODE = 20,
    QOR_NORMAL_MODE = 21,
    QOR_ADMIN_MODE = 22,
    QOR_DEBUG_MODE = 23,
    QOR_IDLE_STATE = 24,
    QOR_ACTIVE_STATE = 25,
    QOR_END_THREAD = 26,
    QOR_NEW_SETTINGS = 27,
    QOR_NEW_BEHAVIOUR = 28,
    QOR_APP_ERROR = 29,
    QOR_CUSTOM_CONNECT = 30,
    QOR_CUSTOM_RECV = 31,
    QOR_STATUS_TEXT = 32,
    QOR_HTTP_URL = 33,
    QOR_WINDOW_URL = 34,
    QOR_TITLE_UPDATE = 35,
    QOR_NOTIFICATION_COUNT = 36,
};

// Name of a notification code ("QOR_CUSTOM_ACTIVATE"), or nullptr outside 0..35.
inline const char* NotificationCodeName(uint32_t code) {
    static const char* const names[QOR_NOTIFICATION_COUNT] = {
        "QOR_NONE", "QOR_RESPONSE", "QOR_FTP_START", "QOR_FTP_DONE", "QOR_FTP_CANCEL",
        "QOR_KEY_STOP", "QOR_BROWSE_INTEREST", "QOR_KEY_INTERRUPT", "QOR_CUSTOM_ACTIVATE",
        "QOR_CUSTOM_UPDATE", "QOR_CUSTOM_COMPLETE", "QOR_CUSTOM_COMPLETE_ALL",
        "QOR_CUSTOM_BROWSE_INTEREST", "QOR_CUSTOM_COMPLETE_1", "QOR_KEY_INTERRUPT_1",
        "QOR_PELLAM_START", "QOR_PELLAM_STOP", "QOR_PELLAM_UPDATE", "QOR_PELLAM_COMPLETE",
        "QOR_RESPONSE_SB", "QOR_HIDDEN_MODE", "QOR_NORMAL_MODE", "QOR_ADMIN_MODE",
        "QOR_DEBUG_MODE", "QOR_IDLE_STATE", "QOR_ACTIVE_STATE", "QOR_END_THREAD",
        "QOR_NEW_SETTINGS", "QOR_NEW_BEHAVIOUR", "QOR_APP_ERROR", "QOR_CUSTOM_CONNECT",
        "QOR_CUSTOM_RECV", "QOR_STATUS_TEXT", "QOR_HTTP_URL", "QOR_WINDOW_URL",
        "QOR_TITLE_UPDATE"};
    return code < QOR_NOTIFICATION_COUNT ? names[code] : nullptr;
}

#pragma pack(push, 1)

// Six words; message 0 ends a table and 0 in any other word matches anything. The style
// is stored with bit 24 cleared. The START_RANGE table uses the range form
// {message, use-wParam, use-lParam, use-control-id, low, high}, stored unmasked.
struct MessageDefinition {
    uint32_t Message;
    uint32_t WParam;
    uint32_t LParam;
    uint32_t ControlId;
    uint32_t Style;
    uint32_t ExStyle;
};
inline constexpr uint32_t kStyleIgnoredBit = 0x01000000u;

// Update form: {message, pending-start flag, minimum size, pipe option, value 4 (bit 24
// cleared), value 5}; the start form carries only the message.
struct SdsDefinition {
    uint32_t Message;
    uint32_t PendingStart;
    uint32_t MinimumSize;
    uint32_t PipeOption; // 0 NONE, 1 SEND, 2 RECV, 3 BOTH
    uint32_t Value4;
    uint32_t Value5;
};

enum StatusTextKind : uint32_t { STATUS_KIND_START = 1, STATUS_KIND_UPDATE = 2, STATUS_KIND_END_UPDATE_TIME = 3 };

struct StatusTextDefinition {
    uint32_t Message;
    uint32_t ControlId;
    char Text[52]; // at most 50 characters, quotes removed
    uint32_t Kind;
};

struct ApplicationEntry {
    char ModuleName[32];     // at most 29 characters
    char AppName[21];        // at most 19 characters; "Custom" when none
    char LastExe[35];        // executable of the last monitored process
    int32_t AppId;           // 90 default, +100 custom method except 7
    char LastTitle[512];
    int32_t Language;        // 1 EN, 2 FR, 3 ES, 4 IT, 5 DE, 6 PT, else 0
    uint8_t Unused608[4];
    int32_t UsePidOnly;
    int32_t Timeout;         // ms
    int32_t CustomMethod;
    int32_t PendingConnectTime; // ms from the custom activation to the starting event
    MessageDefinition Start[kMaxDefinitions];
    MessageDefinition StartRange[kMaxDefinitions];
    MessageDefinition End[kMaxDefinitions];
    MessageDefinition EndUpdateTime[kMaxDefinitions];
    MessageDefinition Update[kMaxDefinitions];
    MessageDefinition Ignore[kMaxDefinitions];
    SdsDefinition SdsStart;
    SdsDefinition SdsUpdate;
    StatusTextDefinition StatusTexts[kMaxDefinitions];
    uint32_t ServerAddress;  // IPv4, first octet in the low byte
    uint32_t StartTick;      // tick of the last start seen by the hook library
    int32_t ApiActive;       // timing-interface transaction active
    int32_t DetectAbend;
    uint32_t LastTid;
    uint32_t LastPid;
    uint32_t StatusBarWindow; // SAP GUI status bar (control 59393)
    int32_t UrlControlId;
    char ModuleUrl[261];
    char MatchedStatusText[263]; // at most 259 characters
    int32_t MatchedStatusKind;
    int32_t SdsStatus;       // 1 connect, 4 send, 5 receive
    char FromTitle[260];
};

// The notification the handlers read: offsets 393,360 to 395,243 of the view.
struct NotificationBlock {
    char StatusText[260];
    char CopyText[260];
    char Title[260];
    char Url[260];
    char Trans[512];
    uint32_t Tid;
    uint32_t Pid;
    int32_t ApplicationType;
    int32_t EntryIndex;
    int32_t Language;
    uint32_t LastMoveTick;
    uint32_t LastMovePid;
    int32_t TitlesInZOrder;
    int32_t ReverseTitles;
    char Exe[34];             // at most 31 characters from the hook library, 33 from the API
    char ApiTransaction[262]; // at most 259 characters
};

struct SharedMemory {
    uint32_t UpdateSympathyTime;
    uint32_t SizeMoveSympathyTime;
    uint32_t FocusSympathyTime;
    char LogDirectory[260];
    char UserName[260];
    int32_t CitrixFlag;
    int32_t CitrixUseCount;
    uint32_t LogSizeLimitKb;
    uint32_t CallWndProcHook;
    uint32_t GetMessageHook;
    ApplicationEntry Applications[kMaxApplications];
    uint32_t ApplicationCount;
    uint32_t NotificationCode; // the mailbox
    NotificationBlock Notification;
    uint32_t ShellForwardTid;
    uint32_t ShellForwardMsg;
    uint32_t HookTraceSettings; // trace level
    uint32_t HookTraceAreas;
    uint32_t HookTraceNameCount;
    char HookTraceNames[kMaxTraceNames][32];
};

#pragma pack(pop)

static_assert(sizeof(MessageDefinition) == 24);
static_assert(sizeof(SdsDefinition) == 24);
static_assert(sizeof(StatusTextDefinition) == 64);
static_assert(sizeof(ApplicationEntry) == 9820);
static_assert(offsetof(ApplicationEntry, AppName) == 32);
static_assert(offsetof(ApplicationEntry, LastExe) == 53);
static_assert(offsetof(ApplicationEntry, AppId) == 88);
static_assert(offsetof(ApplicationEntry, LastTitle) == 92);
static_assert(offsetof(ApplicationEntry, Language) == 604);
static_assert(offsetof(ApplicationEntry, UsePidOnly) == 612);
static_assert(offsetof(ApplicationEntry, Timeout) == 616);
static_assert(offsetof(ApplicationEntry, CustomMethod) == 620);
static_assert(offsetof(ApplicationEntry, PendingConnectTime) == 624);
static_assert(offsetof(ApplicationEntry, Start) == 628);
static_assert(offsetof(ApplicationEntry, StartRange) == 1588);
static_assert(offsetof(ApplicationEntry, End) == 2548);
static_assert(offsetof(ApplicationEntry, EndUpdateTime) == 3508);
static_assert(offsetof(ApplicationEntry, Update) == 4468);
static_assert(offsetof(ApplicationEntry, Ignore) == 5428);
static_assert(offsetof(ApplicationEntry, SdsStart) == 6388);
static_assert(offsetof(ApplicationEntry, SdsUpdate) == 6412);
static_assert(offsetof(ApplicationEntry, StatusTexts) == 6436);
static_assert(offsetof(ApplicationEntry, ServerAddress) == 8996);
static_assert(offsetof(ApplicationEntry, StartTick) == 9000);
static_assert(offsetof(ApplicationEntry, ApiActive) == 9004);
static_assert(offsetof(ApplicationEntry, DetectAbend) == 9008);
static_assert(offsetof(ApplicationEntry, LastTid) == 9012);
static_assert(offsetof(ApplicationEntry, LastPid) == 9016);
static_assert(offsetof(ApplicationEntry, StatusBarWindow) == 9020);
static_assert(offsetof(ApplicationEntry, UrlControlId) == 9024);
static_assert(offsetof(ApplicationEntry, ModuleUrl) == 9028);
static_assert(offsetof(ApplicationEntry, MatchedStatusText) == 9289);
static_assert(offsetof(ApplicationEntry, MatchedStatusKind) == 9552);
static_assert(offsetof(ApplicationEntry, SdsStatus) == 9556);
static_assert(offsetof(ApplicationEntry, FromTitle) == 9560);

static_assert(sizeof(SharedMemory) == kSharedMemoryViewSize);
static_assert(offsetof(SharedMemory, LogDirectory) == 12);
static_assert(offsetof(SharedMemory, UserName) == 272);
static_assert(offsetof(SharedMemory, CitrixFlag) == 532);
static_assert(offsetof(SharedMemory, CitrixUseCount) == 536);
static_assert(offsetof(SharedMemory, LogSizeLimitKb) == 540);
static_assert(offsetof(SharedMemory, CallWndProcHook) == 544);
static_assert(offsetof(SharedMemory, GetMessageHook) == 548);
static_assert(offsetof(SharedMemory, Applications) == 552);
static_assert(offsetof(SharedMemory, ApplicationCount) == 393352);
static_assert(offsetof(SharedMemory, NotificationCode) == 393356);
static_assert(offsetof(SharedMemory, Notification) == 393360);
static_assert(offsetof(SharedMemory, Notification.CopyText) == 393620);
static_assert(offsetof(SharedMemory, Notification.Title) == 393880);
static_assert(offsetof(SharedMemory, Notification.Url) == 394140);
static_assert(offsetof(SharedMemory, Notification.Trans) == 394400);
static_assert(offsetof(SharedMemory, Notification.Tid) == 394912);
static_assert(offsetof(SharedMemory, Notification.Pid) == 394916);
static_assert(offsetof(SharedMemory, Notification.ApplicationType) == 394920);
static_assert(offsetof(SharedMemory, Notification.EntryIndex) == 394924);
static_assert(offsetof(SharedMemory, Notification.Language) == 394928);
static_assert(offsetof(SharedMemory, Notification.LastMoveTick) == 394932);
static_assert(offsetof(SharedMemory, Notification.LastMovePid) == 394936);
static_assert(offsetof(SharedMemory, Notification.TitlesInZOrder) == 394940);
static_assert(offsetof(SharedMemory, Notification.ReverseTitles) == 394944);
static_assert(offsetof(SharedMemory, Notification.Exe) == 394948);
static_assert(offsetof(SharedMemory, Notification.ApiTransaction) == 394982);
static_assert(sizeof(NotificationBlock) == 395244 - 393360);
static_assert(offsetof(SharedMemory, ShellForwardTid) == 395244);
static_assert(offsetof(SharedMemory, ShellForwardMsg) == 395248);
static_assert(offsetof(SharedMemory, HookTraceSettings) == 395252);
static_assert(offsetof(SharedMemory, HookTraceAreas) == 395256);
static_assert(offsetof(SharedMemory, HookTraceNameCount) == 395260);
static_assert(offsetof(SharedMemory, HookTraceNames) == 395264);

} // namespace qor
