// Any switch text parses without harm and leaves a known running mode.
#include "agent_command_line.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qor::MemoryProfile profile;
    if (size > 0)
        qor::StoreMode(profile, data[0] % 4);
    qor::RunState state;
    qor::CAgentCommandLineInfo info(state, profile);
    // NUL bytes split the input into several arguments.
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string arg = all.substr(start, end - start);
        info.ParseParam(arg.c_str(), !arg.empty() && arg[0] != 'x', end == all.size());
        start = end + 1;
    }
    qor::CompleteRunningMode(state, profile);
    if (state.mode < 0 || state.mode > 3 || state.startMode < 0 || state.startMode > 3)
        std::abort();
    qor::HasNewNetworkFormulaSwitch(all.c_str());
    return 0;
}
