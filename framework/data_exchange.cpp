#include "data_exchange.h"

#include <cstdio>
#include <string>

namespace qfw {

bool ParseUnsignedText(const char* text, uint32_t* value) {
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    uint64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + static_cast<uint64_t>(*p - '0');
        if (v > 0xFFFFFFFFull)
            return false;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p)
        return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

void DataExchange::Fail(int id, const char* text) {
    items_.Message(text, kMessageExclamation);
    items_.Focus(id);
    failed_ = true;
}

void DataExchange::Number(int id, uint32_t& value) {
    if (failed_)
        return;
    if (!save_) {
        items_.SetNumber(id, value);
        return;
    }
    uint32_t v = 0;
    if (!ParseUnsignedText(items_.Text(id).c_str(), &v)) {
        Fail(id, "Please enter a positive integer.");
        return;
    }
    value = v;
}

void DataExchange::Number(int id, int32_t& value) {
    uint32_t v = static_cast<uint32_t>(value);
    Number(id, v);
    value = static_cast<int32_t>(v);
}

void DataExchange::Range(int id, uint32_t value, uint32_t min, uint32_t max) {
    if (failed_ || !save_ || (value >= min && value <= max))
        return;
    char text[96];
    std::snprintf(text, sizeof text, "Please enter an integer between %u and %u.", min, max);
    Fail(id, text);
}

void DataExchange::Check(int id, int32_t& value) {
    if (failed_)
        return;
    if (save_)
        value = items_.Checked(id) ? 1 : 0;
    else
        items_.SetChecked(id, value != 0);
}

void DataExchange::Radio(int first, int last, int32_t& value) {
    if (failed_)
        return;
    if (save_)
        value = items_.CheckedRadio(first, last);
    else
        items_.CheckRadio(first, last, value);
}

} // namespace qfw
