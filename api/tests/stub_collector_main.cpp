// A stand-in for the Collector's side of the channel: it creates QORAGENT.DAT, QOREVENT
// (unless told "--no-event") and QORMUTEX, and reports every notification it takes out
// of the mailbox as one line "N code pid tid exe transaction title trans".
// Commands on stdin: "hold" (own QORMUTEX until "release"), "release", "event" (create
// the event now), "seed" (fill Title and Trans with long texts), "peek" (report the block
// and the mailbox as they stand, as "P ..."), "quit".
#include "line_io.h"
#include "shared_memory.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace qor;
using namespace qor::apitest;

namespace {

SharedMemory* gView;
HANDLE gEvent;
HANDLE gMutex;
CRITICAL_SECTION gOut;
volatile LONG gStop;

void Say(const std::string& line) {
    EnterCriticalSection(&gOut);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    LeaveCriticalSection(&gOut);
}

std::string Describe(char tag, uint32_t code, const NotificationBlock& b) {
    char head[64];
    std::snprintf(head, sizeof head, "%c %u %u %u ", tag, unsigned(code), unsigned(b.Pid),
                  unsigned(b.Tid));
    return std::string(head) + Hex(std::string(b.Exe, strnlen(b.Exe, sizeof b.Exe))) + " " +
           Hex(std::string(b.ApiTransaction, strnlen(b.ApiTransaction, sizeof b.ApiTransaction))) +
           " " + Hex(std::string(b.Title, strnlen(b.Title, sizeof b.Title))) + " " +
           Hex(std::string(b.Trans, strnlen(b.Trans, sizeof b.Trans)));
}

// The mailbox reader: copy the block, then free the mailbox for the next writer.
DWORD WINAPI Reader(void*) {
    while (!gStop) {
        HANDLE ev = gEvent;
        if (ev)
            WaitForSingleObject(ev, 20);
        else
            Sleep(20);
        volatile uint32_t* mailbox = &gView->NotificationCode;
        const uint32_t code = *mailbox;
        if (!code)
            continue;
        NotificationBlock b;
        std::memcpy(&b, &gView->Notification, sizeof b);
        *mailbox = 0;
        Say(Describe('N', code, b));
    }
    return 0;
}

SECURITY_ATTRIBUTES* OpenAccess() {
    static SECURITY_DESCRIPTOR sd;
    static SECURITY_ATTRIBUTES sa;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE);
    sa.nLength = sizeof sa;
    sa.lpSecurityDescriptor = &sd;
    sa.bInheritHandle = FALSE;
    return &sa;
}

} // namespace

int main(int argc, char** argv) {
    InitializeCriticalSection(&gOut);
    const bool withEvent = !(argc > 1 && std::strcmp(argv[1], "--no-event") == 0);
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, OpenAccess(), PAGE_READWRITE, 0,
                                        kSharedMemoryMappingSize, kSharedMemoryName);
    // A block left open by another process is taken over (and cleared below).
    if (!mapping) {
        Say("E mapping");
        return 2;
    }
    gView = static_cast<SharedMemory*>(
        MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kSharedMemoryViewSize));
    if (!gView) {
        Say("E view");
        return 2;
    }
    std::memset(gView, 0, kSharedMemoryViewSize);
    if (withEvent)
        gEvent = CreateEventA(OpenAccess(), FALSE, FALSE, kCollectorEventName);
    gMutex = CreateMutexA(OpenAccess(), FALSE, kNotifyMutexName);
    HANDLE reader = CreateThread(nullptr, 0, Reader, nullptr, 0, nullptr);
    Say("READY");

    std::string line;
    while (ReadLine(&line)) {
        if (line == "hold") {
            WaitForSingleObject(gMutex, INFINITE);
            Say("HELD");
        } else if (line == "release") {
            ReleaseMutex(gMutex);
            Say("RELEASED");
        } else if (line == "event") {
            if (!gEvent)
                gEvent = CreateEventA(OpenAccess(), FALSE, FALSE, kCollectorEventName);
            Say(gEvent ? "EVENT" : "E event");
        } else if (line == "seed") {
            std::memset(gView->Notification.Title, 'T', sizeof gView->Notification.Title - 1);
            std::memset(gView->Notification.Trans, 'R', sizeof gView->Notification.Trans - 1);
            Say("SEEDED");
        } else if (line == "peek") {
            NotificationBlock b;
            std::memcpy(&b, &gView->Notification, sizeof b);
            Say(Describe('P', gView->NotificationCode, b));
        } else if (line == "quit") {
            break;
        }
    }
    InterlockedExchange(&gStop, 1);
    WaitForSingleObject(reader, INFINITE);
    Say("BYE");
    return 0;
}
