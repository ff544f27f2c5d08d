// Control entry points of the ICMP echo stand-in: a test decides how echoes are answered
// and reads back what the last echo was sent with.
#pragma once

#include <cstdint>

struct IcmpStandinEcho {
    uint32_t echoes;      // IcmpSendEcho calls since the last configuration
    uint32_t destination; // network byte order
    uint32_t requestSize;
    int32_t payloadWellFormed; // size - 1 bytes of 'E' and a zero
    int32_t optionsGiven;
    uint32_t replySize;
    uint32_t timeoutMs;
    int32_t handleKnown; // the handle came from IcmpCreateFile
};

enum IcmpStandinMode : int32_t {
    ICMP_STANDIN_REPLY = 0,     // one reply with the given status and round trip
    ICMP_STANDIN_NO_ANSWER = 1, // no reply; last error := the given error
};

typedef void(__stdcall* IcmpStandinConfigureFn)(int32_t createFails, int32_t mode, uint32_t status,
                                                uint32_t roundTrip, uint32_t error);
typedef void(__stdcall* IcmpStandinLastEchoFn)(IcmpStandinEcho* out);
typedef int32_t(__stdcall* IcmpStandinOpenHandlesFn)();
