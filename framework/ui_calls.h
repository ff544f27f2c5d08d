// The user-facing calls that tests must answer or record instead of a person: message
// boxes, beeps and opening a document with its program. Each is replaceable.
#pragma once

#include <windows.h>

namespace qfw {

using MessageBoxFunction = int (*)(HWND owner, const char* text, const char* caption, UINT type);
using BeepFunction = void (*)(DWORD frequency, DWORD ms);
using ShellOpenFunction = HINSTANCE (*)(HWND owner, const char* file, const char* folder);

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);
void SoundBeep(DWORD frequency, DWORD ms);
// ShellExecute's "open"; a result above 32 means success.
HINSTANCE ShellOpen(HWND owner, const char* file, const char* folder);

// Null puts the system's call back.
void SetMessageBoxFunction(MessageBoxFunction f);
void SetBeepFunction(BeepFunction f);
void SetShellOpenFunction(ShellOpenFunction f);

} // namespace qfw
