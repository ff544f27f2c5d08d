// A second process for the log tests. "abandon": takes AgentLogMutex and exits owning it.
// "hold <ready> <go>": takes it, signals the ready event, waits for the go event, releases
// it and exits. "write <folder> <count> <tag>": logs count lines into the folder.
#include "agent_log.h"
#include "agent_log_control.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "write") == 0) {
        if (!qor::SetAgentLogFolder(argv[2]))
            return 4;
        const int count = std::atoi(argv[3]);
        for (int i = 0; i < count; ++i)
            LogMsg(LOG_ERROR, AREA_ALWAYS, "%s line %d", argv[4], i);
        qor::CloseAppLog();
        return 0;
    }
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
