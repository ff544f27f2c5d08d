// Rules of the provider catalogue check and of the repair that follows it, apart from the
// registry, Winsock and processes they read and start: those come in through
// CatalogueSource and CommandRunner, lines go out through LineSink. Window-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sds {

inline constexpr char kProviderKey[] = "SOFTWARE\\WinSock2\\Zelmor Layered Provider";
inline constexpr char kCatalogueKey[] =
    "SYSTEM\\CurrentControlSet\\Services\\WinSock2\\Parameters\\Protocol_Catalog9";
inline constexpr char kCatalogueCountValue[] = "Num_Catalog_Entries";
inline constexpr char kCatalogueItemValue[] = "PackedCatalogItem";
inline constexpr char kPopupValue[] = "SDSPopup"; // under kMgrRegistryKey
inline constexpr size_t kPopupValueSize = 10;
inline constexpr size_t kPackedItemReadSize = 1024;
inline constexpr size_t kLogLineSize = 1024; // longer lines are cut
inline constexpr char kInstallerProgram[] = "lx2lspin.exe";
inline constexpr char kUninstallArgument[] = "/uninstall";
inline constexpr char kInstallArgument[] = "/install";

// Popup mode is on unless the value reads "no" in any case. `value` is what the registry
// gave (`size` bytes, not necessarily terminated), null when absent or too long.
bool PopupModeOn(const char* value, size_t size);

// "<kCatalogueKey>\Catalog_Entries\<i as 12 digits>"; false when `out` is too small.
bool CatalogueEntryKey(uint32_t i, char* out, size_t size);

// The library path at the start of a packed catalogue item, up to its terminator or the
// end of the bytes read.
std::string PathOfPackedItem(const unsigned char* bytes, size_t size);

enum class PathVerdict { kFine, kProviderWithoutKey, kForeign };
PathVerdict CheckEntryPath(const std::string& path, bool providerInstalled);

struct ProtocolRecord {
    std::string name;
    int chainLength;
};

// The enumeration is walked up to the registry's entry count or its own record count,
// whichever is smaller; the provider's own entry must be the last record walked.
size_t RecordsToWalk(uint32_t registryCount, size_t enumerated);
bool RecordPasses(const ProtocolRecord& record, size_t index, size_t walked);

enum class SourceStatus { kOk, kNoKey, kNoValue };
enum class EnumStatus { kOk, kNoLibrary, kNoEntryPoint, kFailed };

class CatalogueSource {
public:
    virtual ~CatalogueSource() = default;
    virtual bool ProviderInstalled() = 0;
    // kNoKey: the catalogue key cannot be opened; kNoValue: no usable entry count.
    virtual SourceStatus EntryCount(uint32_t& n) = 0;
    // kNoKey: entry i's key cannot be opened; kNoValue: its item cannot be read whole.
    virtual SourceStatus EntryPath(uint32_t i, std::string& path) = 0;
    // Every protocol record; `error` is the enumeration's error when it failed.
    virtual EnumStatus Enumerate(std::vector<ProtocolRecord>& records, int& error) = 0;
};

class LineSink {
public:
    virtual ~LineSink() = default;
    virtual void Line(const char* text) = 0;
    // Formats into a bounded line; outside texts travel only as arguments.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

enum class CheckVerdict { kSound, kRepair, kStopped };
CheckVerdict CheckCatalogue(CatalogueSource& source, LineSink& log);

// One run of the installer front end with one argument. It succeeded only when the
// program ran to its end and exited with 0; `code` is its exit code when it ended, else
// the error that stopped the run.
struct RunResult {
    bool ended;
    long code;
    bool ok() const { return ended && code == 0; }
};

class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    virtual const char* Program() const = 0; // as it appears in the log lines
    virtual RunResult Run(const char* argument) = 0;
};

enum class RepairMode { kQuiet, kPopup };
// Uninstalls, then installs when that succeeded; true when both succeeded.
bool Reinstall(CommandRunner& runner, LineSink& log, RepairMode mode);

// Protocol enumeration in the manner of WSCEnumProtocols: `enumerate(buffer, &bytes,
// &error)` returns the number of records or -1, with `noBuffers` as the error when the
// buffer is too small and `bytes` set to the size needed. The buffer is sized from that
// answer (the catalogue may grow between calls), and no more records are taken than both
// the answer's count and the buffer hold.
template <typename Record, typename Enumerate>
bool EnumerateRecords(Enumerate enumerate, int noBuffers, std::vector<Record>& out, int& error) {
    std::vector<Record> buffer;
    for (int attempt = 0; attempt < 4; ++attempt) {
        unsigned long bytes = static_cast<unsigned long>(buffer.size() * sizeof(Record));
        error = 0;
        const long n = enumerate(buffer.empty() ? nullptr : buffer.data(), &bytes, &error);
        if (n >= 0) {
            const size_t taken =
                static_cast<size_t>(n) < buffer.size() ? static_cast<size_t>(n) : buffer.size();
            out.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(taken));
            return true;
        }
        if (error != noBuffers || bytes <= buffer.size() * sizeof(Record))
            return false;
        buffer.assign((bytes + sizeof(Record) - 1) / sizeof(Record), Record{});
    }
    return false;
}

} // namespace sds
