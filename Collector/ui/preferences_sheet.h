// The Preferences command in the Collector: the ten pages on the command's stack, the
// sheet over those the configuration gives, and what OK does (preferences_command.h).
#pragma once

#include "preferences_command.h"

#include <windows.h>

// Runs the command; owner is the main window.
void ShowPreferences(qor::prefs::PreferencesHost& host, HWND owner);

// The sheet's window while the command shows it (for tests and screenshots), else null.
HWND PreferencesSheetWindow();
