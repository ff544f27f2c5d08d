// Telnet and 3270 codes the terminal option reads: Telnet commands and options, TN3270E
// sub-commands and data types, 3270 commands in both code sets, orders, attention
// identifiers and field attribute bits. Processing and tests use these names only.
#pragma once

#include <cstdint>

namespace qor::tn::code {

// Telnet commands (after IAC).
constexpr uint8_t IAC = 255;  // interpret as command; IAC IAC is a data byte 255
constexpr uint8_t DONT = 254; // refuse an option of the peer
constexpr uint8_t DO = 253;   // ask the peer to use an option
constexpr uint8_t WONT = 252; // refuse to use an option
constexpr uint8_t WILL = 251; // offer to use an option
constexpr uint8_t SB = 250;   // subnegotiation begins
constexpr uint8_t GA = 249;   // go ahead
constexpr uint8_t EL = 248;   // erase line
constexpr uint8_t EC = 247;   // erase character
constexpr uint8_t AYT = 246;  // are you there
constexpr uint8_t AO = 245;   // abort output
constexpr uint8_t IP = 244;   // interrupt process
constexpr uint8_t BRK = 243;  // break
constexpr uint8_t DM = 242;   // data mark
constexpr uint8_t NOP = 241;  // no operation
constexpr uint8_t SE = 240;   // subnegotiation ends
constexpr uint8_t EOR = 239;  // end of record

// Telnet options.
constexpr uint8_t OPT_BINARY = 0;         // binary transmission
constexpr uint8_t OPT_ECHO = 1;           // the sender echoes what it receives
constexpr uint8_t OPT_TERMINAL_TYPE = 24; // terminal type
constexpr uint8_t OPT_EOR = 25;           // end of record
constexpr uint8_t OPT_TN3270E = 40;       // TN3270 enhancements

// Terminal type subnegotiation.
constexpr uint8_t TT_IS = 0;   // the type follows
constexpr uint8_t TT_SEND = 1; // asks for the type

// TN3270E sub-commands.
constexpr uint8_t E_CONNECT = 1;     // a device name follows
constexpr uint8_t E_DEVICE_TYPE = 2; // device type negotiation
constexpr uint8_t E_FUNCTIONS = 3;   // function negotiation
constexpr uint8_t E_IS = 4;          // the value follows
constexpr uint8_t E_REASON = 5;      // reason for a rejection
constexpr uint8_t E_REJECT = 6;      // rejection
constexpr uint8_t E_REQUEST = 7;     // request for a value
constexpr uint8_t E_SEND = 8;        // asks for a value

// TN3270E functions.
constexpr uint8_t F_BIND_IMAGE = 0;      // bind images are sent
constexpr uint8_t F_DATA_STREAM_CTL = 1; // data stream control
constexpr uint8_t F_RESPONSES = 2;       // responses to records
constexpr uint8_t F_SCS_CTL_CODES = 3;   // SCS control codes
constexpr uint8_t F_SYSREQ = 4;          // system request key

// TN3270E data types: the first of the 5 header bytes of every record.
constexpr uint8_t DT_3270_DATA = 0;    // 3270 data stream
constexpr uint8_t DT_SCS_DATA = 1;     // SNA character stream
constexpr uint8_t DT_RESPONSE = 2;     // response to a record
constexpr uint8_t DT_BIND_IMAGE = 3;   // bind image
constexpr uint8_t DT_UNBIND = 4;       // unbind
constexpr uint8_t DT_NVT_DATA = 5;     // line mode data
constexpr uint8_t DT_REQUEST = 6;      // request
constexpr uint8_t DT_SSCP_LU_DATA = 7; // SSCP-LU data
constexpr int kTn3270eHeader = 5;      // data type, request flag, response flag, 2 sequence bytes

// 3270 commands, channel code and SNA code.
constexpr uint8_t CMD_W = 0x01;       // write
constexpr uint8_t SNA_W = 0xF1;
constexpr uint8_t CMD_EW = 0x05;      // erase/write
constexpr uint8_t SNA_EW = 0xF5;
constexpr uint8_t CMD_EWA = 0x0D;     // erase/write alternate
constexpr uint8_t SNA_EWA = 0x7E;
constexpr uint8_t CMD_RB = 0x02;      // read buffer
constexpr uint8_t SNA_RB = 0xF2;
constexpr uint8_t CMD_RM = 0x06;      // read modified
constexpr uint8_t SNA_RM = 0xF6;
constexpr uint8_t SNA_RMA = 0x6E;     // read modified all
constexpr uint8_t CMD_WSF = 0x11;     // write structured field
constexpr uint8_t SNA_WSF = 0xF3;

// Structured fields.
constexpr uint8_t SF_OUTBOUND_3270DS = 0x40; // outbound 3270 data stream, partition byte follows
constexpr int kSfHeader = 4;                 // 2 length bytes, identifier, partition

// 3270 orders.
constexpr uint8_t ORDER_PT = 0x05;  // program tab
constexpr uint8_t ORDER_GE = 0x08;  // graphic escape, one byte follows
constexpr uint8_t ORDER_SBA = 0x11; // set buffer address, 2 address bytes
constexpr uint8_t ORDER_EUA = 0x12; // erase unprotected to address, 2 address bytes
constexpr uint8_t ORDER_IC = 0x13;  // insert cursor
constexpr uint8_t ORDER_SF = 0x1D;  // start field, attribute byte follows
constexpr uint8_t ORDER_SA = 0x28;  // set attribute, type and value follow
constexpr uint8_t ORDER_SFE = 0x29; // start field extended, count and pairs follow
constexpr uint8_t ORDER_MF = 0x2C;  // modify field, count and pairs follow
constexpr uint8_t ORDER_RA = 0x3C;  // repeat to address, 2 address bytes and a character
constexpr uint8_t XA_3270 = 0xC0;   // extended attribute type of the field attribute

// Attention identifiers.
constexpr uint8_t AID_NO = 0x60;    // no AID (answer without a user action)
constexpr uint8_t AID_ENTER = 0x7D; // enter
constexpr uint8_t AID_PF1 = 0xF1;   // PF1 to PF9: 0xF1 to 0xF9
constexpr uint8_t AID_PF9 = 0xF9;
constexpr uint8_t AID_PF10 = 0x7A;  // PF10 to PF12: 0x7A to 0x7C
constexpr uint8_t AID_PF12 = 0x7C;
constexpr uint8_t AID_PF13 = 0xC1;  // PF13 to PF21: 0xC1 to 0xC9
constexpr uint8_t AID_PF21 = 0xC9;
constexpr uint8_t AID_PF22 = 0x4A;  // PF22 to PF24: 0x4A to 0x4C
constexpr uint8_t AID_PF24 = 0x4C;
constexpr uint8_t AID_PA1 = 0x6C;   // program attention 1
constexpr uint8_t AID_PA2 = 0x6E;   // program attention 2
constexpr uint8_t AID_PA3 = 0x6B;   // program attention 3
constexpr uint8_t AID_CLEAR = 0x6D; // clear
constexpr uint8_t AID_SELECT = 0x7E; // cursor select
constexpr uint8_t AID_SF = 0x88;    // inbound structured field
constexpr uint8_t AID_ATTN = 0xFF;  // Telnet break or interrupt in binary mode

// Field attribute bits.
constexpr uint8_t FA_PROTECT = 0x20;     // protected field
constexpr uint8_t FA_DISPLAY = 0x0C;     // display bits; both set: non-display
constexpr uint8_t FA_NONDISPLAY = 0x0C;
// The attribute image marks a stored attribute with the two graphic-conversion bits,
// which carry no meaning in a field attribute, so that attribute 0x00 is not "none".
constexpr uint8_t FA_MARK = 0xC0;

// Line mode characters.
constexpr uint8_t NVT_CR = 13;
constexpr uint8_t NVT_LF = 10;
constexpr uint8_t NVT_DEL = 127;

} // namespace qor::tn::code
