// Timing harness (run under Wine, not a test): records per second and bytes per second
// appended through the history writer, against a plain WriteFile + FlushFileBuffers of
// the same bytes, and against the least a record with the writer's guarantees costs: the
// same write and flush inside the day-file mutex and a byte-range lock, with the header
// word rewritten. All three run in turns in one run, and the ratios are printed.
//   history_append_bench [records]
#include "history_writer.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

void LogMsg(int, uint32_t, const char*, ...) {}

namespace {

struct FixedClock : qor::AgentClock {
    uint32_t Tick() override { return GetTickCount(); }
    uint64_t UtcMillis() override { return 1144191143000ull; }
};

double Seconds(const LARGE_INTEGER& a, const LARGE_INTEGER& b, const LARGE_INTEGER& f) {
    return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

// The calls a record's guarantees rest on, without the writer's own work: serialised with
// the other writers, the range locked while the body and the header word are written.
void LockedAppend(HANDLE file, HANDLE mutex, const std::string& line, uint64_t& end) {
    WaitForSingleObject(mutex, 1000);
    const DWORD n = DWORD(line.size());
    LockFile(file, 0, 0, DWORD(end + n), 0);
    LARGE_INTEGER to;
    to.QuadPart = LONGLONG(end);
    SetFilePointerEx(file, to, nullptr, FILE_BEGIN);
    DWORD put;
    WriteFile(file, line.data(), n, &put, nullptr);
    to.QuadPart = 8;
    SetFilePointerEx(file, to, nullptr, FILE_BEGIN);
    WriteFile(file, &end, 4, &put, nullptr);
    FlushFileBuffers(file);
    UnlockFile(file, 0, 0, DWORD(end + n), 0);
    ReleaseMutex(mutex);
    end += n;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int records = argc > 1 ? std::atoi(argv[1]) : 2000;
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    const std::string folder = std::string(tmp) + "qorhist_bench";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string dayFile = folder + "\\20060404.LOG";
    const std::string plainFile = folder + "\\plain.bin";
    const std::string lockedFile = folder + "\\locked.bin";
    DeleteFileA(dayFile.c_str());
    DeleteFileA(plainFile.c_str());
    DeleteFileA(lockedFile.c_str());

    std::vector<std::string> lines;
    size_t bytes = 0;
    for (int i = 0; i < records; ++i) {
        char line[512];
        std::snprintf(line, sizeof line,
                      "NPV203^1144191143^04^orders.exe^%3.3x-%3.3x^09^2.000^12.345^02^Save order "
                      "%d^Order entry^WS01^CORP^10.1.2.3^W. Europe Standard Time^-60^04/04/2006^"
                      "22:52:25.000^0.120^1.880^Orders^jdoe^50.00^02^0.300^0.200^1.500^07^N/A\r\n",
                      unsigned(i), unsigned(i * 7), i);
        lines.push_back(line);
        bytes += lines.back().size();
    }

    // The three run in turns of a block each, so that a machine whose load changes during
    // the run weighs on all alike.
    const int block = 50;
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    FixedClock clock;
    double writerSeconds = 0, plainSeconds = 0, lockedSeconds = 0;
    std::vector<double> toPlain, toLocked;
    {
        qor::HistoryFileWriter writer(folder, &clock, false);
        HANDLE h = CreateFileA(plainFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        HANDLE l = CreateFileA(lockedFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        HANDLE m = CreateMutexA(nullptr, FALSE, "QORHISTBENCH.BIN");
        uint64_t lockedEnd = 12;
        for (int from = 0; from < records; from += block) {
            const int to = from + block < records ? from + block : records;
            QueryPerformanceCounter(&a);
            for (int i = from; i < to; ++i)
                writer.WriteEncryptedFile(lines[i]);
            QueryPerformanceCounter(&b);
            const double w = Seconds(a, b, f);
            QueryPerformanceCounter(&a);
            for (int i = from; i < to; ++i) {
                DWORD put;
                WriteFile(h, lines[i].data(), DWORD(lines[i].size()), &put, nullptr);
                FlushFileBuffers(h);
            }
            QueryPerformanceCounter(&b);
            const double p = Seconds(a, b, f);
            QueryPerformanceCounter(&a);
            for (int i = from; i < to; ++i)
                LockedAppend(l, m, lines[i], lockedEnd);
            QueryPerformanceCounter(&b);
            const double k = Seconds(a, b, f);
            writerSeconds += w;
            plainSeconds += p;
            lockedSeconds += k;
            toPlain.push_back(w / p);
            toLocked.push_back(w / k);
        }
        CloseHandle(m);
        CloseHandle(l);
        CloseHandle(h);
        writer.Close();
    }
    std::printf("records %d, bytes %zu, in turns of %d\n", records, bytes, block);
    std::printf("history writer : %10.0f records/s %12.0f bytes/s\n", records / writerSeconds,
                bytes / writerSeconds);
    std::printf("plain write    : %10.0f records/s %12.0f bytes/s\n", records / plainSeconds,
                bytes / plainSeconds);
    std::printf("locked write   : %10.0f records/s %12.0f bytes/s\n", records / lockedSeconds,
                bytes / lockedSeconds);
    std::printf("writer time / plain time: %.2f (median of the turns %.2f)\n",
                writerSeconds / plainSeconds, Median(toPlain));
    std::printf("writer time / locked time: %.2f (median of the turns %.2f)\n",
                writerSeconds / lockedSeconds, Median(toLocked));
    std::printf("locked time / plain time: %.2f\n", lockedSeconds / plainSeconds);
    DeleteFileA(dayFile.c_str());
    DeleteFileA(plainFile.c_str());
    DeleteFileA(lockedFile.c_str());
    RemoveDirectoryA(folder.c_str());
    return 0;
}
