// The application object: start-up stages, the message loop with PreTranslateMessage,
// the single-document template, the per-user profile and the main window.
#pragma once

#include "command_line.h"
#include "command_map.h"
#include "doc_template.h"
#include "profile.h"

#include <memory>
#include <windows.h>

namespace qfw {

class FrameWindow;

// Private messages the frame hands to PreTranslateMessage when a modal loop (message
// box, dialog) dispatches them instead of the application's own loop.
inline constexpr UINT kFirstPrivateMessage = WM_USER + 101;
inline constexpr UINT kLastPrivateMessage = WM_USER + 135;

class WinApp {
public:
    WinApp();
    virtual ~WinApp();
    static WinApp* Current();

    // false ends the process at once (neither InitInstance nor ExitInstance run).
    virtual bool InitApplication() { return true; }
    // false skips the loop; ExitInstance still runs.
    virtual bool InitInstance() { return true; }
    // true: handled, do not dispatch.
    virtual bool PreTranslateMessage(MSG* msg);
    virtual int ExitInstance() { return exit_code_; }
    // Main loop until WM_QUIT.
    int Run();

    void AddDocTemplate(std::unique_ptr<SingleDocTemplate> t) { template_ = std::move(t); }
    SingleDocTemplate* doc_template() const { return template_.get(); }
    bool ProcessShellCommand(CommandLineInfo& info);
    void ParseCommandLine(CommandLineInfo& info) { qfw::ParseCommandLine(GetCommandLineA(), info); }

    FrameWindow* main_window() const;
    HWND main_hwnd() const;

    void SetRegistryKey(const char* company);
    const char* app_title() const { return app_title_; }
    void SetAppTitle(const char* t);
    int GetProfileInt(const char* section, const char* entry, int def) const {
        return profile_.GetInt(section, entry, def);
    }
    bool WriteProfileInt(const char* section, const char* entry, int value) const {
        return profile_.WriteInt(section, entry, value);
    }
    std::string GetProfileString(const char* section, const char* entry, const char* def) const {
        return profile_.GetString(section, entry, def);
    }
    bool WriteProfileString(const char* section, const char* entry, const char* value) const {
        return profile_.WriteString(section, entry, value);
    }
    const Profile& profile() const { return profile_; }
    CommandMap& commands() { return commands_; }

    // The frame's check whether the private message it got is the one the loop is
    // dispatching (already offered to PreTranslateMessage).
    bool TakeLoopPrivateMessage();

private:
    friend class FrameWindow;
    friend class SingleDocTemplate;
    bool loop_private_pending_ = false;
    bool quit_on_main_destroy_ = false;
    std::unique_ptr<SingleDocTemplate> template_;
    Profile profile_;
    CommandMap commands_;
    char app_title_[128] = "";
    int exit_code_ = 0;
};

// The program's entry: the three stages and the loop.
int RunApplication(WinApp& app);

} // namespace qfw
