// The remote controller's requests: the command words and codes, the fields, the
// controller port, the lock on one controller at a time, the plan of a mode request, the
// names of files it may move or send and the transfer header. Window-free.
#pragma once

#include "user_profile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

enum RemoteCode : int32_t {
    kRqNone = -1,
    kRqCurrentSettings = 10,
    kRqNewSettings = 20,
    kRqShutdown = 30,
    kRqRecycle = 40,
    kRqCheckCollector = 50,
    kRqMode = 60,
    kRqBehvList = 70,
    kRqBehvActivate = 80,
    kRqBehvDelete = 90,
    kRqBehvNew = 100,
    kRqBehvNext = 110,
    kRqZoom = 120,
    kRqStop = 130,
    kRqIeaList = 140,
    kRqIeaDelete = 150,
    kRqIeaActivate = 160,
    kRqIeaNew = 170,
    kRqTn3270New = 180,
    kRqTn3270List = 190,
    kRqTn3270Delete = 200,
    kRqTn3270Activate = 210,
    kRqHttp = 300,
};

// One request is at most this many bytes; one that fills them is refused whole.
inline constexpr size_t kRequestLimit = 2047;
inline constexpr char kReplyOk[] = "#OK\n";
inline constexpr char kReplyFileOk[] = "#OK^\n";
inline constexpr char kReplyRefused[] = "#NOK^\n";
inline constexpr char kReplyReceive[] = "#OK^To receive data files.\n";

// Field n of text: field 0 before the first separator, field n after the n-th up to the
// next one or the end.
std::string GetField(std::string_view text, char separator, int n);

// The command word: the text before the first "^", CR, LF or the end of the text.
std::string_view RequestWord(std::string_view request);
// The word's code (compared whole, without regard to case), -1 for no word or one not in
// the table.
int32_t GetCommandCode(std::string_view request);
// Field 1 when it ends at "^", CR or LF and has 1 to 9 digits, within 1-65535; else 0.
int32_t GetControllerPort(std::string_view request);

enum class RequestKind {
    Ignored,  // no word, a word not in the table or an inert one: closed without a reply
    Lockless, // CHECKCOLLECTOR and ZOOM
    Locked,   // every other command, after the lock
};
RequestKind ClassifyCode(int32_t code);

// The lock holder's identity as "LastRemote" keeps it: "host^port^ip".
struct ControllerId {
    std::string host;
    int32_t port = 0;
    std::string ip;
};
std::string FormatControllerId(const ControllerId& id);
// Split at the first and the last "^"; false when there are not two.
bool ParseControllerId(const std::string& text, ControllerId* id, std::string* portText);

// Whether the recorded holder still answers (asked only when it may lose the lock).
using ControllerProbe = std::function<bool(const ControllerId& holder)>;
// 1 when another live controller holds the lock (holder, when given, is its text);
// otherwise the caller takes the lock (written to the profile) and 0.
int CheckControllerLock(Profile& profile, const ControllerId& caller, const ControllerProbe& probe,
                        std::string* holder = nullptr);

// A QOR_MODE request: the steps in the order they are taken.
struct ModeStep {
    const char* modeText = nullptr; // the word a recycle restarts with; null keeps it
    uint32_t message = 0;           // posted to the main window; 0 none
    std::string log;
};
std::vector<ModeStep> PlanChangeMode(std::string_view request);

// The folders of the file commands.
enum class FileKind { Module, Iea, Rules };
// ".dat", ".iea", ".rul".
const char* FileExtension(FileKind kind);
// A bare name of the kind's folder: [A-Za-z0-9_.-], 1 to 64 characters, no leading dot,
// no "..", the kind's extension, not a device name.
bool IsRemoteFileName(std::string_view name, FileKind kind);
// The names of a move: each followed by "%"; a field without "%" is one name.
std::vector<std::string> SplitNames(const std::string& field);

inline constexpr uint32_t kMaxTransferFile = 1024 * 1024;
inline constexpr int kMaxTransferFiles = 40;
// "name^size" (a line end after the size is allowed): the size digits only, at most
// kMaxTransferFile.
bool ParseTransferHeader(std::string_view header, std::string* name, uint32_t* size);

// "#OK^%.1020s^%.1020s\n"
std::string FormatFileList(const std::string& active, const std::string& off);

} // namespace qor
