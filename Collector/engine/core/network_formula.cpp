// The "/nf" choice of the network-time formula, looked up once per run.
#include "agent_command_line.h"
#include "agent_log.h"

#include <string>

#if defined(_WIN32)
extern "C" __declspec(dllimport) char* __stdcall GetCommandLineA(void);
#endif

namespace qor {
namespace {
std::string g_commandLine;
int g_formula = -1;
} // namespace

void SetNetworkFormulaCommandLine(const char* commandLine) {
    g_commandLine = commandLine ? commandLine : "";
    g_formula = -1;
}

int IsNewNetworkFormula() {
    if (g_formula < 0) {
#if defined(_WIN32)
        const char* line = g_commandLine.empty() ? GetCommandLineA() : g_commandLine.c_str();
#else
        const char* line = g_commandLine.c_str();
#endif
        g_formula = HasNewNetworkFormulaSwitch(line) ? 1 : 0;
        if (g_formula)
            LogMsg(LOG_ERROR, AREA_ALWAYS, "New network formula will be used.");
    }
    return g_formula;
}

} // namespace qor
