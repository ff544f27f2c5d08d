// One followed emulator connection: its session control block and, per direction, a Telnet
// reader with its own record assembly. Client bytes (what the emulator sent) start host
// transactions; host bytes update them. What the option program does with a start, an
// update or a stop, and where trace and log lines go, is the sink's business.
#pragma once

#include "codepages.h"
#include "datastream.h"
#include "rules.h"
#include "scb.h"
#include "telnet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor::tn {

class SessionSink : public TraceOut {
public:
    virtual void Start(const Scb& scb) = 0;  // a transaction began (user input)
    virtual void Update(const Scb& scb) = 0; // the host answered
    virtual void Stop(const Scb& scb) = 0;   // the connection closed
    virtual void Log(const char* text) = 0;
};

// What every session shares: the active rules (null: none), the host code page, the idle
// switch (no timing calls while set) and the sink.
struct SessionContext {
    const RuleSet* rules = nullptr;
    const CodePage* page = nullptr;
    bool idle = false;
    SessionSink* sink = nullptr;
};

// True for the TN3270 terminal types of the 3278 and 3279 models 2 to 5 (first 10
// characters compared, so the extended -E names count too).
bool MonitoredTerminalType(const char* type);

// Writes the hex dump of n bytes to the IO trace; bytes whose hide flag is set show as
// asterisks in all three columns.
void HexDump(TraceOut& trace, const CodePage& page, const uint8_t* data, size_t n,
             const uint8_t* hide = nullptr);

class Session {
public:
    // A connection as its opening record gives it; port 0 is not monitored.
    Session(uint32_t pid, uint32_t tid, uint16_t port, const char* program);

    void Client(const uint8_t* data, size_t n, uint32_t tick, const SessionContext& cx);
    void Host(const uint8_t* data, size_t n, uint32_t tick, const SessionContext& cx);
    void Close(const SessionContext& cx);

    Scb& scb() { return scb_; }
    const Scb& scb() const { return scb_; }

private:
    struct Direction {
        TelnetReader telnet;
        RecordAssembly record;
    };
    // Client bytes waiting for their dump until the record they belong to is complete,
    // with the assembly index each data byte went to (-1: none) and whether it is hidden.
    struct PendingDump {
        std::vector<uint8_t> bytes;
        std::vector<int32_t> index;
        std::vector<uint8_t> hide;
        size_t recordStart = 0; // first entry of the record being assembled
        size_t dropped = 0;     // bytes past the limit, not shown
    };

    enum class Walk { Go, Stop };

    Walk ClientCommand(uint8_t command, const SessionContext& cx);
    void ClientOption(uint8_t verb, uint8_t option);
    Walk ClientSubnegotiation(const uint8_t* sub, size_t n, const SessionContext& cx);
    void ClientRecord(const SessionContext& cx);
    void ClientInput(const uint8_t* r, size_t n, uint8_t* secret, const SessionContext& cx);
    Walk ClientLine(uint8_t byte, const SessionContext& cx);

    Walk HostCommand(uint8_t command, const SessionContext& cx);
    void HostOption(uint8_t verb, uint8_t option, const SessionContext& cx);
    Walk HostSubnegotiation(const uint8_t* sub, size_t n, const SessionContext& cx);
    void HostRecord(const SessionContext& cx);
    void HostLine(uint8_t byte, const SessionContext& cx);

    void CheckTerminalType(const SessionContext& cx);
    void DropOversized(const SessionContext& cx);
    void Start(const SessionContext& cx);
    void Update(const SessionContext& cx);
    void Name();
    void ScreenDump(const SessionContext& cx, const char* title);
    void EndLine();
    void NextLine();
    void AdvanceLine();
    void FlushClientDump(const SessionContext& cx);
    uint32_t Id() const;

    Scb scb_;
    Direction client_;
    Direction host_;
    PendingDump dump_;
    bool hostEcho_ = false;     // the host echoes: line-mode input is not shown
    bool hostCr_ = false;       // a host CR waits for its LF
    bool hostTickTaken_ = false;
    bool oversizeLogged_ = false;
    uint32_t tick_ = 0; // tick of the socket record being walked
};

} // namespace qor::tn
