// What one event of the browser's event interface makes the helper object do: which
// message goes to the browser's window, whether the event connection is dropped first,
// and whether the browser's ready state is asked for. Free of windows.h; the COM object
// applies the answer.
#pragma once

#include "bho_names.h"

#include <cstdint>

namespace zbho {

// Event ids (DISPIDs) of the browser's event interface that the rule knows.
namespace dispid {
inline constexpr int32_t BeforeNavigate = 100;
inline constexpr int32_t NavigateComplete = 101;
inline constexpr int32_t DownloadComplete = 104;
inline constexpr int32_t DownloadBegin = 106;
inline constexpr int32_t ProgressChange = 108;
inline constexpr int32_t TitleChange = 113;
inline constexpr int32_t BeforeNavigate2 = 250;
inline constexpr int32_t NavigateComplete2 = 252;
inline constexpr int32_t OnQuit = 253;
inline constexpr int32_t DocumentComplete = 259;
} // namespace dispid

// The variant type of a 32-bit integer argument (VT_I4).
inline constexpr uint16_t kVariantI4 = 3;
// Ready states the browser reports (READYSTATE_INTERACTIVE, READYSTATE_COMPLETE).
inline constexpr int32_t kReadyInteractive = 3;
inline constexpr int32_t kReadyComplete = 4;

// One event as the browser calls it. args are the first two of the call's argument array
// (which holds the arguments last first); only the leading arg_count of them are real.
struct EventArg {
    uint16_t type = 0;
    int32_t value = 0; // when type is kVariantI4
};
struct Event {
    int32_t dispid = 0;
    bool has_params = true; // the call came with its argument block
    uint32_t arg_count = 0;
    EventArg args[2];
};

struct EventState {
    bool navigating = false;
    bool document_complete = false; // kept, read by nothing
};

struct EventAction {
    bool invalid = false;        // no argument block: the call fails, nothing happens
    bool disconnect = false;     // drop the event connection before the message
    bool has_message = false;
    Msg message = Msg::OnQuit;
    bool send = false;           // sent (handled before the call returns), else posted
    bool ask_ready_state = false; // then ReadyStateMessage decides a second message
};

// Decides the event and moves the state.
EventAction DecideEvent(const Event& event, EventState& state);

// The message for a ready state the browser reported; false: none.
bool ReadyStateMessage(int32_t ready_state, Msg& message);

} // namespace zbho
