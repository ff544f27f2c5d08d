// The system's text for an error code, for log lines and messages.
#pragma once

#include <windows.h>

#include <string>

namespace qfw {

// FormatMessage's text for `code` without its line end; empty when the system has none.
std::string ErrorText(DWORD code);

} // namespace qfw
