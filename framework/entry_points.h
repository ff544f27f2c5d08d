// Binds a library's optional entry points by name into typed function pointers. An entry
// point the library lacks stays null: absent is a normal state, each caller decides.
#pragma once

#include <windows.h>

#include <type_traits>

namespace qfw {

// The entry point `name` of `library` as a `Fn` (a function pointer type), or null.
template <typename Fn> Fn EntryPoint(HMODULE library, const char* name) {
    static_assert(std::is_pointer_v<Fn> && std::is_function_v<std::remove_pointer_t<Fn>>,
                  "an entry point binds to a function pointer");
    if (!library)
        return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// Binds `slot` (its type is the pointer's type); true when the library has the entry point.
template <typename Fn> bool BindEntryPoint(HMODULE library, const char* name, Fn& slot) {
    slot = EntryPoint<Fn>(library, name);
    return slot != nullptr;
}

} // namespace qfw
