#include "datastream.h"

#include "tn3270_codes.h"

#include <cstdarg>
#include <cstdio>

namespace qor::tn {

using namespace code;

void TraceOut::Line(uint32_t category, const char* format, ...) {
    if (!(TraceMask() & category))
        return;
    char buf[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    Trace(buf);
}

namespace {

// The positions the images hold for the session: the buffer size, kept inside the images.
int32_t Size(const Scb& scb) {
    if (scb.bufferSize < 1)
        return 1;
    return scb.bufferSize > kScreenBytes ? kScreenBytes : scb.bufferSize;
}

bool IsOrder(uint8_t b) {
    switch (b) {
    case ORDER_PT:
    case ORDER_GE:
    case ORDER_SBA:
    case ORDER_EUA:
    case ORDER_IC:
    case ORDER_SF:
    case ORDER_SA:
    case ORDER_SFE:
    case ORDER_MF:
    case ORDER_RA:
        return true;
    default:
        return false;
    }
}

bool NonDisplay(uint8_t attribute) {
    return (attribute & FA_DISPLAY) == FA_NONDISPLAY;
}

uint32_t Unsigned(const Scb& scb) {
    return uint32_t(reinterpret_cast<uintptr_t>(&scb));
}

int32_t Next(int32_t pos, int32_t size) {
    return pos + 1 == size ? 0 : pos + 1;
}

// Number of positions from `from` up to, not including, `to`, wrapping through the end.
int32_t Span(int32_t from, int32_t to, int32_t size) {
    return to >= from ? to - from : size - from + to;
}

void ProgramTab(Scb& s, int32_t& pos, int32_t size) {
    const uint8_t here = s.attributes[pos];
    if (here == 0 || (here & FA_PROTECT)) {
        int32_t next = 0;
        for (int32_t k = 1; k <= size; ++k) {
            int32_t q = (pos + k) % size;
            if (s.attributes[q] && !(s.attributes[q] & FA_PROTECT)) {
                next = (q + 1) % size;
                break;
            }
        }
        pos = next;
    } else {
        pos = Next(pos, size);
    }
    for (int32_t k = 0; k < size; ++k) {
        int32_t q = (pos + k) % size;
        if (s.attributes[q])
            break;
        s.screen[q] = ' ';
    }
}

void EraseUnprotected(Scb& s, int32_t from, int32_t to, int32_t size) {
    uint8_t a = 0;
    bool protect = FieldAttribute(s, from, a) && (a & FA_PROTECT);
    for (int32_t k = 0, n = Span(from, to, size), q = from; k < n; ++k, q = Next(q, size)) {
        if (s.attributes[q])
            protect = (s.attributes[q] & FA_PROTECT) != 0;
        else if (!protect)
            s.screen[q] = ' ';
    }
}

// Applies the orders and data after the write control character.
StopReason Orders(Scb& s, const CodePage& page, const uint8_t* p, size_t n) {
    const int32_t size = Size(s);
    int32_t pos = 0;
    size_t i = 0;
    while (i < n) {
        const size_t left = n - i;
        switch (p[i]) {
        case ORDER_PT:
            ProgramTab(s, pos, size);
            i += 1;
            break;
        case ORDER_GE:
            if (left < 2)
                return StopReason::ShortOperand;
            s.screen[pos] = '.';
            s.attributes[pos] = 0;
            pos = Next(pos, size);
            i += 2;
            break;
        case ORDER_SBA:
        case ORDER_EUA: {
            if (left < 3)
                return StopReason::ShortOperand;
            int32_t a = DecodeAddress(p[i + 1], p[i + 2]);
            if (a >= size)
                return StopReason::BadAddress;
            if (p[i] == ORDER_EUA)
                EraseUnprotected(s, pos, a, size);
            pos = a;
            i += 3;
            break;
        }
        case ORDER_IC:
            SetCursor(s, pos);
            i += 1;
            break;
        case ORDER_SF:
            if (left < 2)
                return StopReason::ShortOperand;
            s.clientState |= CLIENT_FORMATTED;
            s.screen[pos] = ' ';
            s.attributes[pos] = uint8_t(p[i + 1] | FA_MARK);
            pos = Next(pos, size);
            i += 2;
            break;
        case ORDER_SFE:
        case ORDER_MF: {
            if (left < 2)
                return StopReason::ShortOperand;
            const size_t pairs = p[i + 1];
            if (left - 2 < 2 * pairs)
                return StopReason::ShortOperand;
            bool given = false;
            uint8_t attribute = 0;
            for (size_t k = 0; k < pairs; ++k) {
                if (p[i + 2 + 2 * k] == XA_3270) {
                    attribute = p[i + 3 + 2 * k];
                    given = true;
                }
            }
            s.clientState |= CLIENT_FORMATTED;
            s.screen[pos] = ' ';
            // A modified field keeps its attribute unless the pairs give one.
            if (given || p[i] == ORDER_SFE || s.attributes[pos] == 0)
                s.attributes[pos] = uint8_t(attribute | FA_MARK);
            pos = Next(pos, size);
            i += 2 + 2 * pairs;
            break;
        }
        case ORDER_SA:
            if (left < 3)
                return StopReason::ShortOperand;
            i += 3;
            break;
        case ORDER_RA: {
            if (left < 4)
                return StopReason::ShortOperand;
            int32_t a = DecodeAddress(p[i + 1], p[i + 2]);
            if (a >= size)
                return StopReason::BadAddress;
            const uint8_t c = page[p[i + 3]];
            for (int32_t k = 0, m = Span(pos, a, size), q = pos; k < m; ++k, q = Next(q, size)) {
                s.screen[q] = c;
                s.attributes[q] = 0;
            }
            pos = a;
            i += 4;
            break;
        }
        default: {
            uint8_t a = 0;
            const bool hidden = FieldAttribute(s, pos, a) && NonDisplay(a);
            for (; i < n && !IsOrder(p[i]); ++i) {
                s.screen[pos] = hidden ? uint8_t(' ') : page[p[i]];
                s.attributes[pos] = 0;
                pos = Next(pos, size);
            }
            break;
        }
        }
    }
    return StopReason::End;
}

WriteResult Command(Scb& s, const CodePage& page, const uint8_t* r, size_t n, TraceOut& trace,
                    bool inStructuredField);

WriteResult StructuredFields(Scb& s, const CodePage& page, const uint8_t* r, size_t n,
                             TraceOut& trace) {
    WriteResult result{WriteKind::StructuredField, StopReason::End, true};
    size_t i = 0;
    while (i < n) {
        const size_t left = n - i;
        if (left < 2) {
            result.stop = StopReason::BadLength;
            break;
        }
        size_t length = size_t(r[i]) << 8 | r[i + 1];
        if (length == 0)
            length = left; // the field takes the rest of the record
        if (length < size_t(kSfHeader) || length > left) {
            result.stop = StopReason::BadLength;
            break;
        }
        if (r[i + 2] == SF_OUTBOUND_3270DS && r[i + 3] == 0) {
            trace.Line(TRACE_IO, "SCB: 0x%x 3270DS\n", Unsigned(s));
            Command(s, page, r + i + kSfHeader, length - kSfHeader, trace, true);
        }
        i += length;
    }
    return result;
}

WriteResult Command(Scb& s, const CodePage& page, const uint8_t* r, size_t n, TraceOut& trace,
                    bool inStructuredField) {
    if (n == 0)
        return {WriteKind::Empty, StopReason::End, true};
    switch (r[0]) {
    case CMD_EW:
    case SNA_EW:
    case CMD_EWA:
    case SNA_EWA:
        // Cleared over the old and the new size, so no old screen shows past either.
        ClearScreen(s);
        s.clientState &= ~CLIENT_FORMATTED;
        if (r[0] == CMD_EW || r[0] == SNA_EW)
            SetDefaultGeometry(s);
        else
            SetAlternateGeometry(s);
        ClearScreen(s);
        [[fallthrough]];
    case CMD_W:
    case SNA_W: {
        s.clientState |= CLIENT_WRITE_SEEN;
        s.linePos = 0;
        if (n < 2)
            return {WriteKind::Write, StopReason::ShortOperand, true};
        s.wcc = r[1];
        return {WriteKind::Write, Orders(s, page, r + 2, n - 2), true};
    }
    case CMD_RB:
    case SNA_RB:
        trace.Line(TRACE_IO, "SCB: 0x%x READ BUFFER\n", Unsigned(s));
        s.clientState |= CLIENT_READ_BUFFER;
        return {WriteKind::ReadBuffer, StopReason::End, false};
    case CMD_RM:
    case SNA_RM:
        trace.Line(TRACE_IO, "SCB: 0x%x READ MODIFIED\n", Unsigned(s));
        return {WriteKind::ReadModified, StopReason::End, false};
    case SNA_RMA:
        trace.Line(TRACE_IO, "SCB: 0x%x READ MODIFIED ALL\n", Unsigned(s));
        return {WriteKind::ReadModified, StopReason::End, false};
    case CMD_WSF:
    case SNA_WSF:
        // A structured field inside a structured field is not followed: no recursion.
        if (!inStructuredField) {
            trace.Line(TRACE_IO, "SCB: 0x%x WSF\n", Unsigned(s));
            return StructuredFields(s, page, r + 1, n - 1, trace);
        }
        break;
    default:
        break;
    }
    trace.Line(TRACE_IO, "Unrecognized 3270 write command: %x\n", r[0]);
    return {WriteKind::Unknown, StopReason::End, false};
}

// Blanks the rest of an input field, up to the next attribute position.
void BlankRestOfField(Scb& s, int32_t pos, int32_t size) {
    if (!(s.hostState & HOST_ATTRIBUTES))
        return;
    for (int32_t k = 0; k < size; ++k) {
        int32_t q = (pos + k) % size;
        if (s.attributes[q])
            return;
        s.screen[q] = ' ';
    }
}

} // namespace

bool KnownAid(uint8_t aid) {
    if ((aid >= AID_PF1 && aid <= AID_PF9) || (aid >= AID_PF10 && aid <= AID_PF12) ||
        (aid >= AID_PF13 && aid <= AID_PF21) || (aid >= AID_PF22 && aid <= AID_PF24))
        return true;
    switch (aid) {
    case AID_NO:
    case AID_ENTER:
    case AID_PA1:
    case AID_PA2:
    case AID_PA3:
    case AID_CLEAR:
    case AID_SELECT:
        return true;
    default:
        return false;
    }
}

bool FieldAttribute(const Scb& scb, int32_t pos, uint8_t& attribute) {
    // Only SF, SFE and MF place attributes, and they mark the screen formatted.
    if (!(scb.clientState & CLIENT_FORMATTED))
        return false;
    const int32_t size = Size(scb);
    if (pos < 0 || pos >= size)
        return false;
    for (int32_t k = 1, q = pos; k <= size; ++k) {
        q = q == 0 ? size - 1 : q - 1;
        if (scb.attributes[q]) {
            attribute = scb.attributes[q];
            return true;
        }
    }
    return false;
}

WriteResult HostWrite(Scb& scb, const CodePage& page, const uint8_t* record, size_t length,
                      TraceOut& trace) {
    return Command(scb, page, record, length, trace, false);
}

StopReason UserInput(Scb& s, const CodePage& page, const uint8_t* in, size_t n, uint8_t* secret) {
    if (n == 0)
        return StopReason::End; // a short read: the AID alone
    if (n < 2)
        return StopReason::ShortOperand;
    const int32_t size = Size(s);
    const int32_t cursor = DecodeAddress(in[0], in[1]);
    if (cursor < size)
        SetCursor(s, cursor);
    int32_t pos = 0;
    uint8_t a = 0;
    bool hidden = FieldAttribute(s, 0, a) && NonDisplay(a);
    bool inField = false;
    size_t i = 2;
    while (i < n) {
        if (in[i] == ORDER_SBA) {
            if (inField)
                BlankRestOfField(s, pos, size);
            if (n - i < 3)
                return StopReason::ShortOperand;
            const int32_t at = DecodeAddress(in[i + 1], in[i + 2]);
            if (at >= size)
                return StopReason::BadAddress;
            pos = at;
            hidden = FieldAttribute(s, at, a) && NonDisplay(a);
            inField = true;
            i += 3;
            continue;
        }
        s.screen[pos] = hidden ? ' ' : page[in[i]];
        if (hidden && secret)
            secret[i] = 1;
        pos = Next(pos, size);
        ++i;
    }
    if (inField)
        BlankRestOfField(s, pos, size);
    return StopReason::End;
}

} // namespace qor::tn
