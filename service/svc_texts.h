// The service's names, its command words and the texts it prints: window-free, so that the
// console's decisions are tested natively.
#pragma once

#include <cstdint>
#include <string>

namespace qsvc {

inline constexpr char kServiceName[] = "QorSvc";
inline constexpr char kDisplayName[] = "Zelmor Tarnex Collector Svc";
inline constexpr int kVersion = 106;
inline constexpr char kCollectorProgram[] = "qoragent.exe";
inline constexpr char kCollectorCaption[] = "Tarnex Collector";
// User control codes the Collector sends: it has started / it is stopping.
inline constexpr uint32_t kCollectorStarting = 129;
inline constexpr uint32_t kCollectorStopping = 130;
// wParam and lParam of the close request the service posts to the Collector.
inline constexpr uintptr_t kCloseMark = 51;
// Service start arguments after the command word (the start argument list's size).
inline constexpr int kMaxStartArguments = 5;

enum class Command { RunService, Start, Install, Stop, Uninstall, Check, Demand, Auto, Help };

// The command word of the first argument (any case); null or anything else runs the service.
Command ParseCommand(const char* first);

// The text of a system error code; codes without a text of their own become "rc=%i" in one
// static buffer, which the next call overwrites.
const char* SvcErrorText(uint32_t code);

// -Help and -?: the banner and the usage lines.
std::string UsageText();

// -Check's line for a configured start type, or null for types without one.
const char* StartTypeLine(uint32_t start_type);
// -Check's line for the current state (stopped, running), or null.
const char* StateLine(uint32_t state);
// The state's name in "Service SetStatus: %s".
const char* StatusName(uint32_t state);

} // namespace qsvc
