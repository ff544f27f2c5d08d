// A transaction list in memory: the cells of the list view's rows, top row first, with
// each row's status image and the status bar's text. Everything else the list does comes
// from CellList, as in the list view.
#pragma once

#include "transaction_list.h"
#include "view_rules.h"

#include <array>
#include <string>
#include <vector>

namespace qor {

class MemoryList : public CellList {
public:
    int Image(int row) const { return rows_.at(size_t(row)).image; }
    const std::string& StatusBar() const { return statusBar_; }
    void ClearStatusBar() { statusBar_.clear(); }

    const char* HostName() override { return "WS01"; }
    const char* NetworkName() override { return "CORP"; }
    const char* IpAddress() override { return "10.1.2.3"; }
    const char* LogonName() override { return "jdoe"; }

protected:
    int InsertCellRow(const char* text, int image) override;
    void SetCellImage(int row, int column, const char* text, int image) override;
    void SetCellText(int row, int column, const char* text) override;
    std::string CellText(int row, int column) const override;
    int CellRowCount() const override { return int(rows_.size()); }
    void ShowStatusText(const char* text) override { statusBar_ = text ? text : ""; }

private:
    struct Row {
        std::array<std::string, kViewColumns> cells;
        int image = 0;
    };
    bool Valid(int row, int column) const {
        return row >= 0 && size_t(row) < rows_.size() && column >= 0 && column < kViewColumns;
    }
    std::vector<Row> rows_;
    std::string statusBar_;
};

} // namespace qor
