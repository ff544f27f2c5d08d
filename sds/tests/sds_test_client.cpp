// A client process for the service tests and the benchmark: one socket session with one
// registration, then it reads and reports what arrives.
//
//   sds_test_client NAME REQFLAGS MINDL OUTFILE READYEVENT COUNT MODE [SESSIONTYPE]
//   MODE read: write one line per record, stop after COUNT records or at the pipe's end
//   MODE slow: as read, but resting 700 ms (under the manager's stall time) after every
//   100 records, like a reader that falls behind now and then
//   MODE stall: never read; end when READYEVENT_go is set (at most 60 s)
//   MODE bench: read up to COUNT records or to the application's end, then write
//   "count N first_us F last_us L median_us M" over the timed records
#include "lx2api_binding.h"
#include "sds_protocol.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace sds;
using namespace lx2;

int main(int argc, char** argv) {
    if (argc < 8)
        return 2;
    const char* name = argv[1];
    const uint32_t flags = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 0));
    const int minDL = std::atoi(argv[3]);
    FILE* out = std::fopen(argv[4], "w");
    const std::string ready = argv[5];
    const int count = std::atoi(argv[6]);
    const std::string mode = argv[7];
    if (!out)
        return 2;
    const int type = argc > 8 ? std::atoi(argv[8]) : SDS_SESSION_SOCKET;
    const int s = SDSOpenSession(1, type);
    if (!s || !SDSRegisterApplication(s, name, flags, 0, nullptr, 0, minDL, nullptr)) {
        std::fprintf(out, "SETUP %d\n", SDSGetLastError());
        std::fclose(out);
        return 3;
    }
    HANDLE pipe = SDSConnect(s);
    if (!pipe) {
        std::fprintf(out, "CONNECT %d\n", SDSGetLastError());
        std::fclose(out);
        return 3;
    }
    HANDLE readyEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, ready.c_str());
    if (readyEvent)
        SetEvent(readyEvent);
    if (mode == "stall") {
        HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, (ready + "_go").c_str());
        if (go)
            WaitForSingleObject(go, 60000);
        std::fclose(out);
        return 0;
    }
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    std::vector<double> latencies;
    double first = 0, last = 0;
    int got = 0;
    while (got < count) {
        void* record = nullptr;
        int length = 0;
        if (!SDSGet(s, pipe, &record, &length)) {
            std::fprintf(out, "END %d len=%d\n", SDSGetLastError(), length);
            break;
        }
        const auto* h = static_cast<const SdsMessageHeader*>(record);
        const unsigned char* data = static_cast<const unsigned char*>(record) + kRecordHeaderSize;
        if (mode == "bench" && (h->flags & APP_END))
            break;
        ++got;
        if (mode == "bench") {
            LARGE_INTEGER now, sent;
            QueryPerformanceCounter(&now);
            std::memcpy(&sent.QuadPart, data, 8);
            const double us = 1e6 * double(now.QuadPart) / double(freq.QuadPart);
            latencies.push_back(1e6 * double(now.QuadPart - sent.QuadPart) / double(freq.QuadPart));
            if (got == 1)
                first = us;
            last = us;
            continue;
        }
        unsigned sum = 0;
        const int n = length - kRecordHeaderSize;
        for (int i = 0; i < n; ++i)
            sum = sum * 31 + data[i];
        // A pattern check of the provider stand-in's data bytes (i % 251).
        bool pattern = true;
        for (int i = 0; i < n && pattern; ++i)
            pattern = data[i] == static_cast<unsigned char>(i % 251);
        std::fprintf(out,
                     "REC flags=0x%x len=%d dl=%d present=%d pid=%u pattern=%d addr=0x%08x port=%u "
                     "path=%s\n",
                     h->flags, length, h->dataLength, h->dataPresent ? 1 : 0, h->pid,
                     pattern ? 1 : 0, h->remoteAddr, h->remotePort, h->path);
        std::fflush(out);
        if (mode == "slow" && got % 100 == 0)
            Sleep(700);
    }
    if (mode == "bench") {
        std::sort(latencies.begin(), latencies.end());
        const double median = latencies.empty() ? 0 : latencies[latencies.size() / 2];
        std::fprintf(out, "count %d first_us %.0f last_us %.0f median_us %.1f\n", got, first, last,
                     median);
    }
    std::fclose(out);
    SDSDisconnect(s);
    SDSCloseSession(s);
    return 0;
}
