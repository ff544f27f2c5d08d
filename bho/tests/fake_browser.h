// A browser as the helper object sees it, for tests that play the browser: IWebBrowser2
// (its window and ready state; every other member answers E_NOTIMPL), its connection-point
// container and the one connection point of the browser's events. It counts its own
// references and the connections made to it, and fires events at the connected sink.
#pragma once

#include <windows.h>

#include <exdisp.h>
#include <ocidl.h>

#include <vector>

class FakeBrowser final : public IWebBrowser2,
                          public IConnectionPointContainer,
                          public IConnectionPoint {
public:
    struct Options {
        bool container = true;      // answers IConnectionPointContainer
        HRESULT hwnd_result = S_OK; // of get_HWND
        HWND hwnd = nullptr;
        READYSTATE ready = READYSTATE_COMPLETE;
        HRESULT advise_result = S_OK; // a failure refuses every connection
    };
    explicit FakeBrowser(const Options& o) : o_(o) {}
    ~FakeBrowser();

    // The browser as the site it is handed as.
    IUnknown* site() { return static_cast<IWebBrowser2*>(this); }
    LONG refs() const { return refs_; }
    int advises() const { return advises_; }
    int unadvises() const { return unadvises_; }
    bool connected() const { return sink_ != nullptr; }
    void set_ready(READYSTATE r) { o_.ready = r; }
    // Calls the sink's Invoke with the arguments in their declared order.
    HRESULT Fire(DISPID id, const std::vector<VARIANT>& args = {});
    HRESULT FireWithoutParams(DISPID id);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&refs_)); }
    // Lives on the test's stack: the count is only watched.
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(InterlockedDecrement(&refs_)); }

    HRESULT STDMETHODCALLTYPE get_HWND(SHANDLE_PTR* hwnd) override;
    HRESULT STDMETHODCALLTYPE get_ReadyState(READYSTATE* state) override;

    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** e) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** cp) override;

    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** c) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** e) override;

#define QOR_STUB(name, params)                                                                 \
    HRESULT STDMETHODCALLTYPE name params override { return E_NOTIMPL; }
    QOR_STUB(GetTypeInfoCount, (UINT*))
    QOR_STUB(GetTypeInfo, (UINT, LCID, ITypeInfo**))
    QOR_STUB(GetIDsOfNames, (REFIID, LPOLESTR*, UINT, LCID, DISPID*))
    QOR_STUB(Invoke, (DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*))
    QOR_STUB(GoBack, ())
    QOR_STUB(GoForward, ())
    QOR_STUB(GoHome, ())
    QOR_STUB(GoSearch, ())
    QOR_STUB(Navigate, (BSTR, VARIANT*, VARIANT*, VARIANT*, VARIANT*))
    QOR_STUB(Refresh, ())
    QOR_STUB(Refresh2, (VARIANT*))
    QOR_STUB(Stop, ())
    QOR_STUB(get_Application, (IDispatch**))
    QOR_STUB(get_Parent, (IDispatch**))
    QOR_STUB(get_Container, (IDispatch**))
    QOR_STUB(get_Document, (IDispatch**))
    QOR_STUB(get_TopLevelContainer, (VARIANT_BOOL*))
    QOR_STUB(get_Type, (BSTR*))
    QOR_STUB(get_Left, (LONG*))
    QOR_STUB(put_Left, (LONG))
    QOR_STUB(get_Top, (LONG*))
    QOR_STUB(put_Top, (LONG))
    QOR_STUB(get_Width, (LONG*))
    QOR_STUB(put_Width, (LONG))
    QOR_STUB(get_Height, (LONG*))
    QOR_STUB(put_Height, (LONG))
    QOR_STUB(get_LocationName, (BSTR*))
    QOR_STUB(get_LocationURL, (BSTR*))
    QOR_STUB(get_Busy, (VARIANT_BOOL*))
    QOR_STUB(Quit, ())
    QOR_STUB(ClientToWindow, (int*, int*))
    QOR_STUB(PutProperty, (BSTR, VARIANT))
    QOR_STUB(GetProperty, (BSTR, VARIANT*))
    QOR_STUB(get_Name, (BSTR*))
    QOR_STUB(get_FullName, (BSTR*))
    QOR_STUB(get_Path, (BSTR*))
    QOR_STUB(get_Visible, (VARIANT_BOOL*))
    QOR_STUB(put_Visible, (VARIANT_BOOL))
    QOR_STUB(get_StatusBar, (VARIANT_BOOL*))
    QOR_STUB(put_StatusBar, (VARIANT_BOOL))
    QOR_STUB(get_StatusText, (BSTR*))
    QOR_STUB(put_StatusText, (BSTR))
    QOR_STUB(get_ToolBar, (int*))
    QOR_STUB(put_ToolBar, (int))
    QOR_STUB(get_MenuBar, (VARIANT_BOOL*))
    QOR_STUB(put_MenuBar, (VARIANT_BOOL))
    QOR_STUB(get_FullScreen, (VARIANT_BOOL*))
    QOR_STUB(put_FullScreen, (VARIANT_BOOL))
    QOR_STUB(Navigate2, (VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*))
    QOR_STUB(QueryStatusWB, (OLECMDID, OLECMDF*))
    QOR_STUB(ExecWB, (OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*))
    QOR_STUB(ShowBrowserBar, (VARIANT*, VARIANT*, VARIANT*))
    QOR_STUB(get_Offline, (VARIANT_BOOL*))
    QOR_STUB(put_Offline, (VARIANT_BOOL))
    QOR_STUB(get_Silent, (VARIANT_BOOL*))
    QOR_STUB(put_Silent, (VARIANT_BOOL))
    QOR_STUB(get_RegisterAsBrowser, (VARIANT_BOOL*))
    QOR_STUB(put_RegisterAsBrowser, (VARIANT_BOOL))
    QOR_STUB(get_RegisterAsDropTarget, (VARIANT_BOOL*))
    QOR_STUB(put_RegisterAsDropTarget, (VARIANT_BOOL))
    QOR_STUB(get_TheaterMode, (VARIANT_BOOL*))
    QOR_STUB(put_TheaterMode, (VARIANT_BOOL))
    QOR_STUB(get_AddressBar, (VARIANT_BOOL*))
    QOR_STUB(put_AddressBar, (VARIANT_BOOL))
    QOR_STUB(get_Resizable, (VARIANT_BOOL*))
    QOR_STUB(put_Resizable, (VARIANT_BOOL))
#undef QOR_STUB

private:
    Options o_;
    LONG refs_ = 1;
    IDispatch* sink_ = nullptr;
    DWORD cookie_ = 0;
    int advises_ = 0, unadvises_ = 0;
};

// A site that is no browser: it answers IUnknown alone.
class PlainSite final : public IUnknown {
public:
    LONG refs() const { return refs_; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(InterlockedDecrement(&refs_)); }

private:
    LONG refs_ = 1;
};

// A VT_I4 or VT_BSTR argument (the text owned by the caller's list until Clear).
VARIANT I4(LONG v);
VARIANT I2(SHORT v);
VARIANT Text(const wchar_t* s);
void Clear(std::vector<VARIANT>& args);
