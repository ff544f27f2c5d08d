// Appending scrambled records to a day file. The record step works on any file through
// HistoryFileIo (window-free, so it can be tested with failing writes); the day file with
// its named mutex, held-back records and retention is the Win32 HistoryFileWriter.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "agent_data.h"
#include "history_dates.h"

namespace qor {

class HistoryFileIo {
public:
    virtual ~HistoryFileIo() = default;
    virtual int64_t Size() = 0;                                                   // -1: failure
    virtual int64_t ReadAt(uint64_t offset, void* buffer, uint32_t n) = 0;        // -1: failure
    virtual int64_t WriteAt(uint64_t offset, const void* buffer, uint32_t n) = 0; // -1: failure
    virtual bool Truncate(uint64_t size) = 0;
    virtual bool LockRange(uint64_t offset, uint64_t n) = 0; // false: not locked
    virtual void UnlockRange(uint64_t offset, uint64_t n) = 0;
    virtual void Flush() = 0;
};

// What a writer knows of its day file between two of its records.
struct HistoryAppendState {
    int64_t size = -1;  // the length after this writer's last record; -1: not known
    uint32_t seed = 0;  // the file's seed
    uint32_t state = 0; // keystream state at that length
};

// Appends one record. The keystream state follows from the seed and the file's length, so
// a writer that died mid-record (a torn record, or a whole one without its header update)
// spoils nothing: a torn last record is cut back to the previous record end first. The
// body goes first and the header's running state after it; a failed or short write is cut
// back off and leaves the file as it was. False: nothing was added.
bool WriteTransactionRecord(const std::string& line, HistoryFileIo& io, HistoryAppendState& st);

#ifdef _WIN32

// Deletes old day files at most once per UTC date (the application's daily retention).
class LogRetention {
public:
    // folder: the log folder with a trailing backslash.
    explicit LogRetention(std::string folder) : folder_(std::move(folder)) {}
    // days 0: nothing. todayUtc decides whether it already ran; ages count local dates.
    void Run(int days, const CivilDate& todayUtc, const CivilDate& todayLocal);

private:
    std::string folder_;
    bool ran_ = false;
    CivilDate last_{};
};

class HistoryFileWriter : public HistoryOutput {
public:
    static constexpr uint32_t kMutexWaitMs = 1000;
    static constexpr uint32_t kFinalWaitMs = 5000;
    static constexpr size_t kMaxHeldBack = 1000;

    // folder: where the day files go (created when missing), "..\\Log" for the Collector.
    HistoryFileWriter(std::string folder, AgentClock* clock, bool citrix,
                      LogRetention* retention = nullptr, int retentionDays = 0);
    ~HistoryFileWriter() override;

    void WriteEncryptedFile(const std::string& line) override;
    void Close() override;

    void SetRetentionDays(int days) { retentionDays_ = days; }
    size_t HeldBack() const { return held_.size(); }
    const std::string& HistoryFileName() const { return fileName_; }
    uint32_t HistoryState() const { return append_.state; }

    // Mutex name of a day file: its name upper-cased, "Global\\" in front on Citrix.
    static std::string MutexName(const std::string& path, bool citrix);

private:
    void* OpenHistoryFile(const std::string& path);
    bool CreateHistoryMutex(const std::string& name);
    void CloseHistoryMutex();
    void CloseFile();
    bool WriteOne(const std::string& line);
    void WriteHeldBack();

    std::string folder_;
    AgentClock* clock_;
    bool citrix_;
    LogRetention* retention_;
    int retentionDays_;
    std::string fileName_ = "00000000.LOG";
    void* file_ = nullptr;  // HANDLE
    void* mutex_ = nullptr; // HANDLE
    HistoryAppendState append_;
    std::deque<std::string> held_;
    bool toldNoMutex_ = false;
};

#endif

} // namespace qor
