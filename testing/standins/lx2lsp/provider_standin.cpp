// Stand-in for the layered provider LX2LSP.DLL, as far as the installer front end meets
// it: the two trace switches, recorded.
#include "lx2lsp_record.h"

#include <cstdint>

extern "C" {

int32_t __stdcall SDSStartTrace() {
    lx2standin::Call("SDSStartTrace", "SDSStartTrace");
    return 0;
}

int32_t __stdcall SDSStopTrace() {
    lx2standin::Call("SDSStopTrace", "SDSStopTrace");
    return 0;
}
}
