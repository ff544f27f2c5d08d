// Takes AgentLogMutex for the log tests. "abandon": exits owning it. "hold <ready> <go>":
// signals the ready event, waits for the go event, releases and exits.
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "AgentLogMutex");
    if (!mutex || WaitForSingleObject(mutex, 10000) != WAIT_OBJECT_0)
        return 2;
    if (argc >= 2 && std::strcmp(argv[1], "abandon") == 0)
        ExitProcess(0); // the mutex is never released
    if (argc >= 4 && std::strcmp(argv[1], "hold") == 0) {
        HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
        HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
        if (!ready || !go)
            return 3;
        SetEvent(ready);
        WaitForSingleObject(go, INFINITE);
        ReleaseMutex(mutex);
        return 0;
    }
    return 1;
}
