// Window-free rules of the transaction list view: its columns and profile keys, cell
// texts, row keys, the "N/A" rule, the display-limit trimming and the lost-browser test.
// CAgentView applies them to the list control; the native tests check them directly.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

inline constexpr int kViewColumns = 15;
inline constexpr int kColStatus = 0;
inline constexpr int kColTime = 1;
inline constexpr int kColConnect = 2;
inline constexpr int kColDownload = 3;
inline constexpr int kColClient = 4;
inline constexpr int kColNetwork = 5;
inline constexpr int kColServer = 6;
inline constexpr int kColTotal = 7;
inline constexpr int kColBrowse = 8;
inline constexpr int kColCpi = 9;
inline constexpr int kColInterest = 10;
inline constexpr int kColTransaction = 11;
inline constexpr int kColTitle = 12;
inline constexpr int kColExecutable = 13;
inline constexpr int kColKey = 14;

struct ViewColumn {
    const char* heading;
    int defaultWidth;
    const char* profileKey; // nullptr: never stored
    int storedDefault;      // value read when the profile holds none
};

// In insertion order. Column 9's default width is 0, 80 for the Citrix edition.
extern const ViewColumn kViewColumnTable[kViewColumns];
inline constexpr int kCitrixCpiWidth = 80;
int DefaultColumnWidth(int column, bool citrixEdition);

inline constexpr char kColumnsSection[] = "Columns";
inline constexpr char kViewSection[] = "View";
inline constexpr char kGridKey[] = "Grid";
inline constexpr char kOnTopKey[] = "OnTop";

// Width a column opens with: a stored -1 (or any negative value) keeps the default, except
// for the Time column, which it hides.
int InitialColumnWidth(int column, int stored, bool citrixEdition);

// Command ids of the View and Edit menus.
enum ViewCommand : uint32_t {
    kCmdResetAnalysis = 32771,
    kCmdPreferences = 32772,
    kCmdHelpTopics = 32774,
    kCmdToggleTitle = 32775,
    kCmdToggleTime = 32776,
    kCmdOnTop = 32780,
    kCmdShowGrid = 32785,
    kCmdAuthors = 32786,
    kCmdToggleDownload = 32787,
    kCmdToggleConnect = 32788,
    kCmdToggleNetwork = 32793,
    kCmdToggleServer = 32795,
    kCmdToggleClient = 32796,
    kCmdAppAbout = 57664,
    kCmdAppExit = 57665,
};

struct ColumnToggle {
    uint32_t command;
    int column;
    int defaultWidth;
};
inline constexpr int kColumnToggles = 7;
extern const ColumnToggle kColumnToggleTable[kColumnToggles];
const ColumnToggle* FindColumnToggle(uint32_t command);

// Whether a column's menu item starts checked, from its stored width.
bool ToggleStartsChecked(uint32_t command, int storedWidth);

struct ToggleResult {
    int width;
    bool checked;
};
// A shown column (width above 0) is hidden and its width remembered in stored; a hidden
// one comes back at the remembered width, or at the toggle's default when none.
ToggleResult ToggleColumn(int currentWidth, int& stored, int defaultWidth);

// Status texts of column 0.
inline constexpr char kStatusActive[] = "Active";
inline constexpr char kStatusConnecting[] = "Connecting";
inline constexpr char kStatusDownloading[] = "Downloading";
inline constexpr char kStatusFtping[] = "FTPing";
inline constexpr char kStatusCompleted[] = "Completed";
inline constexpr char kStatusInterrupted[] = "Interrupted";
inline constexpr char kStatusStopped[] = "Stopped";
inline constexpr char kStatusFailed[] = "Failed";
inline constexpr int kImageFailed = 0;
inline constexpr int kImageNewRow = 2;
inline constexpr int kImageCompleted = 7;

inline constexpr char kNotAvailable[] = "N/A";
inline constexpr char kDurationNotAvailable[] = "    N/A";
inline constexpr size_t kCellTextMax = 1024;

// "%02d:%02d:%02d.%03d" of a duration in ms (unsigned; up to 1193 hours).
void FormatDuration(uint32_t ms, char* text, size_t size);
// Client and server times: any negative value (as a signed number) is "    N/A".
void FormatOptionalDuration(uint32_t ms, char* text, size_t size);
// Network time, a float of ms: negative (or not a number) is "    N/A".
void FormatNetworkDuration(float ms, char* text, size_t size);
// Client performance index, "%3.2f".
void FormatCpi(float index, char* text, size_t size);
// Time of day, "%02d:%02d:%02d".
void FormatTimeOfDay(int hour, int minute, int second, char* text, size_t size);

// Interest texts: index 0..4, nullptr for any other index (the cell stays unchanged).
const char* BrowseInterestText(int index);
// Initial text of a new row: "N/A" for type 2, else "Initial".
const char* InitialInterestText(int type);

// Row key "%d %d" in column 14.
void FormatRowKey(uint32_t pid, uint32_t tid, char* text, size_t size);
// The whole key equals pid and tid.
bool KeyMatches(const char* key, uint32_t pid, uint32_t tid);
// The key's text before its first blank equals pid.
bool KeyProcessMatches(const char* key, uint32_t pid);

// Whether a cell takes a text: an empty text changes nothing, and "N/A" never replaces a
// Transaction or Title that holds text.
bool CellTakesText(int column, const char* oldText, const char* newText);

// Row to delete at a tick: when count is above the limit (unsigned comparison), the oldest
// row whose status is neither "Active" nor "FTPing"; -1 for none.
using RowStatusFn = const char* (*)(void* context, int row);
int PickRowToTrim(int count, int32_t limit, RowStatusFn status, void* context);

// A top-level window that is a browser which lost its page: exact title and style.
bool IsLostBrowserWindow(const char* title, uint32_t style);
inline constexpr int kBrowserTitleMax = 48;
// How long a window of another program may take to give its title before it is passed over.
inline constexpr uint32_t kWindowTextTimeoutMs = 250;

} // namespace qor
