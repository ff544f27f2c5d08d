// Mode, state and window placement in the per-user profile.
#include "user_profile.h"

namespace qor {

int32_t MemoryProfile::GetInt(const char* section, const char* name, int32_t def) const {
    const auto it = values_.find(std::string(section) + '\n' + name);
    return it == values_.end() ? def : it->second;
}

bool MemoryProfile::WriteInt(const char* section, const char* name, int32_t value) {
    values_[std::string(section) + '\n' + name] = value;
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
