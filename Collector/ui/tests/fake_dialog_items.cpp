#include "fake_dialog_items.h"

#include "data_exchange.h"

uint32_t FakeDialogItems::Number(int id, bool* ok) {
    uint32_t v = 0;
    // GetDlgItemInt reads the leading digits and stops at the first other character.
    const std::string& t = At(id).text;
    size_t i = 0;
    while (i < t.size() && t[i] == ' ')
        ++i;
    bool any = false;
    uint64_t acc = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        acc = acc * 10 + static_cast<uint64_t>(t[i] - '0');
        any = true;
        if (acc > 0xFFFFFFFFull) {
            any = false;
            break;
        }
    }
    if (any)
        v = static_cast<uint32_t>(acc);
    if (ok)
        *ok = any;
    return any ? v : 0;
}
