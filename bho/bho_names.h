// The browser helper object's names: its class id, ProgIDs and registry texts, and the
// registered messages it turns the browser's events into. Free of windows.h.
#pragma once

#include <cstdint>

namespace zbho {

inline constexpr char kClassId[] = "{4D83F060-A31C-11D6-9BAD-00B0D07BF38B}";
inline constexpr char kTypeLibId[] = "{4D83F05D-A31C-11D6-9BAD-00B0D07BF38B}";
inline constexpr char kProgId[] = "Zytbho.BrowserHelperObject.1";
inline constexpr char kVersionIndependentProgId[] = "Zytbho.BrowserHelperObject";
inline constexpr char kClassTitle[] = "BrowserHelperObject Class";
inline constexpr char kHelperObjectsKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";

// The registered messages, in the order of kMessageNames.
enum class Msg : uint8_t {
    OnQuit,
    DocumentComplete,
    TitleUpdate,
    ProgressUpdate,
    BeforeNavigate,
    BeginDownload,
    DownloadComplete,
    ReadyStateInteractive,
    ReadyStateComplete,
};
inline constexpr int kMessageCount = 9;

inline constexpr const char* kMessageNames[kMessageCount] = {
    "WM_ZYT_ON_QUIT",
    "WM_ZYT_ON_DOCUMENTCOMPLETE",
    "WM_ZYT_ON_TITLEUPDATE",
    "WM_ZYT_ON_PROGRESSUPDATE",
    "WM_ZYT_ON_BEFORENAVIGATE",
    "WM_ZYT_ON_BEGINDOWNLOAD",
    "WM_ZYT_ON_DOWNLOADCOMPLETE",
    "WM_ZYT_READYSTATE_INTERACTIVE",
    "WM_ZYT_READYSTATE_COMPLETE",
};

} // namespace zbho
