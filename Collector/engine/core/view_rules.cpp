#include "view_rules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qor {

// Three stored keys do not match their headings, and three columns are shown by default
// through their stored value: both are how existing profiles read, so they stay.
const ViewColumn kViewColumnTable[kViewColumns] = {
    {"     Status", 80, "Status", -1},
    {"  Time", 0, "Time", -1},
    {"Connect Time", 0, "Connect Time", -1},
    {"Download Time", 0, "Download Time", -1},
    {" Client Time", 86, "Client Time", 86},
    {"Network Time", 86, "PING RTT", 86},
    {"Application Time", 86, "Server Time", 86},
    {"  Total Time", 86, "Total Time", -1},
    {"Browse Time", 86, "Browse Time", -1},
    {"  CPI  ", 0, nullptr, -1},
    {"   Interest", 70, "Interest", -1},
    {"Transaction", 400, "Transaction", -1},
    {"Title", 400, "Title", -1},
    {"Executable Name", 110, "Executable Name", -1},
    {"PID TID", 70, "PID TID", -1},
};

const ColumnToggle kColumnToggleTable[kColumnToggles] = {
    {kCmdToggleConnect, kColConnect, 80}, {kCmdToggleDownload, kColDownload, 86},
    {kCmdToggleTime, kColTime, 55},       {kCmdToggleTitle, kColTitle, 400},
    {kCmdToggleClient, kColClient, 86},   {kCmdToggleNetwork, kColNetwork, 86},
    {kCmdToggleServer, kColServer, 86},
};

int DefaultColumnWidth(int column, bool citrixEdition) {
    if (column < 0 || column >= kViewColumns)
        return 0;
    if (column == kColCpi && citrixEdition)
        return kCitrixCpiWidth;
    return kViewColumnTable[column].defaultWidth;
}

int InitialColumnWidth(int column, int stored, bool citrixEdition) {
    if (stored < 0)
        return column == kColTime ? 0 : DefaultColumnWidth(column, citrixEdition);
    return stored;
}

const ColumnToggle* FindColumnToggle(uint32_t command) {
    for (const ColumnToggle& t : kColumnToggleTable)
        if (t.command == command)
            return &t;
    return nullptr;
}

bool ToggleStartsChecked(uint32_t command, int storedWidth) {
    if (command == kCmdToggleTitle)
        return storedWidth > 0 || storedWidth == -1;
    return storedWidth > 0;
}

ToggleResult ToggleColumn(int currentWidth, int& stored, int defaultWidth) {
    if (currentWidth > 0) {
        stored = currentWidth;
        return {0, false};
    }
    return {stored > 0 ? stored : defaultWidth, true};
}

void FormatDuration(uint32_t v, char* text, size_t size) {
    std::snprintf(text, size, "%02d:%02d:%02d.%03d", int(v / 3600000u), int(v % 3600000u / 60000u),
                  int(v % 60000u / 1000u), int(v % 1000u));
}

void FormatOptionalDuration(uint32_t ms, char* text, size_t size) {
    if (int32_t(ms) < 0) {
        std::snprintf(text, size, "%s", kDurationNotAvailable);
        return;
    }
    FormatDuration(ms, text, size);
}

void FormatNetworkDuration(float ms, char* text, size_t size) {
    if (!(ms >= 0.0f)) {
        std::snprintf(text, size, "%s", kDurationNotAvailable);
        return;
    }
    // Beyond the unsigned range the parts would be meaningless; show the largest value.
    if (ms >= 4294967040.0f)
        ms = 4294967040.0f;
    float v = ms;
    uint32_t hours = uint32_t(v) / 3600000u;
    v -= float(hours) * 3600000.0f;
    if (v < 0.0f)
        v = 0.0f;
    uint32_t minutes = uint32_t(v) / 60000u;
    v -= float(minutes) * 60000.0f;
    if (v < 0.0f)
        v = 0.0f;
    uint32_t seconds = uint32_t(v) / 1000u;
    v -= float(seconds) * 1000.0f;
    if (v < 0.0f)
        v = 0.0f;
    std::snprintf(text, size, "%02d:%02d:%02d.%03d", int(hours), int(minutes), int(seconds),
                  int(uint32_t(v)));
}

void FormatCpi(float index, char* text, size_t size) {
    std::snprintf(text, size, "%3.2f", double(index));
}

void FormatTimeOfDay(int hour, int minute, int second, char* text, size_t size) {
    std::snprintf(text, size, "%02d:%02d:%02d", hour, minute, second);
}

const char* BrowseInterestText(int index) {
    static const char* const texts[] = {"Unknown", "Initial", "Minor", "Moderate", "Substantial"};
    if (index < 0 || index > 4)
        return nullptr;
    return texts[index];
}

const char* InitialInterestText(int type) {
    return type == 2 ? kNotAvailable : "Initial";
}

void FormatRowKey(uint32_t pid, uint32_t tid, char* text, size_t size) {
    std::snprintf(text, size, "%d %d", int(pid), int(tid));
}

bool KeyMatches(const char* key, uint32_t pid, uint32_t tid) {
    char want[32];
    FormatRowKey(pid, tid, want, sizeof want);
    return key && std::strcmp(key, want) == 0;
}

bool KeyProcessMatches(const char* key, uint32_t pid) {
    if (!key)
        return false;
    char want[16];
    std::snprintf(want, sizeof want, "%d", int(pid));
    const char* blank = std::strchr(key, ' ');
    size_t n = blank ? size_t(blank - key) : std::strlen(key);
    return n == std::strlen(want) && std::strncmp(key, want, n) == 0;
}

bool CellTakesText(int column, const char* oldText, const char* newText) {
    if (!newText || newText[0] == '\0')
        return false;
    if ((column == kColTransaction || column == kColTitle) &&
        std::strcmp(newText, kNotAvailable) == 0 && oldText && oldText[0] != '\0')
        return false;
    return true;
}

int PickRowToTrim(int count, int32_t limit, RowStatusFn status, void* context) {
    if (count <= 0 || uint32_t(count) <= uint32_t(limit))
        return -1;
    for (int row = count - 1; row >= 0; --row) {
        const char* s = status(context, row);
        if (std::strcmp(s, kStatusActive) != 0 && std::strcmp(s, kStatusFtping) != 0)
            return row;
    }
    return -1;
}

bool IsLostBrowserWindow(const char* title, uint32_t style) {
    static const struct {
        const char* title;
        uint32_t style;
    } kLost[] = {
        {"Microsoft Internet Explorer", 0x94C803C5u},
        {"Internet Explorer", 0x94C800C4u},
        {"Netscape", 0x94C801C5u},
    };
    if (!title)
        return false;
    for (const auto& w : kLost)
        if (style == w.style && std::strcmp(title, w.title) == 0)
            return true;
    return false;
}

} // namespace qor
