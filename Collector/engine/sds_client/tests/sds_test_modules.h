// What the socket-data client's tests, fuzz target and benchmarks share: a behaviour host
// without files, an echo that never answers, and modules of both methods.
#pragma once

#include "behavior_host.h"
#include "sds_client.h"

namespace sdsmodules {

// Modules given as text: the host is asked for no folder, file or registry value.
class NoHost : public qor::BehaviorHost {
public:
    std::string CurrentDirectory() override { return "/nonexistent"; }
    bool ListDirectory(const std::string&, std::vector<qor::DirectoryEntry>&) override {
        return false;
    }
    uint32_t RegisterMessage(const std::string&) override { return 0xC001; }
    bool QueryRegistryString(const std::string&, const std::string&, std::string&) override {
        return false;
    }
};

class NoEcho : public qor::RoundTripSource {
public:
    uint32_t RoundTrip(uint32_t, uint32_t, uint32_t) override { return 0; }
};

// A monitor and a send-only module of the plain method, custom-method programs (one that
// takes its URL from a window), and a module keyed by process only.
inline constexpr char kModules[] = "MODULE=MONITOR\r\n"
                                   "SDS_UPDATE=0x8005, 1, 100, BOTH\r\n"
                                   "MODULE=SENDONLY.EXE\r\n"
                                   "SDS_UPDATE=0x8005, 1, 0, SEND\r\n"
                                   "MODULE=WEBAPP.EXE\r\n"
                                   "USE_CUSTOM_METHOD=1, 5000\r\n"
                                   "SDS_UPDATE=0x8006, 1, 20, RECV\r\n"
                                   "MODULE=WEBURL.EXE\r\n"
                                   "USE_CUSTOM_METHOD=1, 7000\r\n"
                                   "GET_URL_FROM_WIN_ID=1001\r\n"
                                   "MODULE=PAIRED.EXE\r\n"
                                   "APP_ID=7\r\n"
                                   "USE_PID_ONLY=TRUE\r\n"
                                   "SDS_UPDATE=0x8007, 1, 0, BOTH\r\n"
                                   "MODULE=WEBSEND.EXE\r\n"
                                   "USE_CUSTOM_METHOD=1, 3000\r\n"
                                   "SDS_UPDATE=0x8008, 1, 0, SEND\r\n";

} // namespace sdsmodules
