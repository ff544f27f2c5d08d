#include "browser_helper.h"

#include <exdispid.h>

CBrowserHelperObject::~CBrowserHelperObject() {
    ReleaseBrowser();
}

HRESULT CBrowserHelperObject::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IObjectWithSite))
        return qfw::ComAnswer(static_cast<IObjectWithSite*>(this), out);
    // The browser's connection point asks for its event interface by its own id.
    if (IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, DIID_DWebBrowserEvents2))
        return qfw::ComAnswer(static_cast<IDispatch*>(this), out);
    return E_NOINTERFACE;
}

HRESULT CBrowserHelperObject::SetSite(IUnknown* site) {
    // Dropping the connection can release the browser's last reference to us.
    qfw::ComPtr<CBrowserHelperObject> self = qfw::ComPtr<CBrowserHelperObject>::Retain(this);
    ReleaseBrowser();
    if (!site)
        return S_OK;
    if (FAILED(site->QueryInterface(IID_IWebBrowser2, browser_.put_void())) || !browser_) {
        browser_.reset();
        return E_INVALIDARG;
    }
    if (FAILED(browser_->QueryInterface(IID_IConnectionPointContainer, container_.put_void())) ||
        !container_) {
        ReleaseBrowser();
        return E_POINTER;
    }
    SHANDLE_PTR hwnd = 0;
    if (SUCCEEDED(browser_->get_HWND(&hwnd)))
        window_ = reinterpret_cast<HWND>(hwnd);
    for (int i = 0; i < zbho::kMessageCount; ++i)
        messages_[i] = RegisterWindowMessageA(zbho::kMessageNames[i]);
    state_ = {};
    const HRESULT hr = Connect();
    if (FAILED(hr))
        ReleaseBrowser();
    return hr;
}

HRESULT CBrowserHelperObject::GetSite(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!browser_)
        return E_FAIL;
    return browser_->QueryInterface(iid, out);
}

HRESULT CBrowserHelperObject::GetTypeInfoCount(UINT* count) {
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CBrowserHelperObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info)
        *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT CBrowserHelperObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT CBrowserHelperObject::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                     EXCEPINFO*, UINT*) {
    // The quit event's Unadvise can release the browser's last reference to us.
    qfw::ComPtr<CBrowserHelperObject> self = qfw::ComPtr<CBrowserHelperObject>::Retain(this);
    zbho::Event e;
    e.dispid = id;
    e.has_params = params != nullptr;
    if (params && params->rgvarg) {
        e.arg_count = params->cArgs;
        for (UINT i = 0; i < 2 && i < params->cArgs; ++i) {
            e.args[i].type = params->rgvarg[i].vt;
            if (params->rgvarg[i].vt == VT_I4)
                e.args[i].value = params->rgvarg[i].lVal;
        }
    }
    const zbho::EventAction a = zbho::DecideEvent(e, state_);
    if (a.invalid)
        return E_INVALIDARG;
    if (a.disconnect)
        Disconnect();
    if (a.has_message)
        Deliver(a.message, a.send);
    if (a.ask_ready_state)
        CheckReadyState();
    return S_OK;
}

HRESULT CBrowserHelperObject::Connect() {
    if (!container_)
        return E_POINTER;
    qfw::ComPtr<IConnectionPoint> point;
    HRESULT hr = container_->FindConnectionPoint(DIID_DWebBrowserEvents2, point.put());
    if (FAILED(hr))
        return hr;
    if (!point)
        return E_POINTER;
    DWORD cookie = 0;
    hr = point->Advise(static_cast<IDispatch*>(this), &cookie);
    if (FAILED(hr))
        return hr;
    cookie_ = cookie;
    connected_ = true;
    return S_OK;
}

void CBrowserHelperObject::Disconnect() {
    if (!connected_ || !container_)
        return;
    connected_ = false;
    qfw::ComPtr<IConnectionPoint> point;
    if (SUCCEEDED(container_->FindConnectionPoint(DIID_DWebBrowserEvents2, point.put())) && point)
        point->Unadvise(cookie_);
    cookie_ = 0;
}

void CBrowserHelperObject::ReleaseBrowser() {
    Disconnect();
    container_.reset();
    browser_.reset();
    window_ = nullptr;
}

void CBrowserHelperObject::CheckReadyState() {
    READYSTATE state = READYSTATE_UNINITIALIZED;
    zbho::Msg m;
    if (browser_ && SUCCEEDED(browser_->get_ReadyState(&state)) &&
        zbho::ReadyStateMessage(int32_t(state), m))
        Deliver(m, false);
}

void CBrowserHelperObject::Deliver(zbho::Msg m, bool send) {
    const UINT id = messages_[int(m)];
    // A post to no window would become a message of this thread's queue; a failed
    // registration has no message to post.
    if (!window_ || id == 0)
        return;
    if (send)
        SendMessageA(window_, id, 0, 0);
    else
        PostMessageA(window_, id, 0, 0);
}
