// Zytbho.dll loaded from the program's own folder, with its four exports bound as a
// browser's COM runtime would call them.
#pragma once

#include <windows.h>

#include <objbase.h>

#include <string>

struct ServerEntries {
    using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    using PlainFn = HRESULT(STDAPICALLTYPE*)();

    HMODULE dll = nullptr;
    GetClassObjectFn get_class_object = nullptr;
    PlainFn can_unload = nullptr, register_server = nullptr, unregister_server = nullptr;

    static std::string Folder() {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, sizeof path);
        std::string p = path;
        return p.substr(0, p.rfind('\\') + 1);
    }
    // false when the library or one of the exports is missing.
    bool Load() {
        dll = LoadLibraryA((Folder() + "Zytbho.dll").c_str());
        if (!dll)
            return false;
        Bind(get_class_object, "DllGetClassObject");
        Bind(can_unload, "DllCanUnloadNow");
        Bind(register_server, "DllRegisterServer");
        Bind(unregister_server, "DllUnregisterServer");
        return get_class_object && can_unload && register_server && unregister_server;
    }
    void Unload() {
        if (dll)
            FreeLibrary(dll);
        dll = nullptr;
    }

private:
    template <class F> void Bind(F& slot, const char* name) {
        slot = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
    }
};
