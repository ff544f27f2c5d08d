// A small scripted TN3270E host for captures (native, POSIX sockets): serves one client on
// 127.0.0.1:PORT. It negotiates TN3270E (device type and functions), sends a NOP and a
// logon screen with a user field and a non-display password field, and answers:
//   ENTER on the logon screen: a menu, as an outbound 3270 data stream structured field;
//   ENTER on the menu: a long record filling a 43 x 80 screen;
//   PF3: "SIGNED OFF"; CLEAR: an Erase/Write with "CLEARED".
// Every answer restores the keyboard. Prints "listening" once the port is open; ends when
// the client closes.
//
//   tn3270_testhost PORT
#include "telnet.h"
#include "tn3270_codes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace qor::tn;
using namespace qor::tn::code;

namespace {

using Bytes = std::vector<uint8_t>;

// EBCDIC 037 of the characters the screens use.
uint8_t Ebcdic(char c) {
    static const char kUpper[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const uint8_t kUpperCode[] = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9,
                                         0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9,
                                         0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9};
    if (c >= '0' && c <= '9')
        return uint8_t(0xF0 + (c - '0'));
    if (const char* p = std::strchr(kUpper, c); p && c)
        return kUpperCode[p - kUpper];
    switch (c) {
    case '=': return 0x7E;
    case '>': return 0x6E;
    case '-': return 0x60;
    case '.': return 0x4B;
    case ':': return 0x7A;
    default: return 0x40;
    }
}

void Text(Bytes& b, const char* s) {
    for (; *s; ++s)
        b.push_back(Ebcdic(*s));
}

// 12-bit address bytes through the 6-bit code table.
void Address(Bytes& b, int pos) {
    static const uint8_t kCode[64] = {
        0x40, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C,
        0x4D, 0x4E, 0x4F, 0x50, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9,
        0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6,
        0xE7, 0xE8, 0xE9, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0xF0, 0xF1, 0xF2, 0xF3,
        0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F};
    b.push_back(kCode[(pos >> 6) & 0x3F]);
    b.push_back(kCode[pos & 0x3F]);
}

void Sba(Bytes& b, int row, int col) {
    b.push_back(ORDER_SBA);
    Address(b, (row - 1) * 80 + (col - 1));
}

void Sf(Bytes& b, uint8_t attribute) {
    b.push_back(ORDER_SF);
    b.push_back(attribute);
}

// The 3270 record with its TN3270E header, IAC doubled, ended by IAC EOR.
Bytes Record(const Bytes& data) {
    Bytes out = {DT_3270_DATA, 0, 0, 0, 0};
    for (uint8_t c : data) {
        out.push_back(c);
        if (c == IAC)
            out.push_back(IAC);
    }
    out.push_back(IAC);
    out.push_back(EOR);
    return out;
}

// A protected label from column 1 of row.
void Label(Bytes& b, int row, const char* text) {
    Sba(b, row, 1);
    Sf(b, 0x60);
    Text(b, text);
}

// An input field after a label, ended at column 24 by a protected field.
void InputField(Bytes& b, int row, uint8_t attribute, bool cursor) {
    Sf(b, attribute);
    if (cursor)
        b.push_back(ORDER_IC);
    Sba(b, row, 24);
    Sf(b, 0x60);
}

Bytes LogonScreen() {
    Bytes b = {SNA_EW, 0xC3};
    Label(b, 1, "TESTHOST LOGON");
    Label(b, 3, "USERID   ===>");
    InputField(b, 3, 0x40, true); // unprotected
    Label(b, 4, "PASSWORD ===>");
    InputField(b, 4, 0x4C, false); // unprotected, non-display
    return b;
}

Bytes MenuInStructuredField() {
    Bytes w = {0x00, SNA_EW, 0xC3}; // partition 0, then the write
    Label(w, 1, "TESTHOST MAIN MENU");
    Label(w, 3, "OPTION   ===>");
    InputField(w, 3, 0x40, true);
    Label(w, 4, "                 ");
    Bytes b = {SNA_WSF};
    const size_t length = w.size() + 3; // length bytes and identifier
    b.push_back(uint8_t(length >> 8));
    b.push_back(uint8_t(length));
    b.push_back(SF_OUTBOUND_3270DS);
    b.insert(b.end(), w.begin(), w.end());
    return b;
}

Bytes LongScreen() {
    Bytes b = {SNA_EWA, 0xC3};
    for (int row = 1; row <= 43; ++row) {
        Sba(b, row, 1);
        Sf(b, 0x60);
        char line[80];
        std::snprintf(line, sizeof line, "REPORT LINE %02d  ", row);
        Text(b, line);
        for (int k = 0; k < 60; ++k)
            b.push_back(Ebcdic(char('A' + (row + k) % 26)));
    }
    b.push_back(ORDER_SBA);
    Address(b, 0);
    b.push_back(ORDER_IC);
    return b;
}

Bytes Message(uint8_t command, const char* text) {
    Bytes b = {command, 0xC3};
    Sba(b, 1, 1);
    Sf(b, 0x60);
    Text(b, text);
    return b;
}

class Peer {
public:
    explicit Peer(int s) : s_(s) {}
    bool Send(const Bytes& b) { return send(s_, b.data(), b.size(), MSG_NOSIGNAL) == ssize_t(b.size()); }
    // Reads until a subnegotiation or a record ends; false when the client closed. The
    // client's WILL TN3270E is answered here: the device type is asked for.
    bool Next(Bytes& sub, Bytes& record) {
        sub.clear();
        for (;;) {
            while (pos_ < len_) {
                TelnetEvent e = reader_.Step(buf_[pos_++]);
                if (e == TelnetEvent::Data)
                    record_.push_back(reader_.Byte());
                else if (e == TelnetEvent::Option && reader_.Verb() == WILL &&
                         reader_.OptionCode() == OPT_TN3270E)
                    Send({IAC, SB, OPT_TN3270E, E_SEND, E_DEVICE_TYPE, IAC, SE});
                else if (e == TelnetEvent::Subnegotiation) {
                    sub.assign(reader_.Sub(), reader_.Sub() + reader_.SubLength());
                    return true;
                } else if (e == TelnetEvent::Command && reader_.Byte() == EOR) {
                    record.swap(record_);
                    record_.clear();
                    return true;
                }
            }
            ssize_t n = recv(s_, buf_, sizeof buf_, 0);
            if (n <= 0)
                return false;
            pos_ = 0;
            len_ = size_t(n);
        }
    }

private:
    int s_;
    TelnetReader reader_;
    uint8_t buf_[4096];
    size_t pos_ = 0, len_ = 0;
    Bytes record_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tn3270_testhost PORT\n");
        return 2;
    }
    int l = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(l, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(std::atoi(argv[1])));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(l, 1) != 0) {
        std::perror("listen");
        return 1;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    int s = accept(l, nullptr, nullptr);
    close(l);
    Peer peer(s);
    peer.Send({IAC, DO, OPT_TN3270E});
    Bytes sub, record;
    bool menu = false;
    while (peer.Next(sub, record)) {
        if (!sub.empty()) {
            if (sub.size() >= 3 && sub[0] == OPT_TN3270E && sub[1] == E_DEVICE_TYPE &&
                sub[2] == E_REQUEST) {
                Bytes r = {IAC, SB, OPT_TN3270E, E_DEVICE_TYPE, E_IS};
                for (size_t k = 3; k < sub.size() && sub[k] != E_CONNECT; ++k)
                    r.push_back(sub[k]);
                r.push_back(E_CONNECT);
                for (char c : std::string("TESTLU01"))
                    r.push_back(uint8_t(c));
                r.insert(r.end(), {IAC, SE});
                peer.Send(r);
            } else if (sub.size() >= 3 && sub[0] == OPT_TN3270E && sub[1] == E_FUNCTIONS &&
                       sub[2] == E_REQUEST) {
                // No functions: plain 3270 data records with their headers.
                peer.Send({IAC, SB, OPT_TN3270E, E_FUNCTIONS, E_IS, IAC, SE});
                Bytes r = {IAC, NOP};
                Bytes screen = Record(LogonScreen());
                r.insert(r.end(), screen.begin(), screen.end());
                peer.Send(r);
            }
            continue;
        }
        if (record.size() < size_t(kTn3270eHeader) + 1 || record[0] != DT_3270_DATA)
            continue;
        const uint8_t aid = record[kTn3270eHeader];
        if (aid == AID_ENTER && !menu) {
            menu = true;
            Bytes r = {IAC, NOP};
            Bytes rec = Record(MenuInStructuredField());
            r.insert(r.end(), rec.begin(), rec.end());
            peer.Send(r);
        } else if (aid == AID_ENTER) {
            peer.Send(Record(LongScreen()));
        } else if (aid == AID_PF1 + 2) {
            peer.Send(Record(Message(SNA_W, "SIGNED OFF")));
        } else if (aid == AID_CLEAR) {
            peer.Send(Record(Message(SNA_EW, "CLEARED")));
        } else {
            peer.Send(Record(Message(SNA_W, "KEY NOT SUPPORTED")));
        }
    }
    close(s);
    return 0;
}
