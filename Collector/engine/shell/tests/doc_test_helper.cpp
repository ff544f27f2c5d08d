// Second process for the document tests. "lock FILE READY QUIT": holds the count file's
// byte-range lock until QUIT is set. Otherwise it writes its own command line to the file
// named by QOR_ECHO_OUT (the recycle's restarted program).
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "lock") == 0) {
        HANDLE f =
            CreateFileA(argv[2], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE || !LockFile(f, 0, 0, 4, 0))
            return 2;
        HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[3]);
        HANDLE quit = OpenEventA(SYNCHRONIZE, FALSE, argv[4]);
        if (!ready || !quit)
            return 3;
        SetEvent(ready);
        WaitForSingleObject(quit, 60000);
        UnlockFile(f, 0, 0, 4, 0);
        CloseHandle(f);
        return 0;
    }
    char out[MAX_PATH] = "";
    if (!GetEnvironmentVariableA("QOR_ECHO_OUT", out, sizeof out))
        return 4;
    FILE* f = std::fopen(out, "wb");
    if (!f)
        return 5;
    std::fputs(GetCommandLineA(), f);
    std::fclose(f);
    return 0;
}
