// The per-user profile: whole numbers and texts by section and value name. On Windows it
// lives in the registry under HKEY_CURRENT_USER\Software\<company>\<application>\<section>.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qor {

inline constexpr char kProfileCompany[] = "Norvak";
inline constexpr char kProfileApplication[] = "Tarnex Collector V2.0.3";

class Profile {
public:
    virtual ~Profile() = default;
    // The stored value, or def when it is absent or cannot be read.
    virtual int32_t GetInt(const char* section, const char* name, int32_t def) const = 0;
    // False when it could not be stored (callers do not report it).
    virtual bool WriteInt(const char* section, const char* name, int32_t value) = 0;
    // The stored text, or def when it is absent, not a text or cannot be read.
    virtual std::string GetString(const char* section, const char* name, const char* def) const = 0;
    virtual bool WriteString(const char* section, const char* name, const char* value) = 0;
};

// A profile held in memory, for the window-free builds. Threads may share it, as they
// share the registry.
class MemoryProfile : public Profile {
public:
    int32_t GetInt(const char* section, const char* name, int32_t def) const override;
    bool WriteInt(const char* section, const char* name, int32_t value) override;
    std::string GetString(const char* section, const char* name, const char* def) const override;
    bool WriteString(const char* section, const char* name, const char* value) override;

private:
    mutable std::mutex lock_;
    std::map<std::string, int32_t> values_;
    std::map<std::string, std::string> texts_;
};

// "Software\<company>\<application>"
std::string ProfileKeyPath(const char* company, const char* application);

#if defined(_WIN32)
// The current user's profile in the registry.
std::unique_ptr<Profile> OpenUserProfile(const char* company = kProfileCompany,
                                         const char* application = kProfileApplication);
#endif

// Running Mode/Mode and Running Mode/State.
int32_t GetStoredMode(const Profile& p, int32_t def);
void StoreMode(Profile& p, int32_t mode);
int32_t GetStoredState(const Profile& p, int32_t def = 1);
void StoreState(Profile& p, int32_t state);

// RemoteSettings/LastSettingsDate: when settings last arrived from the control links, in
// UTC, "%2.2d/%2.2d/%d %2.2d:%2.2d" (month, day, year, hour, minute); empty when never.
std::string GetLastSettingsDate(const Profile& p);
// Writes the given UTC time and returns the text written.
std::string StampLastSettingsDate(Profile& p, int month, int day, int year, int hour, int minute);
// RemoteSettings/LastRemote: "host^port^ip" of the controller that holds the lock.
std::string GetLastRemote(const Profile& p);
void SetLastRemote(Profile& p, const char* host, int32_t port, const char* ip);

struct WindowPlacement {
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    int32_t xScreen = 0, yScreen = 0;
    int32_t onTop = 0;
};

// General/X, Y, CX, CY with the given defaults, General/XScreen, YScreen with the screen
// size, View/OnTop with 0.
WindowPlacement LoadWindowPlacement(const Profile& p, int32_t defX, int32_t defY, int32_t defCX,
                                    int32_t defCY, int32_t screenW, int32_t screenH);
void SaveWindowPlacement(Profile& p, int32_t left, int32_t top, int32_t width, int32_t height,
                         int32_t screenW, int32_t screenH);

} // namespace qor
