#include "fake_browser.h"

#include <exdispid.h>
#include <olectl.h>

#include <algorithm>

FakeBrowser::~FakeBrowser() {
    if (sink_)
        sink_->Release();
}

HRESULT FakeBrowser::Fire(DISPID id, const std::vector<VARIANT>& args) {
    if (!sink_)
        return E_UNEXPECTED;
    // The argument array holds the last argument first.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS p{reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
    // Like Wine's own connection points, the sink is not held for the call: an Unadvise
    // inside it lets go of the connection's reference at once.
    return sink_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &p, nullptr, nullptr,
                         nullptr);
}

HRESULT FakeBrowser::FireWithoutParams(DISPID id) {
    if (!sink_)
        return E_UNEXPECTED;
    return sink_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, nullptr, nullptr,
                         nullptr, nullptr);
}

HRESULT FakeBrowser::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, IID_IWebBrowser) || IsEqualIID(iid, IID_IWebBrowserApp) ||
        IsEqualIID(iid, IID_IWebBrowser2))
        *out = static_cast<IWebBrowser2*>(this);
    else if (o_.container && IsEqualIID(iid, IID_IConnectionPointContainer))
        *out = static_cast<IConnectionPointContainer*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT FakeBrowser::get_HWND(SHANDLE_PTR* hwnd) {
    if (!hwnd)
        return E_POINTER;
    *hwnd = FAILED(o_.hwnd_result) ? 0 : reinterpret_cast<SHANDLE_PTR>(o_.hwnd);
    return o_.hwnd_result;
}

HRESULT FakeBrowser::get_ReadyState(READYSTATE* state) {
    if (!state)
        return E_POINTER;
    *state = o_.ready;
    return S_OK;
}

HRESULT FakeBrowser::EnumConnectionPoints(IEnumConnectionPoints** e) {
    if (e)
        *e = nullptr;
    return E_NOTIMPL;
}

HRESULT FakeBrowser::FindConnectionPoint(REFIID iid, IConnectionPoint** cp) {
    if (!cp)
        return E_POINTER;
    *cp = nullptr;
    if (!IsEqualIID(iid, DIID_DWebBrowserEvents2))
        return CONNECT_E_NOCONNECTION;
    *cp = this;
    AddRef();
    return S_OK;
}

HRESULT FakeBrowser::GetConnectionInterface(IID* iid) {
    if (!iid)
        return E_POINTER;
    *iid = DIID_DWebBrowserEvents2;
    return S_OK;
}

HRESULT FakeBrowser::GetConnectionPointContainer(IConnectionPointContainer** c) {
    if (!c)
        return E_POINTER;
    *c = this;
    AddRef();
    return S_OK;
}

HRESULT FakeBrowser::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie)
        return E_POINTER;
    if (FAILED(o_.advise_result))
        return o_.advise_result;
    if (sink_)
        return CONNECT_E_ADVISELIMIT;
    // The browser asks the sink for its event interface by that interface's own id.
    IDispatch* d = nullptr;
    if (FAILED(sink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&d))) || !d)
        return CONNECT_E_CANNOTCONNECT;
    sink_ = d;
    cookie_ = DWORD(++advises_) + 100;
    *cookie = cookie_;
    return S_OK;
}

HRESULT FakeBrowser::Unadvise(DWORD cookie) {
    if (!sink_ || cookie != cookie_)
        return CONNECT_E_NOCONNECTION;
    ++unadvises_;
    IDispatch* d = sink_;
    sink_ = nullptr;
    d->Release();
    return S_OK;
}

HRESULT FakeBrowser::EnumConnections(IEnumConnections** e) {
    if (e)
        *e = nullptr;
    return E_NOTIMPL;
}

HRESULT PlainSite::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown))
        return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
}

VARIANT I4(LONG v) {
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_I4;
    r.lVal = v;
    return r;
}

VARIANT I2(SHORT v) {
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_I2;
    r.iVal = v;
    return r;
}

VARIANT Text(const wchar_t* s) {
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_BSTR;
    r.bstrVal = SysAllocString(s);
    return r;
}

void Clear(std::vector<VARIANT>& args) {
    for (VARIANT& v : args)
        VariantClear(&v);
    args.clear();
}
