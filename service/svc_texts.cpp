#include "svc_texts.h"

#include <cstdio>
#include <cstring>
#ifndef _WIN32
#include <strings.h>
#endif

namespace qsvc {

namespace {

int CompareNoCase(const char* a, const char* b) {
#ifdef _WIN32
    return _stricmp(a, b);
#else
    return strcasecmp(a, b);
#endif
}

} // namespace

Command ParseCommand(const char* first) {
    if (!first)
        return Command::RunService;
    static const struct {
        const char* word;
        Command command;
    } words[] = {
        {"-Start", Command::Start},   {"-Install", Command::Install},
        {"-stop", Command::Stop},     {"-Uninstall", Command::Uninstall},
        {"-Check", Command::Check},   {"-Demand", Command::Demand},
        {"-Auto", Command::Auto},     {"-Help", Command::Help},
        {"-?", Command::Help},
    };
    for (const auto& w : words)
        if (CompareNoCase(first, w.word) == 0)
            return w.command;
    return Command::RunService;
}

const char* SvcErrorText(uint32_t code) {
    switch (code) {
    case 5: return "Access denied.";
    case 6: return "Invalid handle.";
    case 122: return "Insufficient data area.";
    case 997: return "I/O pending.";
    case 998: return "Invalid access to memory.";
    case 1056: return "The service is already running.";
    case 1058: return "The service is disabled.";
    case 1060: return "The service is not installed.";
    default: break;
    }
    static char other[32];
    std::snprintf(other, sizeof other, "rc=%i", static_cast<int>(code));
    return other;
}

std::string UsageText() {
    char banner[96];
    std::snprintf(banner, sizeof banner,
                  "QorSvc (version %i) - Zelmor Tarnex Collector service, Norvak\n", kVersion);
    std::string t = banner;
    t += "This is a service module and should be started via the Service Manager.\n\n";
    static const char* const lines[] = {
        "Command line usage:",
        "QorSvc [command]",
        "commands:",
        "   -Install: Installs the service at current location.",
        " -Uninstall: Uninstalls the service.",
        "     -Check: Checks if the service is installed and displays status.",
        "    -Demand: Change the service to manual start.",
        "      -Auto: Change the service to boot start.",
        "     -Start: Start the service. Add optional Collector parameter",
        "      -Stop: Stop the service.",
    };
    for (const char* l : lines) {
        t += l;
        t += '\n';
    }
    return t;
}

const char* StartTypeLine(uint32_t start_type) {
    switch (start_type) {
    case 2: return "Start= SERVICE_AUTO_START";
    case 3: return "Start= SERVICE_DEMAND_START";
    case 4: return "Start= SERVICE_DISABLED";
    default: return nullptr;
    }
}

const char* StateLine(uint32_t state) {
    switch (state) {
    case 1: return "SERVICE_STOPPED";
    case 4: return "SERVICE_RUNNING";
    default: return nullptr;
    }
}

const char* StatusName(uint32_t state) {
    switch (state) {
    case 1: return "SERVICE_STOPPED";
    case 2: return "SERVICE_START_PENDING";
    case 3: return "SERVICE_STOP_PENDING";
    case 4: return "SERVICE_RUNNING";
    default: return "Unknown";
    }
}

} // namespace qsvc
