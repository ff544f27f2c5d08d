// Second process for the day-file tests: appends records, or holds or abandons a day
// file's mutex while the test writes.
//   history_file_helper append <folder> <utc-ms> <count> <tag>
//   history_file_helper hold <mutex> <ready-event> <release-event>
//   history_file_helper abandon <mutex> <ready-event>
#include "history_writer.h"
#include "store_doubles.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc >= 6 && std::strcmp(argv[1], "append") == 0) {
        qor_test::FakeClock clock;
        clock.utcMs = std::strtoull(argv[3], nullptr, 10);
        qor::HistoryFileWriter writer(argv[2], &clock, false);
        const int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i) {
            char line[128];
            std::snprintf(line, sizeof line, "%s^%04d^%s\r\n", argv[5], i,
                          std::string(40 + i % 17, 'x').c_str());
            writer.WriteEncryptedFile(line);
        }
        writer.Close();
        return writer.HeldBack() == 0 ? 0 : 3;
    }
    if (argc >= 5 && std::strcmp(argv[1], "hold") == 0) {
        HANDLE m = CreateMutexA(nullptr, FALSE, argv[2]);
        HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[3]);
        HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, argv[4]);
        if (!m || !ready || !release || WaitForSingleObject(m, 10000) != WAIT_OBJECT_0)
            return 2;
        SetEvent(ready);
        WaitForSingleObject(release, 60000);
        ReleaseMutex(m);
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "abandon") == 0) {
        HANDLE m = CreateMutexA(nullptr, FALSE, argv[2]);
        HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[3]);
        if (!m || !ready || WaitForSingleObject(m, 10000) != WAIT_OBJECT_0)
            return 2;
        SetEvent(ready);
        ExitProcess(0); // ends while owning the mutex
    }
    return 1;
}
