// The transaction list as the handlers see it: rows keyed by "pid tid", found by status,
// whose cells they set. CellList implements every operation over a table of text cells;
// the list view gives it the list control's cells, tests a table in memory. Window-free.
#pragma once

#include "transaction_rows.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace qor {

class TransactionList : public TransactionRows {
public:
    // Rows and cells. A new row goes on top and its index is returned.
    virtual int InsertNewRow(const char* text) = 0;
    using TransactionRows::SetStatusItem;
    virtual void SetStatusItem(int row, int column, const char* text, int image) = 0;
    virtual void SetItem(int row, int column, const char* text, const char* label, int line) = 0;
    virtual std::string GetItemText(int row, int column) const = 0;
    virtual int GetRowCount() const = 0;
    // Empties every cell but the status and the key.
    virtual void ClearView(int row) = 0;
    // The Interest column of the top row for a new row of application type `type`.
    virtual void SetInitialInterestText(int type) = 0;
    virtual void SetBrowseInterestText(int row, int index) = 0;
    virtual void SetConnectTime(int row, uint32_t ms) = 0;
    virtual void SetDownloadTime(int row, uint32_t ms) = 0;
    virtual void SetTotalTime(int row, uint32_t ms) = 0;
    virtual void SetBrowseTime(int row, uint32_t ms) = 0;
    virtual void SetClientTime(int row, uint32_t ms) = 0;
    virtual void SetServerTime(int row, uint32_t ms) = 0;
    virtual void SetNetworkTime(int row, float ms) = 0;
    virtual void SetCPI(int row, float index) = 0;
    // Sets the Executable column once; a later different name is only logged.
    virtual void SetModuleName(int row, const char* name) = 0;
    virtual void SetStatusBarText(const char* text) = 0;

    // Finders: the newest matching row, or -1.
    virtual int FindActiveRow(uint32_t pid, uint32_t tid) = 0;
    virtual int FindActiveRowByPid(uint32_t pid) = 0;
    virtual int FindConnectingRow(uint32_t pid, uint32_t tid) = 0;
    virtual int FindFtpRow(uint32_t pid, uint32_t tid) = 0;
    virtual int FindRowByPid(uint32_t pid) = 0;
    // Also sets the found row's Browse column.
    virtual int FindCompletedRow(uint32_t pid, uint32_t tid, uint32_t browseTime, int pidFlag) = 0;

    // Marks the first "Active" row from start on "Completed"; its index, or -1.
    virtual int CompleteActiveRows(int start) = 0;
};

// Every TransactionList and TransactionRows operation over text cells. The identity texts
// stay with the implementation.
class CellList : public TransactionList {
public:
    int InsertNewRow(const char* text) override;
    void SetStatusItem(int row, int column, const char* text, int image) override;
    void SetStatusItem(int row, const char* text, int image) override;
    void SetItem(int row, int column, const char* text, const char* label, int line) override;
    std::string GetItemText(int row, int column) const override;
    int GetRowCount() const override;
    void ClearView(int row) override;
    void SetTimeStamp();
    void SetInitialInterestText(int type) override;
    void SetBrowseInterestText(int row, int index) override;
    void SetConnectTime(int row, uint32_t ms) override;
    void SetDownloadTime(int row, uint32_t ms) override;
    void SetTotalTime(int row, uint32_t ms) override;
    void SetBrowseTime(int row, uint32_t ms) override;
    void SetClientTime(int row, uint32_t ms) override;
    void SetServerTime(int row, uint32_t ms) override;
    void SetNetworkTime(int row, float ms) override;
    void SetCPI(int row, float index) override;
    void SetModuleName(int row, const char* name) override;
    void SetStatusBarText(const char* text) override;
    void SetTitle(uint32_t pid, uint32_t tid, const char* title) override;
    void SetTitle(uint32_t pid, uint32_t tid, const char* title, int pidFlag);
    void UpdateTitleSlot(uint32_t pid, uint32_t tid, int pidFlag, const char* from, const char* to);
    void UpdateTitleSlot(uint32_t pid, uint32_t tid, const char* oldText,
                         const char* newText) override;
    void SetInterestItem(int row, const char* text) override;
    void SetSegmentItems(int row, uint32_t clientMs, float networkMs, uint32_t appMs) override;
    void InsertAbendRow(const AbendRow& row) override;

    int FindActiveRow(uint32_t pid, uint32_t tid) override;
    int FindActiveRowByPid(uint32_t pid) override;
    int FindConnectingRow(uint32_t pid, uint32_t tid) override;
    int FindFtpRow(uint32_t pid, uint32_t tid) override;
    int FindLastRow(uint32_t pid, uint32_t tid) override;
    int FindRowByPid(uint32_t pid) override;
    int FindCompletedRow(uint32_t pid, uint32_t tid, uint32_t browseTime, int pidFlag) override;
    int CompleteActiveRows(int start) override;

protected:
    // The cells themselves. A new row goes on top with the new-row image.
    virtual int InsertCellRow(const char* text, int image) = 0;
    virtual void SetCellImage(int row, int column, const char* text, int image) = 0;
    virtual void SetCellText(int row, int column, const char* text) = 0;
    virtual std::string CellText(int row, int column) const = 0;
    virtual int CellRowCount() const = 0;
    virtual void ShowStatusText(const char* text) = 0;

private:
    int FindRow(uint32_t pid, uint32_t tid, bool processOnly,
                std::initializer_list<const char*> statuses);
    void SetDuration(int row, int column, uint32_t ms);
};

} // namespace qor
