// What the terminal option does with one command from the Collector's pipe, and the log
// line it writes for it.
#pragma once

#include "tn3270_pipe.h"

#include <cstdint>
#include <string>

namespace qor::tn {

enum class PipeAction { None, Recompile, Restart, Shutdown, Idle, Activate };

struct PipeCommandPlan {
    PipeAction action = PipeAction::None;
    std::string logLine; // empty: nothing logged
};

// previous: the code of the command before this one (a run of heartbeats logs once).
PipeCommandPlan PlanPipeCommand(const Tn3270Message& m, int32_t previous);

} // namespace qor::tn
