#include "session.h"

#include "rule_eval.h"
#include "tn3270_codes.h"

#include <cstdio>
#include <cstring>

namespace qor::tn {

using namespace code;

namespace {

constexpr int kLineColumns = 80; // line mode fills 24 lines of 80 characters
constexpr int kLineRows = 24;
constexpr size_t kDumpLimit = 2 * kRecordBytes; // client bytes kept for one delayed dump

const char kRuler[] =
    "....v....1....v....2....v....3....v....4....v....5....v....6....v....7....v....8\n";

const char* const kMonitoredTypes[] = {"IBM-3278-2", "IBM-3278-3", "IBM-3278-4", "IBM-3278-5",
                                       "IBM-3279-2", "IBM-3279-3", "IBM-3279-4", "IBM-3279-5"};

const char* OptionName(uint8_t option) {
    switch (option) {
    case 0: return "Binary Transmission";
    case 1: return "Echo";
    case 2: return "Reconnection";
    case 3: return "Supress Go Ahead";
    case 5: return "Status";
    case 6: return "Timing Mark";
    case 7: return "Remote Controlled Trans and Echo";
    case 8: return "Output Line Width";
    case 9: return "Output Page Size";
    case 10: return "Output Carriage-Return Disposition";
    case 24: return "Terminal Type";
    case 25: return "End Of Record";
    case 29: return "TELNET 3270 Regime";
    case 37: return "TELNET Authentication";
    case 40: return "TN3270E";
    default: return "Unrecognized Telnet Option";
    }
}

// Commands that carry nothing for the screen: skipped wherever they appear.
bool Skippable(uint8_t command) {
    switch (command) {
    case NOP:
    case GA:
    case DM:
    case AYT:
    case AO:
    case EC:
    case EL:
        return true;
    default:
        return false;
    }
}

// Copies a type text of at most 15 characters, stopping at the first byte outside
// 2-127 and 129-254 (which ends a device type, like CONNECT or IAC).
void CopyType(char (&out)[16], const uint8_t* p, size_t n) {
    size_t k = 0;
    for (; k < n && k < sizeof out - 1; ++k) {
        if (p[k] < 2 || p[k] == 128 || p[k] == 255)
            break;
        out[k] = char(p[k]);
    }
    out[k] = '\0';
}

// Trace line of a record type other than 3270 data; null for a type that side does not
// name (traced as unknown). The two sides name them differently.
const char* DataTypeTrace(uint8_t type, bool host) {
    switch (type) {
    case DT_SCS_DATA: return "TN3270E_SCS_DATA\n";
    case DT_RESPONSE: return "TN3270E_TYPE_RESPONSE\n";
    case DT_BIND_IMAGE: return host ? "TN3270E_TYPE_BIND_IMAGE\n" : nullptr;
    case DT_UNBIND: return host ? "TN3270E_TYPE_UNBIND_IMAGE\n" : nullptr;
    case DT_NVT_DATA: return "TN3270E__TYPE_NVT_DATA\n";
    case DT_REQUEST: return "TN3270E_TYPE_REQUEST\n";
    case DT_SSCP_LU_DATA: return host ? "TN3270E_TYPE_SSCP_LU\n" : "TN3270E_TYPE_SSCP_LU_DATA\n";
    default: return nullptr;
    }
}

class RuleTraceOut : public RuleTrace {
public:
    explicit RuleTraceOut(TraceOut& out) : out_(out) {}
    void Write(const std::string& text) override { out_.Trace(text.c_str()); }

private:
    TraceOut& out_;
};

} // namespace

bool MonitoredTerminalType(const char* type) {
    for (const char* t : kMonitoredTypes)
        if (std::strncmp(type, t, 10) == 0)
            return true;
    return false;
}

void HexDump(TraceOut& trace, const CodePage& page, const uint8_t* data, size_t n,
             const uint8_t* hide) {
    if (!(trace.TraceMask() & TRACE_IO))
        return;
    for (size_t off = 0; off < n; off += 16) {
        char line[160];
        char ebcdic[17], ansi[17];
        int w = std::snprintf(line, sizeof line, "%6u\t", unsigned(off));
        for (size_t k = 0; k < 16; ++k) {
            const size_t i = off + k;
            if (i < n && hide && hide[i]) {
                w += std::snprintf(line + w, sizeof line - size_t(w), "**");
                ebcdic[k] = ansi[k] = '*';
            } else if (i < n) {
                w += std::snprintf(line + w, sizeof line - size_t(w), "%02x", data[i]);
                const uint8_t e = page[data[i]];
                ebcdic[k] = e < 32 ? '.' : char(e);
                ansi[k] = data[i] < 32 ? '.' : char(data[i]);
            } else {
                w += std::snprintf(line + w, sizeof line - size_t(w), "  ");
                ebcdic[k] = ansi[k] = ' ';
            }
            line[w++] = ' ';
            if (k % 4 == 3 && k != 15)
                line[w++] = ' ';
            line[w] = '\0';
        }
        ebcdic[16] = ansi[16] = '\0';
        std::snprintf(line + w, sizeof line - size_t(w), "    * %16.16s *   * %16.16s *\n", ebcdic,
                      ansi);
        trace.Trace(line);
    }
}

Session::Session(uint32_t pid, uint32_t tid, uint16_t port, const char* program) {
    scb_.pid = pid;
    scb_.tid = tid;
    scb_.port = port;
    scb_.monitored = port != 0;
    std::snprintf(scb_.program, sizeof scb_.program, "%s", program ? program : "");
}

uint32_t Session::Id() const {
    return uint32_t(reinterpret_cast<uintptr_t>(&scb_));
}

// ---- client direction -------------------------------------------------------------------

void Session::Client(const uint8_t* d, size_t n, uint32_t tick, const SessionContext& cx) {
    SessionSink& sink = *cx.sink;
    const bool dump = (sink.TraceMask() & TRACE_IO) != 0;
    sink.Line(TRACE_IO, "SEND_DATA SCB:%x\n", Id());
    if (!scb_.monitored) {
        // Nothing of an unfollowed session is known to be harmless: only its length shows.
        sink.Line(TRACE_IO, "%u bytes not shown\n", unsigned(n));
        return;
    }
    tick_ = tick;
    scb_.hostState &= ~HOST_ATTRIBUTES;
    for (int32_t i = 0, m = scb_.bufferSize < kScreenBytes ? scb_.bufferSize : kScreenBytes;
         i < m; ++i) {
        if (scb_.attributes[i]) {
            scb_.hostState |= HOST_ATTRIBUTES;
            break;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (dump) {
            if (dump_.bytes.size() < kDumpLimit) {
                dump_.bytes.push_back(d[i]);
                dump_.index.push_back(-1);
                dump_.hide.push_back(0);
            } else {
                ++dump_.dropped;
            }
        }
        Walk walk = Walk::Go;
        switch (client_.telnet.Step(d[i])) {
        case TelnetEvent::None:
            break;
        case TelnetEvent::Data:
            if (scb_.clientState & CLIENT_BINARY) {
                const size_t before = client_.record.Length();
                if (!client_.record.Open())
                    dump_.recordStart = dump_.bytes.empty() ? 0 : dump_.bytes.size() - 1;
                client_.record.Append(client_.telnet.Byte());
                if (dump && client_.record.Length() > before && dump_.bytes.size() <= kDumpLimit &&
                    !dump_.index.empty() && dump_.dropped == 0) {
                    dump_.index.back() = int32_t(before);
                    // The first IAC of an IAC IAC pair carries the same byte.
                    if (client_.telnet.Byte() == IAC && dump_.index.size() >= 2 &&
                        dump_.bytes[dump_.bytes.size() - 2] == IAC)
                        dump_.index[dump_.index.size() - 2] = int32_t(before);
                }
            } else {
                if (dump && hostEcho_ && !dump_.hide.empty() && dump_.dropped == 0)
                    dump_.hide.back() = 1;
                walk = ClientLine(client_.telnet.Byte(), cx);
            }
            break;
        case TelnetEvent::Command:
            walk = ClientCommand(client_.telnet.Byte(), cx);
            break;
        case TelnetEvent::Option:
            ClientOption(client_.telnet.Verb(), client_.telnet.OptionCode());
            break;
        case TelnetEvent::Subnegotiation:
            walk = ClientSubnegotiation(client_.telnet.Sub(), client_.telnet.SubLength(), cx);
            break;
        }
        if (walk == Walk::Stop || !scb_.monitored)
            break;
    }
    if (dump && !client_.record.Open())
        FlushClientDump(cx);
}

void Session::FlushClientDump(const SessionContext& cx) {
    // Data bytes still tied to an assembly index belong to no completed record.
    HexDump(*cx.sink, *cx.page, dump_.bytes.data(), dump_.bytes.size(), dump_.hide.data());
    if (dump_.dropped)
        cx.sink->Line(TRACE_IO, "%u bytes not shown\n", unsigned(dump_.dropped));
    dump_.bytes.clear();
    dump_.index.clear();
    dump_.hide.clear();
    dump_.recordStart = 0;
    dump_.dropped = 0;
}

Session::Walk Session::ClientCommand(uint8_t command, const SessionContext& cx) {
    SessionSink& sink = *cx.sink;
    sink.Line(TRACE_IO, "TN_IAC ");
    switch (command) {
    case EOR:
        sink.Line(TRACE_IO, "EOR\n");
        if (client_.record.Open())
            ClientRecord(cx);
        return Walk::Go;
    case SE:
        return Walk::Go;
    case BRK:
    case IP:
        sink.Line(TRACE_IO, command == BRK ? "TN_BRK\n" : "TN_IP\n");
        if (scb_.clientState & CLIENT_BINARY) {
            scb_.aid = AID_ATTN;
            Start(cx);
        }
        return Walk::Go;
    default:
        if (Skippable(command))
            return Walk::Go;
        sink.Line(TRACE_IO, "UNRECOGNIZED OPTION 0x%x\n", command);
        return Walk::Stop;
    }
}

void Session::ClientOption(uint8_t verb, uint8_t option) {
    const uint32_t three = CLIENT_BINARY | CLIENT_EOR | CLIENT_TN3270E;
    if (verb == WILL) {
        if (option == OPT_BINARY)
            scb_.clientState |= CLIENT_BINARY;
        else if (option == OPT_EOR)
            scb_.clientState |= CLIENT_EOR;
        else if (option == OPT_TN3270E)
            scb_.clientState |= three;
    } else if (verb == WONT) {
        if (option == OPT_BINARY)
            scb_.clientState &= ~CLIENT_BINARY;
        else if (option == OPT_EOR)
            scb_.clientState &= ~CLIENT_EOR;
        else if (option == OPT_TN3270E) {
            scb_.clientState &= ~three;
            scb_.hostState &= ~(HOST_BINARY | HOST_EOR | HOST_TN3270E);
        }
    }
}

Session::Walk Session::ClientSubnegotiation(const uint8_t* sub, size_t n,
                                            const SessionContext& cx) {
    SessionSink& sink = *cx.sink;
    sink.Line(TRACE_IO, "TN_IAC SB ");
    if (n >= 2 && sub[0] == OPT_TERMINAL_TYPE && sub[1] == TT_IS) {
        CopyType(scb_.terminalType, sub + 2, n - 2);
        sink.Line(TRACE_IO, "TERMTYPE IS %s ", scb_.terminalType);
        // Only a type text decides: other subnegotiations may come before it.
        CheckTerminalType(cx);
        return Walk::Go;
    }
    if (n < 2 || sub[0] != OPT_TN3270E)
        return Walk::Go;
    sink.Line(TRACE_IO, "TN3270E ");
    if (sub[1] == E_DEVICE_TYPE) {
        if (n < 3 || sub[2] != E_REQUEST) {
            sink.Line(TRACE_IO, "Unrecognized DEVICE-TYPE option 0x%x\n", n < 3 ? 0u : sub[2]);
            return Walk::Stop;
        }
        CopyType(scb_.terminalType, sub + 3, n - 3);
        sink.Line(TRACE_IO, "DEVICE-TYPE REQUEST %s ", scb_.terminalType);
    } else if (sub[1] == E_FUNCTIONS && n >= 3 && (sub[2] == E_IS || sub[2] == E_REQUEST)) {
        sink.Line(TRACE_IO, "FUNCTIONS %s", sub[2] == E_IS ? "IS " : "REQUEST ");
        for (size_t k = 3; k < n; ++k) {
            static const char* const kNames[] = {"BIND-IMAGE ", "DATA-STREAM-CTL ", "RESPSONES ",
                                                 "SCS-CTL-CODES ", "SYSREQ "};
            sink.Line(TRACE_IO, "%s", sub[k] < 5 ? kNames[sub[k]] : "UNRECOGNIZED FUNCTION ");
        }
    }
    return Walk::Go;
}

void Session::CheckTerminalType(const SessionContext& cx) {
    if (MonitoredTerminalType(scb_.terminalType)) {
        scb_.monitored = 1;
        SetDefaultGeometry(scb_);
        scb_.clientState &= ~(CLIENT_BINARY | CLIENT_EOR | CLIENT_TN3270E);
        return;
    }
    char line[64];
    std::snprintf(line, sizeof line, "TERMTYPE %s not supported\n", scb_.terminalType);
    cx.sink->Log(line);
    scb_.monitored = 0;
}

void Session::DropOversized(const SessionContext& cx) {
    if (!oversizeLogged_) {
        char line[96];
        std::snprintf(line, sizeof line, "3270 record over %d bytes dropped\n", kRecordBytes);
        cx.sink->Log(line);
        oversizeLogged_ = true;
    }
}

void Session::ClientRecord(const SessionContext& cx) {
    const size_t n = client_.record.Length();
    std::vector<uint8_t> secret(n, 0);
    if (client_.record.Oversized()) {
        DropOversized(cx);
    } else {
        const uint8_t* r = client_.record.Data();
        size_t off = 0;
        bool input = true;
        if (scb_.clientState & CLIENT_TN3270E) {
            if (n < size_t(kTn3270eHeader)) {
                input = false;
            } else if (r[0] != DT_3270_DATA) {
                const char* t = DataTypeTrace(r[0], false);
                if (t)
                    cx.sink->Line(TRACE_IO, "%s", t);
                else
                    cx.sink->Line(TRACE_IO, "TN3270E UNKNOWN DATA TYPE 0x%x\n", r[0]);
                input = false;
            }
            off = kTn3270eHeader;
        }
        if (input)
            ClientInput(r + off, n - off, secret.data() + off, cx);
    }
    // Hide the dump's bytes that went into a non-display field; an oversized record is
    // not shown at all.
    for (size_t k = dump_.recordStart; k < dump_.index.size(); ++k) {
        const int32_t at = dump_.index[k];
        if (at >= 0) {
            if (client_.record.Oversized() || (size_t(at) < n && secret[size_t(at)]))
                dump_.hide[k] = 1;
            dump_.index[k] = -1;
        }
    }
    client_.record.Clear();
}

void Session::ClientInput(const uint8_t* r, size_t n, uint8_t* secret, const SessionContext& cx) {
    SessionSink& sink = *cx.sink;
    if (scb_.clientState & CLIENT_READ_BUFFER) {
        sink.Line(TRACE_IO, "READ BUFFER DATA\n");
        scb_.clientState &= ~CLIENT_READ_BUFFER;
        // Its field contents are the user's too: none of them is shown.
        for (size_t k = 0; k < n; ++k)
            secret[k] = 1;
        return;
    }
    if (n == 0)
        return;
    const uint8_t aid = r[0];
    if (aid == AID_SF) {
        sink.Line(TRACE_IO, "Inbound SF\n");
        return;
    }
    if (!KnownAid(aid)) {
        sink.Line(TRACE_IO, "Unrecognized AID: 0x%1.1x\n", aid);
        return;
    }
    if (aid == AID_NO) {
        sink.Line(TRACE_IO, "NOAID\n");
        return;
    }
    scb_.aid = aid;
    UserInput(scb_, *cx.page, r + 1, n - 1, secret + 1);
    scb_.inputTick = tick_;
    Start(cx);
}

Session::Walk Session::ClientLine(uint8_t b, const SessionContext& cx) {
    if (b == NVT_CR) {
        EndLine();
        Start(cx);
        return Walk::Stop;
    }
    if (b == NVT_DEL) {
        if (scb_.linePos > 0)
            --scb_.linePos;
    } else if (!hostEcho_) {
        scb_.screen[scb_.linePos] = b;
        AdvanceLine();
    }
    SetCursor(scb_, int32_t(scb_.linePos));
    return Walk::Go;
}

// Blanks the rest of the current line and moves to the next.
void Session::EndLine() {
    const int32_t end = (int32_t(scb_.linePos) / kLineColumns + 1) * kLineColumns;
    for (int32_t p = int32_t(scb_.linePos); p < end && p < kScreenBytes; ++p)
        scb_.screen[p] = ' ';
    NextLine();
}

void Session::NextLine() {
    int32_t row = int32_t(scb_.linePos) / kLineColumns + 1;
    if (row >= kLineRows - 1) {
        std::memmove(scb_.screen, scb_.screen + kLineColumns, (kLineRows - 1) * kLineColumns);
        std::memset(scb_.screen + (kLineRows - 1) * kLineColumns, ' ', kLineColumns);
        row = kLineRows - 1;
    }
    scb_.linePos = uint32_t(row * kLineColumns);
    SetCursor(scb_, int32_t(scb_.linePos));
}

void Session::AdvanceLine() {
    if (++scb_.linePos >= uint32_t(kLineRows * kLineColumns)) {
        scb_.linePos = uint32_t((kLineRows - 1) * kLineColumns);
        NextLine();
    }
}

// ---- host direction ---------------------------------------------------------------------

void Session::Host(const uint8_t* d, size_t n, uint32_t tick, const SessionContext& cx) {
    SessionSink& sink = *cx.sink;
    if (sink.TraceMask() & TRACE_IO) {
        sink.Line(TRACE_IO, "RECV_DATA SCB:%x\n", Id());
        HexDump(sink, *cx.page, d, n);
    }
    if (!scb_.monitored)
        return;
    if (n > 0 && d[0] == 0 && !(scb_.clientState & CLIENT_BINARY) &&
        host_.telnet.State() == TelnetState::Data) {
        sink.Line(TRACE_IO, "DNS resolution\n");
        return;
    }
    tick_ = tick;
    scb_.hostRecord = d;
    scb_.hostRecordLength = uint32_t(n);
    for (size_t i = 0; i < n; ++i) {
        // Plain record bytes up to the next IAC go in at once; the reader stays in Data.
        if ((scb_.clientState & CLIENT_BINARY) && host_.telnet.State() == TelnetState::Data &&
            d[i] != IAC) {
            const void* iac = std::memchr(d + i, IAC, n - i);
            const size_t end = iac ? size_t(static_cast<const uint8_t*>(iac) - d) : n;
            scb_.hostTick = tick;
            hostTickTaken_ = true;
            host_.record.Append(d + i, end - i);
            i = end - 1;
            continue;
        }
        Walk walk = Walk::Go;
        switch (host_.telnet.Step(d[i])) {
        case TelnetEvent::None:
            break;
        case TelnetEvent::Data:
            if (scb_.clientState & CLIENT_BINARY) {
                scb_.hostTick = tick;
                hostTickTaken_ = true;
                host_.record.Append(host_.telnet.Byte());
            } else {
                HostLine(host_.telnet.Byte(), cx);
            }
            break;
        case TelnetEvent::Command:
            walk = HostCommand(host_.telnet.Byte(), cx);
            break;
        case TelnetEvent::Option:
            HostOption(host_.telnet.Verb(), host_.telnet.OptionCode(), cx);
            break;
        case TelnetEvent::Subnegotiation:
            walk = HostSubnegotiation(host_.telnet.Sub(), host_.telnet.SubLength(), cx);
            break;
        }
        if (walk == Walk::Stop || !scb_.monitored)
            break;
    }
    scb_.hostRecord = nullptr;
    scb_.hostRecordLength = 0;
}

Session::Walk Session::HostCommand(uint8_t command, const SessionContext& cx) {
    SessionSink& sink = *cx.sink;
    sink.Line(TRACE_IO, "TN_IAC\t");
    if (command == EOR) {
        if (scb_.clientState & CLIENT_BINARY) {
            scb_.hostTick = tick_;
            hostTickTaken_ = true;
            HostRecord(cx);
        }
        return Walk::Go;
    }
    if (command == SE || Skippable(command))
        return Walk::Go;
    sink.Line(TRACE_IO, "Unrecognized Telnet Command 0x%x\n", command);
    return Walk::Stop;
}

void Session::HostOption(uint8_t verb, uint8_t option, const SessionContext& cx) {
    const uint32_t three = HOST_BINARY | HOST_EOR | HOST_TN3270E;
    switch (verb) {
    case WILL:
        if (option == OPT_BINARY)
            scb_.hostState |= HOST_BINARY;
        else if (option == OPT_EOR)
            scb_.hostState |= HOST_EOR;
        else if (option == OPT_TN3270E)
            scb_.hostState |= three;
        else if (option == OPT_ECHO)
            hostEcho_ = true;
        break;
    case WONT:
        if (option == OPT_EOR) {
            scb_.hostState &= ~HOST_EOR;
        } else if (option == OPT_ECHO) {
            hostEcho_ = false;
        } else if (option == OPT_BINARY) {
            scb_.hostState &= ~HOST_BINARY;
            ClearScreen(scb_);
            scb_.clientState &= ~CLIENT_FORMATTED;
            SetDefaultGeometry(scb_);
            ClearScreen(scb_);
            SetCursor(scb_, 0);
            Update(cx);
        }
        break;
    case DO:
        if (option == OPT_TN3270E)
            scb_.clientState |= CLIENT_BINARY | CLIENT_EOR | CLIENT_TN3270E;
        break;
    default:
        break;
    }
}

Session::Walk Session::HostSubnegotiation(const uint8_t* sub, size_t n, const SessionContext& cx) {
    SessionSink& sink = *cx.sink;
    if (n < 2 || sub[0] != OPT_TN3270E)
        return Walk::Go;
    sink.Line(TRACE_IO, "SB %s SEND TN3270E ", OptionName(sub[0]));
    scb_.clientState |= CLIENT_BINARY | CLIENT_EOR | CLIENT_TN3270E;
    switch (sub[1]) {
    case E_SEND:
        if (n < 3 || sub[2] != E_DEVICE_TYPE) {
            sink.Line(TRACE_IO, "Unrecognized SEND option 0x%x\n", n < 3 ? 0u : sub[2]);
            return Walk::Stop;
        }
        return Walk::Go;
    case E_DEVICE_TYPE:
        if (n < 3 || sub[2] != E_IS) {
            sink.Line(TRACE_IO, "Unrecognized DEVICE-TYPE option 0x%x\n", n < 3 ? 0u : sub[2]);
            return Walk::Stop;
        }
        CopyType(scb_.terminalType, sub + 3, n - 3);
        return Walk::Go;
    case E_FUNCTIONS:
        if (n < 3 || (sub[2] != E_IS && sub[2] != E_REQUEST)) {
            sink.Line(TRACE_IO, "UNRECOGNIZED FUNCTIONS OPTION 0x%x\n", n < 3 ? 0u : sub[2]);
            return Walk::Stop;
        }
        sink.Line(TRACE_IO, "FUNCTIONS\n");
        return Walk::Go;
    default:
        return Walk::Go;
    }
}

void Session::HostRecord(const SessionContext& cx) {
    SessionSink& sink = *cx.sink;
    const uint8_t* r = host_.record.Data();
    const size_t n = host_.record.Length();
    if (host_.record.Oversized()) {
        DropOversized(cx);
        host_.record.Clear();
        Update(cx);
        return;
    }
    const uint8_t* saved = scb_.hostRecord;
    const uint32_t savedLength = scb_.hostRecordLength;
    scb_.hostRecord = r;
    scb_.hostRecordLength = uint32_t(n);
    WriteResult result;
    if ((scb_.clientState & CLIENT_TN3270E) || (scb_.hostState & HOST_TN3270E)) {
        if (n >= size_t(kTn3270eHeader) && r[0] == DT_3270_DATA) {
            sink.Line(TRACE_IO, "TN3270E_3270_DATA\n");
            result = HostWrite(scb_, *cx.page, r + kTn3270eHeader, n - kTn3270eHeader, sink);
        } else if (n >= size_t(kTn3270eHeader)) {
            const char* t = DataTypeTrace(r[0], true);
            if (t)
                sink.Line(TRACE_IO, "%s", t);
            else
                sink.Line(TRACE_IO, "TN3270E UNKNOWN DATA TYPE 0x%x\n", r[0]);
        }
    } else {
        result = HostWrite(scb_, *cx.page, r, n, sink);
    }
    if (result.update)
        Update(cx);
    scb_.hostRecord = saved;
    scb_.hostRecordLength = savedLength;
    host_.record.Clear();
}

void Session::HostLine(uint8_t b, const SessionContext& cx) {
    if (hostCr_) {
        hostCr_ = false;
        if (b == NVT_LF) {
            EndLine();
            Update(cx);
            return;
        }
        scb_.screen[scb_.linePos] = NVT_CR;
        AdvanceLine();
    }
    if (b == NVT_CR) {
        hostCr_ = true;
        return;
    }
    scb_.screen[scb_.linePos] = b;
    AdvanceLine();
    SetCursor(scb_, int32_t(scb_.linePos));
}

// ---- transactions -----------------------------------------------------------------------

// APPLID " - " TRANID can reach 257 characters; the name holds 255 and is cut there.
void Session::Name() {
    size_t n = 0;
    auto add = [&](const char* t) {
        for (; *t && n < sizeof scb_.tranName - 1; ++t)
            scb_.tranName[n++] = *t;
    };
    add(scb_.applId);
    add(" - ");
    add(scb_.tranId);
    scb_.tranName[n] = '\0';
}

void Session::ScreenDump(const SessionContext& cx, const char* title) {
    SessionSink& sink = *cx.sink;
    if (!(sink.TraceMask() & TRACE_BUFFER))
        return;
    sink.Line(TRACE_BUFFER, "SCB: %x %s BUFFER:\n", Id(), title);
    sink.Line(TRACE_BUFFER, "SYSCROW: %d\n", scb_.cursorRow);
    sink.Line(TRACE_BUFFER, "SYSCCOL: %d\n", scb_.cursorColumn);
    sink.Trace(kRuler);
    char row[kScreenBytes + 2];
    const int32_t columns = scb_.columns > 0 && scb_.columns <= kScreenBytes ? scb_.columns : 80;
    for (int32_t r = 0; r < scb_.rows && (r + 1) * columns <= kScreenBytes; ++r) {
        std::memcpy(row, scb_.screen + r * columns, size_t(columns));
        row[columns] = '\n';
        row[columns + 1] = '\0';
        sink.Trace(row);
    }
    sink.Trace(kRuler);
}

void Session::Start(const SessionContext& cx) {
    SessionSink& sink = *cx.sink;
    ++scb_.transactionCounter;
    scb_.hostTick = 0;
    hostTickTaken_ = false;
    ScreenDump(cx, "ONINPUT");
    RuleTraceOut ruleTrace(sink);
    RuleTrace* rt = (sink.TraceMask() & TRACE_RULE) ? &ruleTrace : nullptr;
    Evaluator e;
    if (cx.rules) {
        if (const char* a = e.Evaluate(cx.rules->applid, scb_, DIR_INPUT, *cx.page, rt))
            std::snprintf(scb_.applId, sizeof scb_.applId, "%s", a);
    }
    scb_.tranId[0] = '\0';
    if (cx.rules) {
        if (const char* t = e.Evaluate(cx.rules->tranid, scb_, DIR_INPUT, *cx.page, rt))
            std::snprintf(scb_.tranId, sizeof scb_.tranId, "%s", t);
    }
    Name();
    if (cx.idle)
        return;
    sink.Line(TRACE_IO, "ZYTApiStart: SCB: %x PID: %d  TID: %d TRAN#:%d TRANSACTION: %s\n", Id(),
              int(scb_.pid), int(scb_.tid), int(scb_.transactionCounter), scb_.tranName);
    sink.Start(scb_);
}

void Session::Update(const SessionContext& cx) {
    SessionSink& sink = *cx.sink;
    ScreenDump(cx, "ONOUTPUT");
    RuleTraceOut ruleTrace(sink);
    RuleTrace* rt = (sink.TraceMask() & TRACE_RULE) ? &ruleTrace : nullptr;
    Evaluator e;
    if (cx.rules) {
        if (const char* a = e.Evaluate(cx.rules->applid, scb_, DIR_OUTPUT, *cx.page, rt))
            std::snprintf(scb_.applId, sizeof scb_.applId, "%s", a);
        if (const char* t = e.Evaluate(cx.rules->tranid, scb_, DIR_OUTPUT, *cx.page, rt))
            std::snprintf(scb_.tranId, sizeof scb_.tranId, "%s", t);
    }
    Name();
    if (cx.idle)
        return;
    // Without a host tick since the input (line mode, a reset) no time has been measured.
    const double rsp = hostTickTaken_ ? double(uint32_t(scb_.hostTick - scb_.inputTick)) / 1000.0
                                      : 0.0;
    sink.Line(TRACE_IO, "ZytApiUpdate: SCB: %x, TRANSACTION: %s, TRAN# %d, RSP: %.3f\n", Id(),
              scb_.tranName, int(scb_.transactionCounter), rsp);
    sink.Update(scb_);
}

void Session::Close(const SessionContext& cx) {
    if (scb_.monitored && !cx.idle)
        cx.sink->Stop(scb_);
}

} // namespace qor::tn
