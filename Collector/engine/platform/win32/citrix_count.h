// The machine-wide count of running Collectors on a terminal server: one unsigned 32-bit
// number in a file that every session's Collector locks while it changes it.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

inline constexpr char kInstalledPathKey[] = "SOFTWARE\\Norvak\\Peltra\\Velquist\\Environment";
inline constexpr char kCitrixUsersTail[] = "\\mgmt\\collector\\CitrixUsers";

// <InstalledPath>\mgmt\collector\CitrixUsers from the machine-wide key; empty (with the
// log line) when the value cannot be read or the path would exceed 259 characters.
std::string CitrixUserCountPathFromRegistry();

class CitrixUserCount {
public:
    enum class Start { Counted, Uncounted, Refused };

    explicit CitrixUserCount(std::string path) : path_(std::move(path)) {}
    // The lock is tried `attempts` times, `intervalMs` apart (10 and 1000 in the Collector).
    void SetLockRetries(int attempts, uint32_t intervalMs) {
        attempts_ = attempts;
        intervalMs_ = intervalMs;
    }

    // Counted: the count was raised; Uncounted: the file could not be had, the start goes
    // on without a count; Refused: the limit is reached or the lock was not had.
    Start Increment(uint32_t maximum);
    // Lowers the count (0 stays 0); false when the file or its lock could not be had.
    bool Decrement();
    // 0 when the file cannot be read.
    uint32_t Read() const;
    bool Delete() const;
    const std::string& Path() const { return path_; }

private:
    bool Lock(void* file) const;
    std::string path_;
    int attempts_ = 10;
    uint32_t intervalMs_ = 1000;
};

} // namespace qor
