// A client for the test of where the socket library is loaded from; it does not import the
// socket library itself, so only the loads below can bring it in.
//
//   ws2_load_client bare OUTFILE     loads WS2_32.DLL by its bare name and writes
//                                    "bare LOADED WSASTARTUP" (1 or 0 each: whether a
//                                    library came and whether it has that entry point)
//   ws2_load_client session OUTFILE  opens a socket session through LX2API (from the
//                                    program's folder) and writes "session INDEX ERROR"
#include "lx2api_binding.h"
#include "sds_protocol.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    FILE* out = std::fopen(argv[2], "w");
    if (!out)
        return 2;
    if (std::strcmp(argv[1], "bare") == 0) {
        HMODULE ws2 = LoadLibraryA("WS2_32.DLL");
        const bool startup = ws2 && GetProcAddress(ws2, "WSAStartup");
        std::fprintf(out, "bare %d %d\n", ws2 ? 1 : 0, startup ? 1 : 0);
        if (ws2)
            FreeLibrary(ws2);
    } else if (std::strcmp(argv[1], "session") == 0) {
        const int s = lx2::SDSOpenSession(1, sds::SDS_SESSION_SOCKET);
        std::fprintf(out, "session %d %d\n", s, s ? 0 : lx2::SDSGetLastError());
        if (s)
            lx2::SDSCloseSession(s);
    } else {
        std::fclose(out);
        return 2;
    }
    std::fclose(out);
    return 0;
}
