// A second process that writes notifications into the block the way the hook library
// does. Usage: notify_writer_helper MAPPING EVENT MUTEX MODE [ARGS]
//   codes C1,C2,...   one notification per code, fields naming the code
//   stream ID COUNT   COUNT notifications cycling through the writers' codes
//   garbage C1,C2,... every text unterminated, entry index out of range
//   holdmutex         take the writers' mutex and end without releasing it
//   diebeforesignal C take the mutex, fill the block, store code C and end before the event
//   quick C1,C2,...   as codes, each within one second
//   nomutex ID COUNT  as stream, through the writer protocol without the mutex
//   transaction ENTRY TYPE MS C1,C2,...  one transaction's notifications from this thread
//                     (Trans "Orders - Main", Title "Main"), MS ms apart
//   as PID ENTRY TYPE C1,C2,...  the same notifications for process PID, as the hook
//                     inside that process writes them (back to back)
//   bench COUNT       stream with the sending time (performance counter) in Trans
//   ping COUNT HWND FILE  PostMessage round trips to HWND, times written to FILE
// Exit code: the number of notifications that could not be sent.
#include "notification_copy.h"
#include "notification_writer.h"
#include "notify_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace qor;

static std::vector<uint32_t> ParseCodes(const char* s) {
    std::vector<uint32_t> v;
    while (*s) {
        v.push_back(static_cast<uint32_t>(strtoul(s, const_cast<char**>(&s), 10)));
        if (*s == ',')
            ++s;
        else
            break;
    }
    return v;
}

int main(int argc, char** argv) {
    if (argc < 5)
        return 100;
    ChannelNames names;
    names.mapping = argv[1];
    names.event = argv[2];
    names.mutex = argv[3];
    std::string mode = argv[4];
    if (mode == "holdmutex") {
        HANDLE m = CreateMutexA(nullptr, FALSE, names.mutex);
        if (!m || WaitForSingleObject(m, 5000) != WAIT_OBJECT_0)
            return 101;
        ExitProcess(0); // ends while owning it: the mutex is abandoned
    }
    if (mode == "diebeforesignal" && argc > 5) {
        HANDLE map = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, names.mapping);
        HANDLE m = CreateMutexA(nullptr, FALSE, names.mutex);
        auto* v = map ? static_cast<SharedMemory*>(
                            MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, kSharedMemoryViewSize))
                      : nullptr;
        if (!v || !m || WaitForSingleObject(m, 5000) != WAIT_OBJECT_0)
            return 101;
        v->Notification.Pid = GetCurrentProcessId();
        v->Notification.ApplicationType = 77;
        snprintf(v->Notification.Title, sizeof v->Notification.Title, "dead writer");
        MemoryBarrier();
        v->NotificationCode = static_cast<uint32_t>(strtoul(argv[5], nullptr, 10));
        ExitProcess(0); // killed here: no event, the mutex abandoned
    }
    if (mode == "nomutex" && argc > 6) {
        HANDLE map = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, names.mapping);
        auto* v = map ? static_cast<SharedMemory*>(
                            MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, kSharedMemoryViewSize))
                      : nullptr;
        HANDLE e = OpenEventA(EVENT_MODIFY_STATE, FALSE, names.event);
        if (!v || !e)
            return 101;
        const NotifyChannel ch{v, nullptr, e};
        const int id = atoi(argv[5]);
        const int count = atoi(argv[6]);
        int dropped = 0;
        for (int i = 0; i < count; ++i) {
            uint32_t deadline = 0;
            if (NotifyBegin(ch, kHookWriterBoundMs, &deadline) != NotifyBeginResult::Owned) {
                ++dropped;
                continue;
            }
            NotificationBlock& b = v->Notification;
            b.Pid = GetCurrentProcessId();
            b.Tid = static_cast<uint32_t>(i);
            b.ApplicationType = id;
            b.EntryIndex = id;
            snprintf(b.Trans, sizeof b.Trans, "w%d-%d", id, i);
            snprintf(b.Title, sizeof b.Title, "title-%d-%d", id, i);
            if (!NotifyPost(ch, QOR_RESPONSE, deadline))
                ++dropped;
            NotifyEnd(ch);
        }
        return dropped;
    }
    if (mode == "ping" && argc > 7) {
        int count = atoi(argv[5]);
        HWND to = reinterpret_cast<HWND>(static_cast<uintptr_t>(strtoul(argv[6], nullptr, 10)));
        MSG m;
        PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue exists now
        PostMessageA(to, WM_APP + 2, GetCurrentThreadId(), 0);
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        FILE* out = fopen(argv[7], "w");
        if (!out)
            return 104;
        int lost = 0;
        for (int i = 0; i < count; ++i) {
            LARGE_INTEGER t0, t1;
            QueryPerformanceCounter(&t0);
            PostMessageA(to, WM_APP, static_cast<WPARAM>(t0.QuadPart & 0xFFFFFFFF),
                         static_cast<LPARAM>(t0.QuadPart >> 32));
            bool got = false;
            while (!got) {
                if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_POSTMESSAGE) ==
                    WAIT_TIMEOUT)
                    break;
                while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
                    got = got || m.message == WM_APP + 1;
            }
            if (!got) {
                ++lost;
                continue;
            }
            QueryPerformanceCounter(&t1);
            fprintf(out, "%.3f\n", (t1.QuadPart - t0.QuadPart) * 1e6 / f.QuadPart);
        }
        fclose(out);
        return lost;
    }
    NotificationWriter w;
    if (!w.Open(names))
        return 102;
    const DWORD pid = GetCurrentProcessId();
    int failed = 0;
    const unsigned bound = mode == "quick" ? 1000 : kHookWriterBoundMs * 10;
    auto send = [&](uint32_t code, const NotificationWriter::Fill& fill) {
        if (w.Send(code, bound, fill) != NotificationWriter::Result::Sent)
            ++failed;
    };
    if ((mode == "transaction" || mode == "as") && argc > 8) {
        const bool as = mode == "as";
        const DWORD who = as ? static_cast<DWORD>(strtoul(argv[5], nullptr, 10)) : pid;
        const int32_t entry = atoi(argv[as ? 6 : 5]);
        const int32_t type = atoi(argv[as ? 7 : 6]);
        const DWORD gap = as ? 0 : static_cast<DWORD>(atoi(argv[7]));
        std::vector<uint32_t> codes = ParseCodes(argv[8]);
        for (size_t k = 0; k < codes.size(); ++k) {
            if (k > 0 && gap)
                Sleep(gap);
            send(codes[k], [&](SharedMemory& m) {
                NotificationBlock& b = m.Notification;
                b.Pid = who;
                b.Tid = GetCurrentThreadId();
                b.EntryIndex = entry;
                b.ApplicationType = type;
                snprintf(b.Title, sizeof b.Title, "Main");
                snprintf(b.Trans, sizeof b.Trans, "Orders - Main");
                snprintf(b.Exe, 32, "writer.exe");
            });
        }
    } else if ((mode == "codes" || mode == "quick") && argc > 5) {
        std::vector<uint32_t> codes = ParseCodes(argv[5]);
        for (size_t k = 0; k < codes.size(); ++k) {
            uint32_t c = codes[k];
            send(c, [&](SharedMemory& m) {
                NotificationBlock& b = m.Notification;
                b.Pid = pid;
                b.Tid = GetCurrentThreadId();
                b.EntryIndex = static_cast<int32_t>(k % 3);
                b.ApplicationType = static_cast<int32_t>(c);
                snprintf(b.Title, sizeof b.Title, "title-%u", c);
                snprintf(b.Trans, sizeof b.Trans, "trans-%u-%u", c, static_cast<unsigned>(k));
                snprintf(b.Exe, 32, "writer.exe");
            });
        }
    } else if (mode == "stream" && argc > 6) {
        int id = atoi(argv[5]);
        int count = atoi(argv[6]);
        std::vector<uint32_t> codes;
        for (uint32_t c = 1; c < QOR_NOTIFICATION_COUNT; ++c)
            if (IsWriterCode(c))
                codes.push_back(c);
        for (int i = 0; i < count; ++i) {
            send(codes[i % codes.size()], [&](SharedMemory& m) {
                NotificationBlock& b = m.Notification;
                b.Pid = pid;
                b.Tid = static_cast<uint32_t>(i);
                b.ApplicationType = id;
                b.EntryIndex = id;
                snprintf(b.Trans, sizeof b.Trans, "w%d-%d", id, i);
                snprintf(b.Title, sizeof b.Title, "title-%d-%d", id, i);
                // The record's texts, as the hook library writes them with a notification.
                ApplicationEntry& a = m.Applications[id];
                snprintf(a.LastTitle, sizeof a.LastTitle, "last-%d-%d", id, i);
                snprintf(a.ModuleUrl, sizeof a.ModuleUrl, "http://w%d/%d", id, i);
                snprintf(a.MatchedStatusText, sizeof a.MatchedStatusText, "status-%d-%d", id, i);
                a.MatchedStatusKind = i % 3 + 1;
            });
        }
    } else if (mode == "garbage" && argc > 5) {
        for (uint32_t c : ParseCodes(argv[5])) {
            send(c, [&](SharedMemory& m) {
                std::memset(&m.Notification, 'Z', sizeof m.Notification);
                m.Notification.EntryIndex = 77;
                m.Notification.Pid = pid;
            });
        }
    } else if (mode == "bench" && argc > 5) {
        int count = atoi(argv[5]);
        for (int i = 0; i < count; ++i) {
            send(QOR_RESPONSE, [&](SharedMemory& m) {
                LARGE_INTEGER t;
                QueryPerformanceCounter(&t);
                snprintf(m.Notification.Trans, sizeof m.Notification.Trans, "%lld",
                         static_cast<long long>(t.QuadPart));
                m.Notification.Pid = pid;
                m.Notification.Tid = static_cast<uint32_t>(i);
            });
        }
    } else {
        return 103;
    }
    return failed;
}
