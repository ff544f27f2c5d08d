// The parts every COM object of an in-process server shares: the module's lock count
// (objects alive and server locks, read by DllCanUnloadNow), one reference count per
// object, and a class factory for one class.
#pragma once

#include <windows.h>

#include <objbase.h>

#include <new>

namespace qfw {

// Objects alive plus IClassFactory::LockServer locks of this module.
class ModuleLocks {
public:
    static void Lock() { InterlockedIncrement(&count_); }
    static void Unlock() { InterlockedDecrement(&count_); }
    static LONG Count() { return count_; }
    // S_OK when nothing keeps the module, else S_FALSE.
    static HRESULT CanUnload() { return count_ == 0 ? S_OK : S_FALSE; }

private:
    static inline LONG count_ = 0;
};

// Reference count of one object; the module stays locked while the object lives. The
// derived class lists QFW_COM_REFCOUNT among its members and writes its QueryInterface.
class ComRefCount {
protected:
    ComRefCount() { ModuleLocks::Lock(); }
    virtual ~ComRefCount() { ModuleLocks::Unlock(); }
    ComRefCount(const ComRefCount&) = delete;
    ComRefCount& operator=(const ComRefCount&) = delete;

    ULONG AddRefImpl() { return ULONG(InterlockedIncrement(&refs_)); }
    ULONG ReleaseImpl() {
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) {
            // A destructor that disconnects can be called back (AddRef, Release) by the
            // peer it lets go of: those calls must not reach zero a second time.
            refs_ = kDestroying;
            delete this;
        }
        return ULONG(n);
    }

private:
    static constexpr LONG kDestroying = 0x40000000;
    LONG refs_ = 0;
};

#define QFW_COM_REFCOUNT                                                                       \
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }                          \
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

// Sets *out to `self` as the interface I with a reference; the usual body of a
// QueryInterface branch.
template <class I> HRESULT ComAnswer(I* self, void** out) {
    self->AddRef();
    *out = self;
    return S_OK;
}

// The class factory of class T (default-constructible, derived from ComRefCount).
template <class T> class ClassFactory final : public IClassFactory, public ComRefCount {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory))
            return ComAnswer(static_cast<IClassFactory*>(this), out);
        return E_NOINTERFACE;
    }
    QFW_COM_REFCOUNT

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        T* object = new (std::nothrow) T;
        if (!object)
            return E_OUTOFMEMORY;
        // The reference held across QueryInterface frees the object when it fails.
        object->AddRef();
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock)
            ModuleLocks::Lock();
        else
            ModuleLocks::Unlock();
        return S_OK;
    }
};

// The body of DllGetClassObject for a server of the one class T with class id `ours`.
template <class T> HRESULT GetClassObject(REFCLSID ours, REFCLSID wanted, REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(ours, wanted))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) ClassFactory<T>;
    if (!factory)
        return E_OUTOFMEMORY;
    factory->AddRef();
    const HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

} // namespace qfw
