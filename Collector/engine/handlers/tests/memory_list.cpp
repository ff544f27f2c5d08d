#include "memory_list.h"

namespace qor {

int MemoryList::InsertCellRow(const char* text, int image) {
    Row r;
    r.cells[kColStatus] = text;
    r.image = image;
    rows_.insert(rows_.begin(), std::move(r));
    return 0;
}

// Like the list control, a cell outside the list is not set and reads empty.
void MemoryList::SetCellImage(int row, int column, const char* text, int image) {
    if (!Valid(row, column))
        return;
    rows_[size_t(row)].cells[size_t(column)] = text;
    if (column == kColStatus)
        rows_[size_t(row)].image = image;
}

void MemoryList::SetCellText(int row, int column, const char* text) {
    if (Valid(row, column))
        rows_[size_t(row)].cells[size_t(column)] = text;
}

std::string MemoryList::CellText(int row, int column) const {
    return Valid(row, column) ? rows_[size_t(row)].cells[size_t(column)] : std::string();
}

} // namespace qor
