// Zytbho.dll: the in-process server of the one class CBrowserHelperObject.
#include <windows.h>

#include <olectl.h>

#include "browser_helper.h"
#include "registry_win32.h"

namespace {

// {4D83F060-A31C-11D6-9BAD-00B0D07BF38B}, kClassId as a GUID.
constexpr CLSID kClsid = {0x4D83F060, 0xA31C, 0x11D6, {0x9B, 0xAD, 0x00, 0xB0, 0xD0, 0x7B, 0xF3, 0x8B}};

class CZytbhoApp {
public:
    void InitInstance(HINSTANCE instance) {
        instance_ = instance;
        // Browser threads come and go; none of them needs us told.
        DisableThreadLibraryCalls(instance);
    }
    HINSTANCE instance() const { return instance_; }

private:
    HINSTANCE instance_ = nullptr;
};

CZytbhoApp theApp;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        theApp.InitInstance(instance);
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return qfw::ModuleLocks::CanUnload();
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return qfw::GetClassObject<CBrowserHelperObject>(kClsid, clsid, iid, out);
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(theApp.instance(), path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return SELFREG_E_CLASS;
    return zbho::RegisterServer(zbho::SystemRegistryPort(), path) ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return zbho::UnregisterServer(zbho::SystemRegistryPort()) ? S_OK : SELFREG_E_CLASS;
}
