// The message loop of the tests: dispatches what is queued, or pumps until a condition
// holds within a time bound. A filter sees each message first and returns true when it
// took it (an application's PreTranslateMessage, a mailbox dispatch).
#pragma once

#include <windows.h>

#include <functional>

namespace qtest {

using MessageFilter = std::function<bool(MSG&)>;

// Dispatches every message queued now; returns how many there were.
size_t PumpQueued(const MessageFilter& filter = {}, bool translate = true);

// Pumps until done() holds or timeoutMs has passed; true when done() held. Waits for
// messages in between, never longer than a short step, so done() is looked at often.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs, const MessageFilter& filter = {},
               bool translate = true);

// Pumps for the whole of ms (for a check that nothing arrives meanwhile).
void PumpFor(DWORD ms, const MessageFilter& filter = {}, bool translate = true);

} // namespace qtest
