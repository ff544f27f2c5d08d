#include "running_modes.h"
#include "test_profile.h"
#include "user_profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class Modes : public ::testing::Test {
protected:
    void SetUp() override { profile_ = proftest::FreshProfile(); }
    void TearDown() override {
        profile_.reset();
#if defined(_WIN32)
        proftest::DeleteTestKey();
#endif
    }
    std::unique_ptr<qor::Profile> profile_;
};

TEST_F(Modes, ModeMessagePlans) {
    struct Case {
        uint32_t message;
        bool valid;
        int32_t mode;
        bool show;
        const char* pane5;
    } cases[] = {{1144, true, 0, false, nullptr},     {1145, true, 1, true, "Normal Mode"},
                 {1146, true, 2, true, "Admin Mode"}, {1147, true, 3, true, "Debug Mode"},
                 {1143, false, 0, false, nullptr},    {1148, false, 0, false, nullptr}};
    for (const Case& c : cases) {
        const qor::ModePlan p = qor::PlanModeMessage(c.message);
        EXPECT_EQ(p.valid, c.valid) << c.message;
        if (!c.valid)
            continue;
        EXPECT_EQ(p.mode, c.mode) << c.message;
        EXPECT_EQ(p.show, c.show) << c.message;
        EXPECT_EQ(p.place, c.show) << c.message;
        if (c.pane5)
            EXPECT_STREQ(p.pane5, c.pane5);
        else
            EXPECT_EQ(p.pane5, nullptr);
        EXPECT_STREQ(p.pane0, "Changing Mode and/or State...");
    }
}

TEST_F(Modes, StateMessagePlans) {
    const qor::StatePlan idle = qor::PlanStateMessage(1148);
    ASSERT_TRUE(idle.valid);
    EXPECT_EQ(idle.state, 0);
    EXPECT_EQ(idle.hooksRequest, 0);
    EXPECT_STREQ(idle.pane6, " Idle ");
    EXPECT_EQ(idle.tn3270Command, 50);
    EXPECT_STREQ(idle.failure, "SendTn3270Command(TN3270_IDLE) failed...");
    const qor::StatePlan active = qor::PlanStateMessage(1149);
    ASSERT_TRUE(active.valid);
    EXPECT_EQ(active.state, 1);
    EXPECT_EQ(active.hooksRequest, 1);
    EXPECT_STREQ(active.pane6, "Active");
    EXPECT_EQ(active.tn3270Command, 60);
    EXPECT_STREQ(active.failure, "SendTn3270Command(TN3270_ACTIVE) failed...");
    EXPECT_FALSE(qor::PlanStateMessage(1147).valid);
    EXPECT_FALSE(qor::PlanStateMessage(1150).valid);
}

TEST_F(Modes, HooksFollowTheStoredState) {
    using qor::HookAction;
    struct Case {
        int32_t stored, request;
        uint8_t hooksOff;
        HookAction action;
    } cases[] = {
        {0, 1, 0, HookAction::Install},   {0, 0, 1, HookAction::None},
        {0, 3, 1, HookAction::None},      {1, 0, 1, HookAction::Remove},
        {1, 3, 0, HookAction::Reinstall}, {1, 1, 0, HookAction::None},
        {7, 0, 1, HookAction::Remove},    {1, 2, 0, HookAction::None},
    };
    for (const Case& c : cases) {
        const qor::HooksDecision d = qor::DecideHooks(c.stored, c.request);
        EXPECT_EQ(d.hooksOff, c.hooksOff) << c.stored << "/" << c.request;
        EXPECT_EQ(d.action, c.action) << c.stored << "/" << c.request;
    }
}

TEST_F(Modes, IdleWhileIdleLeavesTheHooksAndStoresAgain) {
    qor::StoreState(*profile_, 0);
    const qor::StatePlan idle = qor::PlanStateMessage(qor::kMsgStateIdle);
    const qor::HooksDecision d =
        qor::DecideHooks(qor::GetStoredState(*profile_), idle.hooksRequest);
    EXPECT_EQ(d.action, qor::HookAction::None);
    qor::StoreState(*profile_, idle.state);
    EXPECT_EQ(qor::GetStoredState(*profile_), 0);
    EXPECT_EQ(idle.tn3270Command, qor::kTn3270Idle); // sent again
}

TEST_F(Modes, StoredModeAndStateWithDefaults) {
    EXPECT_EQ(qor::GetStoredMode(*profile_, 0), 0);
    EXPECT_EQ(qor::GetStoredMode(*profile_, 2), 2);
    EXPECT_EQ(qor::GetStoredState(*profile_), 1);
    for (int32_t mode : {3, 0, 2, 1}) {
        qor::StoreMode(*profile_, mode);
        EXPECT_EQ(qor::GetStoredMode(*profile_, -5), mode);
    }
    qor::StoreState(*profile_, 0);
    EXPECT_EQ(qor::GetStoredState(*profile_), 0);
    EXPECT_EQ(qor::GetStoredMode(*profile_, -5), 1); // separate values
}

TEST_F(Modes, PlacementDefaultsAndStored) {
    qor::WindowRect r;
    int32_t start = 0;
    ASSERT_TRUE(qor::PlanMainWindowPlacement(start, *profile_, 1280, 1024, r));
    EXPECT_EQ(start, -1);
    EXPECT_EQ(r.x, 5);
    EXPECT_EQ(r.y, 1024 - 185);
    EXPECT_EQ(r.cx, 1280 - 10);
    EXPECT_EQ(r.cy, 160);
    // A second mode message does not move the window again.
    EXPECT_FALSE(qor::PlanMainWindowPlacement(start, *profile_, 1280, 1024, r));
    // A run that did not begin hidden is never placed.
    int32_t normalStart = 1;
    EXPECT_FALSE(qor::PlanMainWindowPlacement(normalStart, *profile_, 1280, 1024, r));
    EXPECT_EQ(normalStart, 1);

    qor::SaveWindowPlacement(*profile_, 100, 200, 640, 300, 1280, 1024);
    start = 0;
    ASSERT_TRUE(qor::PlanMainWindowPlacement(start, *profile_, 1280, 1024, r));
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 200);
    EXPECT_EQ(r.cx, 640);
    EXPECT_EQ(r.cy, 300);
    // Saved on another screen size: the defaults for this one.
    start = 0;
    ASSERT_TRUE(qor::PlanMainWindowPlacement(start, *profile_, 800, 600, r));
    EXPECT_EQ(r.x, 5);
    EXPECT_EQ(r.y, 600 - 185);
    EXPECT_EQ(r.cx, 790);
    EXPECT_EQ(r.cy, 160);
}

TEST_F(Modes, PlacementValuesReadBack) {
    qor::WindowPlacement w = qor::LoadWindowPlacement(*profile_, 1, 2, 3, 4, 1024, 768);
    EXPECT_EQ(w.x, 1);
    EXPECT_EQ(w.y, 2);
    EXPECT_EQ(w.cx, 3);
    EXPECT_EQ(w.cy, 4);
    EXPECT_EQ(w.xScreen, 1024);
    EXPECT_EQ(w.yScreen, 768);
    EXPECT_EQ(w.onTop, 0);
    qor::SaveWindowPlacement(*profile_, -8, 30, 500, 120, 1600, 1200);
    profile_->WriteInt("View", "OnTop", 1);
    w = qor::LoadWindowPlacement(*profile_, 1, 2, 3, 4, 1024, 768);
    EXPECT_EQ(w.x, -8);
    EXPECT_EQ(w.y, 30);
    EXPECT_EQ(w.cx, 500);
    EXPECT_EQ(w.cy, 120);
    EXPECT_EQ(w.xScreen, 1600);
    EXPECT_EQ(w.yScreen, 1200);
    EXPECT_EQ(w.onTop, 1);
}

TEST_F(Modes, TextsBesideTheNumbers) {
    EXPECT_EQ(profile_->GetString("RemoteSettings", "LastRemote", "none"), "none");
    EXPECT_EQ(qor::GetLastSettingsDate(*profile_), "");
    EXPECT_EQ(qor::GetLastRemote(*profile_), "");
    struct Case {
        int month, day, year, hour, minute;
        const char* text;
    } cases[] = {{1, 2, 2027, 3, 4, "01/02/2027 03:04"},
                 {12, 31, 2026, 23, 59, "12/31/2026 23:59"}};
    for (const Case& c : cases) {
        EXPECT_EQ(qor::StampLastSettingsDate(*profile_, c.month, c.day, c.year, c.hour, c.minute),
                  c.text);
        EXPECT_EQ(qor::GetLastSettingsDate(*profile_), c.text);
    }
    qor::SetLastRemote(*profile_, "ctl.example", 5002, "10.0.0.7");
    EXPECT_EQ(qor::GetLastRemote(*profile_), "ctl.example^5002^10.0.0.7");
    // Texts and numbers of the same name do not mix.
    profile_->WriteInt("RemoteSettings", "Both", 7);
    EXPECT_EQ(profile_->GetString("RemoteSettings", "Both", "def"), "def");
    profile_->WriteString("RemoteSettings", "Both", "x");
    EXPECT_EQ(profile_->GetString("RemoteSettings", "Both", "def"), "x");
    profile_->WriteString("RemoteSettings", "Empty", "");
    EXPECT_EQ(profile_->GetString("RemoteSettings", "Empty", "def"), "");
}

TEST(ProfileKey, NamedAfterCompanyAndApplication) {
    EXPECT_EQ(qor::ProfileKeyPath(qor::kProfileCompany, qor::kProfileApplication),
              "Software\\Norvak\\Tarnex Collector V2.0.3");
}

#if defined(_WIN32)
// The values lie where other tools of the system and the user find them: one key per
// section, REG_DWORD values.
TEST_F(Modes, RegistryLayout) {
    qor::StoreMode(*profile_, 2);
    qor::SaveWindowPlacement(*profile_, 10, 20, 30, 40, 50, 60);
    const std::string root =
        qor::ProfileKeyPath(qor::kProfileCompany, proftest::TestApplication().c_str());
    struct Case {
        const char* section;
        const char* name;
        DWORD value;
    } cases[] = {{"Running Mode", "Mode", 2},
                 {"General", "X", 10},
                 {"General", "CY", 40},
                 {"General", "YScreen", 60}};
    for (const Case& c : cases) {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegOpenKeyExA(HKEY_CURRENT_USER, (root + "\\" + c.section).c_str(), 0, KEY_READ, &key),
            ERROR_SUCCESS)
            << c.section;
        DWORD type = 0, value = 0, size = sizeof value;
        EXPECT_EQ(
            RegQueryValueExA(key, c.name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
        EXPECT_EQ(type, DWORD(REG_DWORD)) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
        RegCloseKey(key);
    }
    // A fresh profile object (as in the next run) reads them.
    auto again = qor::OpenUserProfile(qor::kProfileCompany, proftest::TestApplication().c_str());
    EXPECT_EQ(qor::GetStoredMode(*again, 0), 2);
    // A value of another type reads as its default.
    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_CURRENT_USER, (root + "\\Running Mode").c_str(), 0, KEY_WRITE, &key),
        ERROR_SUCCESS);
    RegSetValueExA(key, "State", 0, REG_SZ, reinterpret_cast<const BYTE*>("0"), 2);
    RegCloseKey(key);
    EXPECT_EQ(qor::GetStoredState(*again), 1);
    // Texts are REG_SZ values that a fresh profile object reads back.
    qor::StampLastSettingsDate(*profile_, 6, 7, 2026, 8, 9);
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_CURRENT_USER, (root + "\\RemoteSettings").c_str(), 0, KEY_READ, &key),
        ERROR_SUCCESS);
    char text[64] = {};
    DWORD type = 0, size = sizeof text;
    EXPECT_EQ(RegQueryValueExA(key, "LastSettingsDate", nullptr, &type,
                               reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_STREQ(text, "06/07/2026 08:09");
    EXPECT_EQ(qor::GetLastSettingsDate(*again), "06/07/2026 08:09");
}
#endif

} // namespace
