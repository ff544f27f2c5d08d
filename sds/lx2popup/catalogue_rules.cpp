#include "catalogue_rules.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace sds {

namespace {

constexpr char kLayeredPrefix[] = "zelmor layered ";
constexpr char kProviderEntryName[] = "ZELMOR_LAYERED_PROVIDER";
constexpr char kProviderLibraryName[] = "lx2lsp.dll";
constexpr char kSystemRootPrefix[] = "%SystemRoot%\\";

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool EqualsNoCase(const std::string& text, const char* other) {
    return text.size() == std::strlen(other) && StartsWithNoCase(text, other);
}

} // namespace

void LineSink::Format(const char* format, ...) {
    char text[kLogLineSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Line(text);
}

bool PopupModeOn(const char* value, size_t size) {
    if (!value)
        return true;
    return !EqualsNoCase(std::string(value, strnlen(value, size)), "no");
}

bool CatalogueEntryKey(uint32_t i, char* out, size_t size) {
    const int n = std::snprintf(out, size, "%s\\Catalog_Entries\\%012lu", kCatalogueKey,
                                static_cast<unsigned long>(i));
    return n > 0 && static_cast<size_t>(n) < size;
}

std::string PathOfPackedItem(const unsigned char* bytes, size_t size) {
    const char* text = reinterpret_cast<const char*>(bytes);
    return std::string(text, strnlen(text, size));
}

PathVerdict CheckEntryPath(const std::string& path, bool providerInstalled) {
    if (EqualsNoCase(path, kProviderLibraryName))
        return providerInstalled ? PathVerdict::kFine : PathVerdict::kProviderWithoutKey;
    return StartsWithNoCase(path, kSystemRootPrefix) ? PathVerdict::kFine : PathVerdict::kForeign;
}

size_t RecordsToWalk(uint32_t registryCount, size_t enumerated) {
    return registryCount < enumerated ? registryCount : enumerated;
}

bool RecordPasses(const ProtocolRecord& record, size_t index, size_t walked) {
    if (StartsWithNoCase(record.name, kLayeredPrefix))
        return record.chainLength == 2;
    if (record.name == kProviderEntryName)
        return index + 1 == walked;
    return record.chainLength == 1;
}

CheckVerdict CheckCatalogue(CatalogueSource& source, LineSink& log) {
    const bool installed = source.ProviderInstalled();
    uint32_t n = 0;
    switch (source.EntryCount(n)) {
    case SourceStatus::kNoKey:
        log.Line("Fatal Error: Cannot open Protocol_Catalog9 key!\n");
        return CheckVerdict::kStopped;
    case SourceStatus::kNoValue:
        log.Line("Fatal Error: Cannot get value Num_Catalog_Entries from Protocol_Catalog9 key\n");
        return CheckVerdict::kStopped;
    case SourceStatus::kOk:
        break;
    }
    bool repair = false;
    for (uint32_t i = 1; i <= n && i != 0; ++i) {
        std::string path;
        switch (source.EntryPath(i, path)) {
        case SourceStatus::kNoKey:
            log.Line("Fatal Error: Cannot open key Protocol_Catalog9\\Catalog_Entries!\n");
            return CheckVerdict::kStopped;
        case SourceStatus::kNoValue:
            log.Format("Fatal Error: Protocol_Catalog9\\Catalog_Entries\\PackedCatalogItem string "
                       "incorrect entry %lu of %lu unavailable\n",
                       static_cast<unsigned long>(i), static_cast<unsigned long>(n));
            return CheckVerdict::kStopped;
        case SourceStatus::kOk:
            break;
        }
        switch (CheckEntryPath(path, installed)) {
        case PathVerdict::kProviderWithoutKey:
            log.Line("Zelmor Layered Provider registry key not found, but lx2lsp.dll found in "
                     "protocol stack!\n");
            repair = true;
            break;
        case PathVerdict::kForeign:
            log.Format("Looking for %%SystemRoot%%\\ found %s\n", path.c_str());
            repair = true;
            break;
        case PathVerdict::kFine:
            break;
        }
    }
    if (repair)
        return CheckVerdict::kRepair;

    std::vector<ProtocolRecord> records;
    int error = 0;
    switch (source.Enumerate(records, error)) {
    case EnumStatus::kNoLibrary:
        log.Line("WS2_32.DLL not found, cannot continue!\n");
        return CheckVerdict::kStopped;
    case EnumStatus::kNoEntryPoint:
        log.Line("WS2_32.DLL - WSCEnumProtocols entrypoint missing, cannot continue!\n");
        return CheckVerdict::kStopped;
    case EnumStatus::kFailed:
        log.Format("WS2_32.DLL - Cannot enumerate protocols, error %d\n", error);
        return CheckVerdict::kStopped;
    case EnumStatus::kOk:
        break;
    }
    const size_t walked = RecordsToWalk(n, records.size());
    for (size_t i = 0; i < walked; ++i)
        if (!RecordPasses(records[i], i, walked))
            return CheckVerdict::kRepair;
    log.Line(installed ? "SDS is ok\n" : "SDS was not installed, protocol stack appears ok\n");
    return CheckVerdict::kSound;
}

bool Reinstall(CommandRunner& runner, LineSink& log, RepairMode mode) {
    if (mode == RepairMode::kQuiet)
        log.Line("SDS MUST be reinstalled\n");
    for (const char* argument : {kUninstallArgument, kInstallArgument}) {
        const RunResult r = runner.Run(argument);
        if (r.ok())
            continue;
        if (mode == RepairMode::kQuiet)
            log.Format("Command %s %s failed, rc=%ld\n", runner.Program(), argument, r.code);
        else
            log.Format("Command %s %s failed!\n", runner.Program(), argument);
        return false;
    }
    if (mode == RepairMode::kQuiet)
        log.Line("SDS has been reinstalled\n");
    return true;
}

} // namespace sds
