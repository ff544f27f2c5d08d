// Calls a library entry with up to four 32-bit arguments and measures how many bytes of
// arguments the entry itself removed from the stack: 0 for a plain C entry, 4 per argument
// for a stdcall one. A caller that assumes the wrong one is that many bytes off.
#pragma once

#include <cstdint>

namespace entry_call {

struct Result {
    uint32_t value;  // the entry's result (eax)
    uint32_t popped; // bytes the entry removed
};

inline Result Call(const void* entry, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0,
                   uint32_t a3 = 0) {
    struct Frame {
        const void* entry;
        uint32_t args[4];
        uint32_t popped;
        uint32_t value;
    } f{entry, {a0, a1, a2, a3}, 0, 0};
    // esi and edi survive the call under both conventions; four slots are always pushed and
    // removed by us, so whatever the entry pops shows as the distance esp moved.
    asm volatile("movl %%esp, %%esi\n\t"
                 "pushl 16(%%edi)\n\t"
                 "pushl 12(%%edi)\n\t"
                 "pushl 8(%%edi)\n\t"
                 "pushl 4(%%edi)\n\t"
                 "call *(%%edi)\n\t"
                 "addl $16, %%esp\n\t"
                 "movl %%eax, 24(%%edi)\n\t"
                 "movl %%esp, %%eax\n\t"
                 "subl %%esi, %%eax\n\t"
                 "movl %%eax, 20(%%edi)\n\t"
                 "movl %%esi, %%esp\n\t"
                 :
                 : "D"(&f)
                 : "eax", "ecx", "edx", "esi", "memory", "cc");
    return {f.value, f.popped};
}

template <typename T> uint32_t Arg(T* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

} // namespace entry_call
