// Entry points of the two outside libraries of the socket data service that the installer
// front end calls: the installer library LX2LSPIN.DLL and the layered provider LX2LSP.DLL.
// Both are loaded by name; every entry is stdcall and exported under its plain name.
#pragma once

#include <cstdint>

namespace sds {

inline constexpr char kInstallerLibrary[] = "LX2LSPIN.DLL";
inline constexpr char kProviderLibrary[] = "LX2LSP.DLL";

extern "C" {
typedef int32_t(__stdcall* InstallLspFn)();
typedef int32_t(__stdcall* UninstInitializeFn)(int32_t, int32_t, int32_t);
typedef int32_t(__stdcall* CheckOsLevelFn)();
typedef int32_t(__stdcall* ProviderTraceFn)();
}

} // namespace sds
