// The browser helper object: sited in one browser window, it listens to the browser's
// events and turns them into the registered messages that it posts (one it sends) to the
// browser's top-level window, where the hook library and the behaviour modules see them.
#pragma once

#include <windows.h>

#include <exdisp.h>
#include <ocidl.h>

#include "bho_names.h"
#include "com_object.h"
#include "com_ptr.h"
#include "event_rule.h"

class CBrowserHelperObject final : public IObjectWithSite,
                                   public IDispatch,
                                   public qfw::ComRefCount {
public:
    CBrowserHelperObject() = default;
    ~CBrowserHelperObject() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    QFW_COM_REFCOUNT

    // The browser, when sited; NULL lets the browser go.
    HRESULT STDMETHODCALLTYPE SetSite(IUnknown* site) override;
    HRESULT STDMETHODCALLTYPE GetSite(REFIID iid, void** out) override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override;
    // One event of the browser's event interface.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* arg_error) override;

private:
    HRESULT Connect();
    void Disconnect();
    // Disconnects and lets go of the browser and its connection points.
    void ReleaseBrowser();
    void CheckReadyState();
    void Deliver(zbho::Msg m, bool send);

    qfw::ComPtr<IWebBrowser2> browser_;
    qfw::ComPtr<IConnectionPointContainer> container_;
    DWORD cookie_ = 0;
    bool connected_ = false;
    HWND window_ = nullptr;
    UINT messages_[zbho::kMessageCount] = {};
    zbho::EventState state_;
};
