// Which addresses may manage the Collector: this machine always, and the entries of the
// allowed-controllers value (addresses, a.b.c.d/nn ranges, "*" for anyone), separated by
// commas, semicolons or blanks. Window-free; addresses in host byte order.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qor {

class AllowedControllers {
public:
    // Entries that cannot be read are left out and counted.
    static AllowedControllers Parse(std::string_view text, int* bad = nullptr);
    // local: the connection's own address and the own host's addresses; without
    // thisMachine, loopback counts as nothing special either.
    bool Allows(uint32_t address, const std::vector<uint32_t>& local, bool thisMachine = true) const;
    bool anyone() const { return anyone_; }

private:
    struct Range {
        uint32_t base;
        uint32_t mask;
    };
    std::vector<Range> ranges_;
    bool anyone_ = false;
};

// "a.b.c.d": four decimal parts of 0-255 with no other characters.
bool ParseDottedAddress(std::string_view text, uint32_t* address);

} // namespace qor
