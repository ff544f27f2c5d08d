// What the transaction store asks of the list view: the rows that show the transactions in
// progress and the workstation identity texts. The list view implements it; the store only
// calls it from the UI thread. Window-free.
#pragma once

#include <cstdint>

namespace qor {

// Status images of the list view's first column that the store sets.
inline constexpr int kRowImageError = 5;
inline constexpr int kRowImageExcluded = 10;

// A new top row for an application that failed (status "Error").
struct AbendRow {
    uint32_t Pid;
    uint32_t Tid;
    uint32_t StartTime; // seconds since 1970 UTC, the row's time stamp
    uint32_t DownloadTime;
    uint32_t TotalTime;
    uint32_t BrowseTime;
    const char* ExecutableName;
    const char* Transaction;
    const char* Title;
};

class TransactionRows {
public:
    virtual ~TransactionRows() = default;

    // Index of the newest row of (pid, tid), or -1.
    virtual int FindLastRow(uint32_t pid, uint32_t tid) = 0;
    virtual void SetStatusItem(int row, const char* text, int image) = 0;
    virtual void SetInterestItem(int row, const char* text) = 0;
    // The Title column of the key's row.
    virtual void SetTitle(uint32_t pid, uint32_t tid, const char* title) = 0;
    // Replaces a title-field or URL-field text of the key's row by its alias.
    virtual void UpdateTitleSlot(uint32_t pid, uint32_t tid, const char* oldText,
                                 const char* newText) = 0;
    // Client, Network and Application Time columns after the split.
    virtual void SetSegmentItems(int row, uint32_t clientMs, float networkMs, uint32_t appMs) = 0;
    virtual void InsertAbendRow(const AbendRow& row) = 0;

    // Workstation identity as the view shows it (MetaFrame client on Citrix).
    virtual const char* HostName() = 0;
    virtual const char* NetworkName() = 0;
    virtual const char* IpAddress() = 0;
    virtual const char* LogonName() = 0;
};

} // namespace qor
