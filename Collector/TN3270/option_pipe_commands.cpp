#include "option_pipe_commands.h"

namespace qor::tn {

PipeCommandPlan PlanPipeCommand(const Tn3270Message& m, int32_t previous) {
    PipeCommandPlan p;
    switch (m.code) {
    case TN3270_NEW_RULES:
        p.action = PipeAction::Recompile;
        p.logLine = "Read ZYT-PIPE cmd: TN3270_NEW_RULES\n";
        break;
    case TN3270_REPLACE_BM:
        p.action = PipeAction::Restart;
        p.logLine = std::string("Read ZYT-PIPE cmd: TN3270_REPLACE_BM ") + m.text + "\n";
        break;
    case TN3270_DEL_MB:
        p.logLine = std::string("Read ZYT-PIPE cmd: TN3270_DEL_MB ") + m.text + "\n";
        break;
    case TN3270_SHUTDOWN:
        p.action = PipeAction::Shutdown;
        p.logLine = "Read ZYT-PIPE cmd: TN3270_SHUTDOWN\n";
        break;
    case TN3270_IDLE:
        p.action = PipeAction::Idle;
        p.logLine = "Read ZYT-PIPE cmd: TN3270_IDLE\n";
        break;
    case TN3270_ACTIVATE:
    case TN3270_ACTIVATE_ALSO:
        p.action = PipeAction::Activate;
        p.logLine = "Read ZYT-PIPE cmd TN3270_ACTIVATE\n";
        break;
    case TN3270_SETTINGS:
        p.logLine = "Read ZYT-PIPE cmd TN3270_SETTINGS\n";
        break;
    case TN3270_HEARTBEAT:
        if (previous != TN3270_HEARTBEAT)
            p.logLine = "Read ZYT-PIPE cmd TN3270_HEARTBEAT\n";
        break;
    default:
        p.logLine = "Invalid ZYT-PIPE cmd: " + std::to_string(m.code) + "\n";
        break;
    }
    return p;
}

} // namespace qor::tn
