// Binds lx2API's exports by name at run time, the way its users load it; the calls below
// keep the export names so that callers read like the library's own interface.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace lx2 {

struct Api {
    HMODULE module;
    int(WINAPI* CloseSession)(int);
    HANDLE(WINAPI* Connect)(int);
    int(WINAPI* DeregisterAll)(int);
    int(WINAPI* Deregister)(int, const char*);
    int(WINAPI* Disconnect)(int);
    int(WINAPI* Get)(int, HANDLE, void**, int*);
    int(WINAPI* GetLastError)();
    const char*(WINAPI* GetVersion)();
    int(WINAPI* OpenSession)(int, int);
    int(WINAPI* Put)(int, HANDLE, const void*, int);
    int(WINAPI* Register)(int, const char*, uint32_t, uint32_t, HWND, uint32_t, int, int*);
    HWND(WINAPI* StartMgr)();
    int(WINAPI* Update)(int, int, uint32_t, uint32_t, HWND, uint32_t, int);
};

template <typename T> void BindOne(HMODULE m, T& slot, const char* name) {
    slot = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m, name)));
    if (!slot) {
        std::fprintf(stderr, "LX2API export %s missing\n", name);
        std::abort();
    }
}

inline const Api& Bind() {
    static const Api api = [] {
        Api a{};
        a.module = LoadLibraryA("LX2API");
        if (!a.module) {
            std::fprintf(stderr, "LX2API not loaded: %lu\n", ::GetLastError());
            std::abort();
        }
        BindOne(a.module, a.CloseSession, "SDSCloseSession");
        BindOne(a.module, a.Connect, "SDSConnect");
        BindOne(a.module, a.DeregisterAll, "SDSDeregisterAllApplications");
        BindOne(a.module, a.Deregister, "SDSDeregisterApplication");
        BindOne(a.module, a.Disconnect, "SDSDisconnect");
        BindOne(a.module, a.Get, "SDSGet");
        BindOne(a.module, a.GetLastError, "SDSGetLastError");
        BindOne(a.module, a.GetVersion, "SDSGetVersion");
        BindOne(a.module, a.OpenSession, "SDSOpenSession");
        BindOne(a.module, a.Put, "SDSPut");
        BindOne(a.module, a.Register, "SDSRegisterApplication");
        BindOne(a.module, a.StartMgr, "SDSStartSDSMgr");
        BindOne(a.module, a.Update, "SDSUpdateApplication");
        return a;
    }();
    return api;
}

inline int SDSCloseSession(int s) {
    return Bind().CloseSession(s);
}
inline HANDLE SDSConnect(int s) {
    return Bind().Connect(s);
}
inline int SDSDeregisterAllApplications(int s) {
    return Bind().DeregisterAll(s);
}
inline int SDSDeregisterApplication(int s, const char* n) {
    return Bind().Deregister(s, n);
}
inline int SDSDisconnect(int s) {
    return Bind().Disconnect(s);
}
inline int SDSGet(int s, HANDLE p, void** r, int* l) {
    return Bind().Get(s, p, r, l);
}
inline int SDSGetLastError() {
    return Bind().GetLastError();
}
inline const char* SDSGetVersion() {
    return Bind().GetVersion();
}
inline int SDSOpenSession(int u, int t) {
    return Bind().OpenSession(u, t);
}
inline int SDSPut(int s, HANDLE p, const void* d, int l) {
    return Bind().Put(s, p, d, l);
}
inline int SDSRegisterApplication(int s, const char* n, uint32_t f, uint32_t im, HWND ih,
                                  uint32_t em, int minDL, int* key) {
    return Bind().Register(s, n, f, im, ih, em, minDL, key);
}
inline HWND SDSStartSDSMgr() {
    return Bind().StartMgr();
}
inline int SDSUpdateApplication(int s, int k, uint32_t f, uint32_t im, HWND ih, uint32_t em,
                                int minDL) {
    return Bind().Update(s, k, f, im, ih, em, minDL);
}

} // namespace lx2
