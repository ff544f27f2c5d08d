// Installer front end of the layered provider: selects one entry point of the installer
// library or of the provider, calls it and reports a missing library or entry point.
#include "entry_points.h"
#include "handle.h"
#include "installer_options.h"
#include "provider_installer.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

using namespace sds;

namespace {

// Each line reaches the file at once: a run killed after its time-out keeps what it said.
void Print(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

// The current folder leaves the search for what the outside libraries load themselves.
void LeaveCurrentFolderOutOfTheSearch() {
    typedef BOOL(WINAPI * SetDllDirectoryFn)(LPCSTR);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto set = qfw::EntryPoint<SetDllDirectoryFn>(kernel, "SetDllDirectoryA");
    if (set)
        set("");
}

// The search order without the current folder and the search path: our own folder, the
// system folder, the Windows folder. Each by full path, so that no other folder is tried.
HMODULE LoadOutsideLibrary(const char* name) {
    if (HMODULE m = qfw::LoadProgramLibrary(name))
        return m;
    if (HMODULE m = qfw::LoadSystemLibrary(name))
        return m;
    char path[MAX_PATH] = {};
    const UINT n = GetWindowsDirectoryA(path, sizeof path);
    if (n == 0 || n + 1 + std::strlen(name) + 1 > sizeof path)
        return nullptr;
    std::strcat(path, "\\");
    std::strcat(path, name);
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

int Fail(const InstallerOption& o) {
    Print(o.missing);
    Print(o.terminating);
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    LeaveCurrentFolderOutOfTheSearch();
    const InstallerOption* o = SelectInstallerOption(argc, argv);
    if (!o) {
        Print(kUsageLine);
        return kExitUsage;
    }
    HMODULE installer = LoadOutsideLibrary(kInstallerLibrary);
    if (!installer) {
        Print(kNoInstallerLine);
        Print(kInstallTerminatingLine);
        return kExitNoInstaller;
    }
    if (o->library == InstallerLibrary::kInstaller) {
        if (o->threeZeros) {
            auto call = qfw::EntryPoint<UninstInitializeFn>(installer, o->entry);
            if (!call)
                return Fail(*o);
            call(0, 0, 0);
        } else {
            auto call = qfw::EntryPoint<InstallLspFn>(installer, o->entry);
            if (!call)
                return Fail(*o);
            call();
        }
        FreeLibrary(installer);
        return kExitCalled;
    }
    FreeLibrary(installer);
    auto call = qfw::EntryPoint<ProviderTraceFn>(LoadOutsideLibrary(kProviderLibrary), o->entry);
    if (!call)
        return Fail(*o);
    call();
    return kExitCalled;
}
