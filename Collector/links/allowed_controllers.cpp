#include "allowed_controllers.h"

namespace qor {

bool ParseDottedAddress(std::string_view text, uint32_t* address) {
    uint32_t value = 0;
    size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= text.size() || text[i] != '.')
                return false;
            ++i;
        }
        uint32_t n = 0;
        size_t digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            n = n * 10 + static_cast<uint32_t>(text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || digits > 3 || n > 255)
            return false;
        value = (value << 8) | n;
    }
    if (i != text.size())
        return false;
    *address = value;
    return true;
}

namespace {

bool ParseEntry(std::string_view entry, uint32_t* base, uint32_t* mask) {
    const size_t slash = entry.find('/');
    uint32_t bits = 32;
    if (slash != std::string_view::npos) {
        const std::string_view b = entry.substr(slash + 1);
        if (b.empty() || b.size() > 2)
            return false;
        bits = 0;
        for (char c : b) {
            if (c < '0' || c > '9')
                return false;
            bits = bits * 10 + static_cast<uint32_t>(c - '0');
        }
        if (bits > 32)
            return false;
        entry = entry.substr(0, slash);
    }
    uint32_t address = 0;
    if (!ParseDottedAddress(entry, &address))
        return false;
    *mask = bits == 0 ? 0 : ~uint32_t{0} << (32 - bits);
    *base = address & *mask;
    return true;
}

bool IsSeparator(char c) {
    return c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

AllowedControllers AllowedControllers::Parse(std::string_view text, int* bad) {
    AllowedControllers list;
    int wrong = 0;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSeparator(text[i]))
            ++i;
        const size_t start = i;
        while (i < text.size() && !IsSeparator(text[i]))
            ++i;
        if (i == start)
            break;
        const std::string_view entry = text.substr(start, i - start);
        Range r{};
        if (entry == "*")
            list.anyone_ = true;
        else if (ParseEntry(entry, &r.base, &r.mask))
            list.ranges_.push_back(r);
        else
            ++wrong;
    }
    if (bad)
        *bad = wrong;
    return list;
}

bool AllowedControllers::Allows(uint32_t address, const std::vector<uint32_t>& local,
                                bool thisMachine) const {
    if (anyone_ || (thisMachine && (address >> 24) == 127))
        return true;
    for (uint32_t own : local)
        if (own == address)
            return true;
    for (const Range& r : ranges_)
        if ((address & r.mask) == r.base)
            return true;
    return false;
}

} // namespace qor
