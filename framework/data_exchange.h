// Data exchange between a dialog's members and its controls, with validation: to the
// controls when a page is first shown, back (checked) when it is left or OK is pressed.
// The first failed check shows its message, puts the focus on the control and ends the
// exchange; the caller keeps the page.
#pragma once

#include "dialog_items.h"

#include <cstdint>

namespace qfw {

class DataExchange {
public:
    DataExchange(DialogItems& items, bool save) : items_(items), save_(save) {}

    bool save() const { return save_; }
    bool failed() const { return failed_; }
    DialogItems& items() { return items_; }

    // An unsigned number in an edit; text that is not one fails with
    // "Please enter a positive integer.".
    void Number(int id, uint32_t& value);
    void Number(int id, int32_t& value);
    // Checked only when saving: "Please enter an integer between %1 and %2.".
    void Range(int id, uint32_t value, uint32_t min, uint32_t max);
    // 0 or 1.
    void Check(int id, int32_t& value);
    // The id of the checked button of first..last (0 when none).
    void Radio(int first, int last, int32_t& value);

    // Shows text (exclamation), focuses id and marks the exchange failed.
    void Fail(int id, const char* text);

private:
    DialogItems& items_;
    bool save_;
    bool failed_ = false;
};

// The text as an unsigned 32-bit number: blanks around digits only.
bool ParseUnsignedText(const char* text, uint32_t* value);

} // namespace qfw
