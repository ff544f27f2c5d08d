#include "transaction_list.h"

#include "agent_log.h"
#include "handler_row_text.h"
#include "view_rules.h"

#include <cctype>
#include <cstdio>

namespace qor {

namespace {

bool SameNameNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

} // namespace

std::string RowKeyText(uint32_t pid, uint32_t tid) {
    char key[32];
    FormatRowKey(pid, tid, key, sizeof key);
    return key;
}

// ---- rows and cells ----

int CellList::InsertNewRow(const char* text) {
    return InsertCellRow(text ? text : "", kImageNewRow);
}

void CellList::SetStatusItem(int row, int column, const char* text, int image) {
    if (row < 0)
        return;
    SetCellImage(row, column, text ? text : "", image);
}

void CellList::SetStatusItem(int row, const char* text, int image) {
    SetStatusItem(row, kColStatus, text, image);
}

void CellList::SetItem(int row, int column, const char* text, const char* label, int line) {
    if (row < 0 || !text || !*text)
        return;
    std::string old = GetItemText(row, column);
    if (column == kColTransaction)
        LogMsg(LOG_INFO, AREA_ALWAYS, "SetItem TRANSACTION Old=%s New=%s From=%s Line=%d",
               old.c_str(), text, label ? label : "", line);
    else if (column == kColTitle)
        LogMsg(LOG_INFO, AREA_ALWAYS, "SetItem (view) TITLE Old=%s New=%s From=%s Line=%d",
               old.c_str(), text, label ? label : "", line);
    if (!CellTakesText(column, old.c_str(), text))
        return;
    SetCellText(row, column, text);
}

std::string CellList::GetItemText(int row, int column) const {
    if (row < 0)
        return {};
    return CellText(row, column);
}

int CellList::GetRowCount() const {
    return CellRowCount();
}

void CellList::ClearView(int row) {
    if (row < 0)
        return;
    LogMsg(LOG_INFO, AREA_ALWAYS, "ClearView for row %d Module=%s PIDTID=%s", row,
           GetItemText(row, kColExecutable).c_str(), GetItemText(row, kColKey).c_str());
    for (int c = kColTime; c <= kColExecutable; ++c)
        SetCellText(row, c, "");
}

void CellList::SetTimeStamp() {
    SetItem(0, kColTime, LocalTimeOfDay().c_str(), "SetTimeStamp", __LINE__);
}

void CellList::SetInitialInterestText(int type) {
    SetItem(0, kColInterest, InitialInterestText(type), "SetInitialInterestText", __LINE__);
}

void CellList::SetBrowseInterestText(int row, int index) {
    const char* text = BrowseInterestText(index);
    if (text)
        SetItem(row, kColInterest, text, "SetBrowseInterestText", __LINE__);
}

void CellList::SetDuration(int row, int column, uint32_t ms) {
    char text[32];
    FormatDuration(ms, text, sizeof text);
    SetItem(row, column, text, "SetDuration", __LINE__);
}

void CellList::SetConnectTime(int row, uint32_t ms) {
    SetDuration(row, kColConnect, ms);
}
void CellList::SetDownloadTime(int row, uint32_t ms) {
    SetDuration(row, kColDownload, ms);
}
void CellList::SetTotalTime(int row, uint32_t ms) {
    SetDuration(row, kColTotal, ms);
}
void CellList::SetBrowseTime(int row, uint32_t ms) {
    SetDuration(row, kColBrowse, ms);
}

void CellList::SetClientTime(int row, uint32_t ms) {
    char text[32];
    FormatOptionalDuration(ms, text, sizeof text);
    SetItem(row, kColClient, text, "SetClientTime", __LINE__);
}

void CellList::SetServerTime(int row, uint32_t ms) {
    char text[32];
    FormatOptionalDuration(ms, text, sizeof text);
    SetItem(row, kColServer, text, "SetServerTime", __LINE__);
}

void CellList::SetNetworkTime(int row, float ms) {
    char text[32];
    FormatNetworkDuration(ms, text, sizeof text);
    SetItem(row, kColNetwork, text, "SetNetworkTime", __LINE__);
}

void CellList::SetCPI(int row, float index) {
    char text[32];
    FormatCpi(index, text, sizeof text);
    SetItem(row, kColCpi, text, "SetCPI", __LINE__);
}

void CellList::SetModuleName(int row, const char* name) {
    if (row < 0 || !name)
        return;
    std::string old = GetItemText(row, kColExecutable);
    if (old.empty()) {
        SetItem(row, kColExecutable, name, "SetModuleName", __LINE__);
        return;
    }
    if (!SameNameNoCase(old, name))
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "SetModuleName() Row=%d PID TID=%s  - Attempt to change VIEW Module from %s to %s",
               row, GetItemText(row, kColKey).c_str(), old.c_str(), name);
}

void CellList::SetTitle(uint32_t pid, uint32_t tid, const char* title) {
    SetItem(FindActiveRow(pid, tid), kColTitle, title, "SetTitle", __LINE__);
}

void CellList::SetTitle(uint32_t pid, uint32_t tid, const char* title, int pidFlag) {
    int row = pidFlag ? FindRowByPid(pid) : FindLastRow(pid, tid);
    SetItem(row, kColTitle, title, "SetTitle", __LINE__);
}

void CellList::UpdateTitleSlot(uint32_t pid, uint32_t tid, int pidFlag, const char* from,
                               const char* to) {
    char key[32];
    if (pidFlag)
        std::snprintf(key, sizeof key, "%d", int(pid));
    else
        FormatRowKey(pid, tid, key, sizeof key);
    from = from ? from : "";
    to = to ? to : "";
    int count = GetRowCount();
    for (int row = 0; row < count; ++row) {
        std::string status = GetItemText(row, kColStatus);
        std::string rowKey = GetItemText(row, kColKey);
        std::string title = GetItemText(row, kColTitle);
        LogMsg(LOG_INFO, AREA_VIEW,
               "UpdateTitleSlot() Status=%s ID=%s Title=%s IDS=%s From=%s To=%s", status.c_str(),
               rowKey.c_str(), title.c_str(), key, from, to);
        bool keyMatches =
            pidFlag ? KeyProcessMatches(rowKey.c_str(), pid) : KeyMatches(rowKey.c_str(), pid, tid);
        if (!keyMatches || status != kStatusCompleted)
            continue;
        if (title == from)
            SetItem(row, kColTitle, to, "UpdateTitleSlot", __LINE__);
        else if (GetItemText(row, kColTransaction) == from)
            SetItem(row, kColTransaction, to, "UpdateTitleSlot", __LINE__);
        return;
    }
    LogMsg(LOG_ERROR, AREA_ALWAYS,
           "UpdateTitleSlot() pid=%d tid=%d iPidFlag=%d Title=%s NOT FOUND!", int(pid), int(tid),
           pidFlag, from);
}

void CellList::UpdateTitleSlot(uint32_t pid, uint32_t tid, const char* oldText,
                               const char* newText) {
    UpdateTitleSlot(pid, tid, 0, oldText, newText);
}

void CellList::SetInterestItem(int row, const char* text) {
    SetItem(row, kColInterest, text, "SetInterestItem", __LINE__);
}

void CellList::SetSegmentItems(int row, uint32_t clientMs, float networkMs, uint32_t appMs) {
    SetClientTime(row, clientMs);
    SetNetworkTime(row, networkMs);
    SetServerTime(row, appMs);
}

void CellList::InsertAbendRow(const AbendRow& r) {
    if (InsertNewRow("Error") < 0)
        return;
    SetStatusItem(0, kColStatus, "Error", kRowImageError);
    char key[32];
    FormatRowKey(r.Pid, r.Tid, key, sizeof key);
    SetItem(0, kColKey, key, "InsertAbendRow", __LINE__);
    char stamp[16];
    if (LocalTimeOfDayAt(r.StartTime, stamp, sizeof stamp))
        SetItem(0, kColTime, stamp, "InsertAbendRow", __LINE__);
    else
        SetTimeStamp();
    SetConnectTime(0, 0);
    SetDownloadTime(0, r.DownloadTime);
    SetTotalTime(0, r.TotalTime);
    SetBrowseTime(0, r.BrowseTime);
    SetInitialInterestText(0);
    SetCPI(0, 0.0f);
    SetItem(0, kColExecutable, r.ExecutableName, "InsertAbendRow", __LINE__);
    SetItem(0, kColTransaction, r.Transaction, "InsertAbendRow", __LINE__);
    SetItem(0, kColTitle, r.Title, "InsertAbendRow", __LINE__);
}

void CellList::SetStatusBarText(const char* text) {
    ShowStatusText(text);
}

// ---- finders ----

int CellList::FindRow(uint32_t pid, uint32_t tid, bool processOnly,
                      std::initializer_list<const char*> statuses) {
    int count = GetRowCount();
    for (int row = 0; row < count; ++row) {
        std::string key = GetItemText(row, kColKey);
        bool match =
            processOnly ? KeyProcessMatches(key.c_str(), pid) : KeyMatches(key.c_str(), pid, tid);
        if (!match)
            continue;
        if (statuses.size() == 0)
            return row;
        std::string status = GetItemText(row, kColStatus);
        for (const char* s : statuses)
            if (status == s)
                return row;
    }
    return -1;
}

int CellList::FindActiveRow(uint32_t pid, uint32_t tid) {
    int row = FindRow(pid, tid, false, {kStatusActive});
    return row >= 0 ? row : FindActiveRowByPid(pid);
}

int CellList::FindActiveRowByPid(uint32_t pid) {
    return FindRow(pid, 0, true, {kStatusActive});
}

int CellList::FindConnectingRow(uint32_t pid, uint32_t tid) {
    return FindRow(pid, tid, false, {kStatusConnecting, kStatusDownloading});
}

int CellList::FindFtpRow(uint32_t pid, uint32_t tid) {
    return FindRow(pid, tid, false, {kStatusFtping});
}

int CellList::FindLastRow(uint32_t pid, uint32_t tid) {
    return FindRow(pid, tid, false, {});
}

int CellList::FindRowByPid(uint32_t pid) {
    return FindRow(pid, 0, true, {});
}

int CellList::FindCompletedRow(uint32_t pid, uint32_t tid, uint32_t browseTime, int) {
    int row = FindRow(pid, tid, false, {kStatusCompleted, kStatusInterrupted, kStatusStopped});
    if (row >= 0)
        SetBrowseTime(row, browseTime);
    return row;
}

// ---- row actions ----

int CellList::CompleteActiveRows(int start) {
    int count = GetRowCount();
    for (int row = start < 0 ? 0 : start; row < count; ++row) {
        if (GetItemText(row, kColStatus) == kStatusActive) {
            SetStatusItem(row, kColStatus, kStatusCompleted, kImageCompleted);
            return row;
        }
    }
    return -1;
}

} // namespace qor
