#include "scb.h"

#include <cstring>

namespace qor::tn {

Scb::Scb() {
    std::memset(screen, ' ', sizeof screen);
}

bool AlternateGeometry(const char* terminalType, const ScreenGeometry& current,
                       ScreenGeometry& out) {
    char t[11] = {};
    std::strncpy(t, terminalType ? terminalType : "", 10);
    if (std::strcmp(t, "IBM-DYNAMI") == 0) {
        out = {current.rows, current.columns, kScreenBytes};
        return true;
    }
    if (std::strncmp(t, "IBM-3278-", 9) == 0 || std::strncmp(t, "IBM-3279-", 9) == 0) {
        switch (t[9]) {
        case '2':
            out = {24, 80, 1920};
            return true;
        case '3':
            out = {32, 80, 2560};
            return true;
        case '4':
            out = {43, 80, 3440};
            return true;
        case '5':
            out = {27, 132, 3564};
            return true;
        default:
            break;
        }
    }
    out = current;
    return false;
}

void ClearScreen(Scb& scb) {
    int32_t n = scb.bufferSize;
    if (n < 0)
        n = 0;
    if (n > kScreenBytes)
        n = kScreenBytes;
    std::memset(scb.screen, ' ', size_t(n));
    std::memset(scb.attributes, 0, size_t(n));
}

void SetDefaultGeometry(Scb& scb) {
    scb.rows = 24;
    scb.columns = 80;
    scb.bufferSize = 1920;
}

void SetAlternateGeometry(Scb& scb) {
    ScreenGeometry g;
    AlternateGeometry(scb.terminalType, {scb.rows, scb.columns, scb.bufferSize}, g);
    scb.rows = g.rows;
    scb.columns = g.columns;
    scb.bufferSize = g.bufferSize;
}

void SetCursor(Scb& scb, int32_t offset) {
    if (offset < 0 || scb.columns <= 0)
        offset = 0;
    scb.cursorOffset = offset;
    scb.cursorRow = scb.columns > 0 ? offset / scb.columns + 1 : 1;
    scb.cursorColumn = scb.columns > 0 ? offset % scb.columns + 1 : 1;
}

void PutText(Scb& scb, int32_t row, int32_t column, const char* text) {
    int64_t pos = int64_t(scb.columns) * (row - 1) + (column - 1);
    for (; *text; ++text, ++pos) {
        if (pos < 0 || pos >= kScreenBytes)
            return;
        scb.screen[pos] = uint8_t(*text);
    }
}

} // namespace qor::tn
