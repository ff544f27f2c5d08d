// Mode, state, window placement and the control links' values in the per-user profile.
#include "user_profile.h"

#include <cstdio>

namespace qor {

int32_t MemoryProfile::GetInt(const char* section, const char* name, int32_t def) const {
    std::lock_guard<std::mutex> g(lock_);
    const auto it = values_.find(std::string(section) + '\n' + name);
    return it == values_.end() ? def : it->second;
}

bool MemoryProfile::WriteInt(const char* section, const char* name, int32_t value) {
    std::lock_guard<std::mutex> g(lock_);
    values_[std::string(section) + '\n' + name] = value;
    return true;
}

std::string MemoryProfile::GetString(const char* section, const char* name, const char* def) const {
    std::lock_guard<std::mutex> g(lock_);
    const auto it = texts_.find(std::string(section) + '\n' + name);
    return it == texts_.end() ? std::string(def ? def : "") : it->second;
}

bool MemoryProfile::WriteString(const char* section, const char* name, const char* value) {
    std::lock_guard<std::mutex> g(lock_);
    texts_[std::string(section) + '\n' + name] = value ? value : "";
    return true;
}

std::string ProfileKeyPath(const char* company, const char* application) {
    return std::string("Software\\") + company + "\\" + application;
}

int32_t GetStoredMode(const Profile& p, int32_t def) {
    return p.GetInt("Running Mode", "Mode", def);
}
void StoreMode(Profile& p, int32_t mode) {
    p.WriteInt("Running Mode", "Mode", mode);
}
int32_t GetStoredState(const Profile& p, int32_t def) {
    return p.GetInt("Running Mode", "State", def);
}
void StoreState(Profile& p, int32_t state) {
    p.WriteInt("Running Mode", "State", state);
}

namespace {
constexpr char kRemoteSettings[] = "RemoteSettings";
} // namespace

std::string GetLastSettingsDate(const Profile& p) {
    return p.GetString(kRemoteSettings, "LastSettingsDate", "");
}

std::string StampLastSettingsDate(Profile& p, int month, int day, int year, int hour, int minute) {
    char text[64];
    std::snprintf(text, sizeof text, "%2.2d/%2.2d/%d %2.2d:%2.2d", month, day, year, hour, minute);
    p.WriteString(kRemoteSettings, "LastSettingsDate", text);
    return text;
}

std::string GetLastRemote(const Profile& p) {
    return p.GetString(kRemoteSettings, "LastRemote", "");
}

void SetLastRemote(Profile& p, const char* host, int32_t port, const char* ip) {
    const std::string text =
        std::string(host ? host : "") + "^" + std::to_string(port) + "^" + (ip ? ip : "");
    p.WriteString(kRemoteSettings, "LastRemote", text.c_str());
}

WindowPlacement LoadWindowPlacement(const Profile& p, int32_t defX, int32_t defY, int32_t defCX,
                                    int32_t defCY, int32_t screenW, int32_t screenH) {
    WindowPlacement w;
    w.x = p.GetInt("General", "X", defX);
    w.y = p.GetInt("General", "Y", defY);
    w.cx = p.GetInt("General", "CX", defCX);
    w.cy = p.GetInt("General", "CY", defCY);
    w.xScreen = p.GetInt("General", "XScreen", screenW);
    w.yScreen = p.GetInt("General", "YScreen", screenH);
    w.onTop = p.GetInt("View", "OnTop", 0);
    return w;
}

void SaveWindowPlacement(Profile& p, int32_t left, int32_t top, int32_t width, int32_t height,
                         int32_t screenW, int32_t screenH) {
    p.WriteInt("General", "X", left);
    p.WriteInt("General", "Y", top);
    p.WriteInt("General", "CX", width);
    p.WriteInt("General", "CY", height);
    p.WriteInt("General", "XScreen", screenW);
    p.WriteInt("General", "YScreen", screenH);
}

} // namespace qor
