// Report-style list view over the common control: columns, rows and their texts.
#pragma once

#include <string>
#include <windows.h>

namespace qfw {

class ListView {
public:
    bool Create(HWND parent, UINT id, DWORD extra_style = 0);
    HWND hwnd() const { return hwnd_; }
    // Returns the column's index or -1.
    int InsertColumn(int index, const char* heading, int width);
    // Returns the new row's index or -1.
    int InsertItem(int index, const char* text);
    bool SetItemText(int row, int column, const char* text);
    std::string ItemText(int row, int column) const;
    bool DeleteItem(int row);
    void DeleteAllItems();
    int ItemCount() const;
    int ColumnCount() const;
    void Move(const RECT& rc);

private:
    HWND hwnd_ = nullptr;
};

} // namespace qfw
