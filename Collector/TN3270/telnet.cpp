#include "telnet.h"

#include "tn3270_codes.h"

namespace qor::tn {

TelnetEvent TelnetReader::Step(uint8_t b) {
    using namespace code;
    switch (state_) {
    case TelnetState::Data:
        if (b == IAC) {
            state_ = TelnetState::Iac;
            return TelnetEvent::None;
        }
        byte_ = b;
        return TelnetEvent::Data;
    case TelnetState::Iac:
        switch (b) {
        case IAC:
            state_ = TelnetState::Data;
            byte_ = IAC;
            return TelnetEvent::Data;
        case WILL:
        case WONT:
        case DO:
        case DONT:
            verb_ = b;
            state_ = TelnetState::Verb;
            return TelnetEvent::None;
        case SB:
            subLength_ = 0;
            state_ = TelnetState::Sub;
            return TelnetEvent::None;
        default:
            state_ = TelnetState::Data;
            byte_ = b;
            return TelnetEvent::Command;
        }
    case TelnetState::Verb:
        state_ = TelnetState::Data;
        byte_ = b;
        return TelnetEvent::Option;
    case TelnetState::Sub:
        if (b == IAC) {
            state_ = TelnetState::SubIac;
            return TelnetEvent::None;
        }
        if (subLength_ < sizeof sub_)
            sub_[subLength_++] = b;
        return TelnetEvent::None;
    case TelnetState::SubIac:
        if (b == SE) {
            state_ = TelnetState::Data;
            return TelnetEvent::Subnegotiation;
        }
        // IAC IAC is a 255 of the subnegotiation; any other command inside one is kept as
        // it stands and the block goes on to its IAC SE.
        state_ = TelnetState::Sub;
        if (b != IAC && subLength_ < sizeof sub_)
            sub_[subLength_++] = IAC;
        if (subLength_ < sizeof sub_)
            sub_[subLength_++] = b;
        return TelnetEvent::None;
    }
    return TelnetEvent::None;
}

} // namespace qor::tn
