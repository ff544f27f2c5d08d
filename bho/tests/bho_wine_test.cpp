// Zytbho.dll in a test program that plays the browser: it registers and unregisters the
// server, gets its class factory, sites the object in a fake browser whose window belongs
// to this thread, fires the browser's events at it and reads the messages back.
//
// WINE DIFFERS: Wine's own browser loads no browser helper objects, so no test can watch
// Wine's browser site the object; the fake browser below does what a browser does (site,
// events, quit, unsite). Wine's WebBrowser control still serves as a second, real site.
#include <gtest/gtest.h>

#include <windows.h>

#include <exdisp.h>
#include <exdispid.h>
#include <objbase.h>
#include <olectl.h>
#include <ocidl.h>

#include "fake_browser.h"
#include "server_entries.h"

#include <string>
#include <vector>

namespace {

const char kClassIdText[] = "{4D83F060-A31C-11D6-9BAD-00B0D07BF38B}";
const char kHelpers[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
const char kForeignHelper[] = "{0E5CBF21-D15F-11D0-8301-00AA005B4383}";
// The message names, as the behaviour modules spell them.
const char* const kNames[] = {
    "WM_ZYT_ON_QUIT",           "WM_ZYT_ON_DOCUMENTCOMPLETE", "WM_ZYT_ON_TITLEUPDATE",
    "WM_ZYT_ON_PROGRESSUPDATE", "WM_ZYT_ON_BEFORENAVIGATE",   "WM_ZYT_ON_BEGINDOWNLOAD",
    "WM_ZYT_ON_DOWNLOADCOMPLETE", "WM_ZYT_READYSTATE_INTERACTIVE", "WM_ZYT_READYSTATE_COMPLETE",
};

CLSID ClassId() {
    wchar_t w[64];
    MultiByteToWideChar(CP_ACP, 0, kClassIdText, -1, w, 64);
    CLSID id{};
    CLSIDFromString(w, &id);
    return id;
}

std::string NameOf(UINT msg) {
    for (const char* n : kNames)
        if (RegisterWindowMessageA(n) == msg)
            return n;
    return {};
}

// What the window saw sent to it, with the fake browser's state at that moment.
struct Sent {
    std::string name;
    bool browser_connected;
    LONG browser_refs;
};
std::vector<Sent> g_sent;
FakeBrowser* g_browser = nullptr;

LRESULT CALLBACK RecordingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    const std::string name = NameOf(msg);
    if (!name.empty()) {
        g_sent.push_back({name, g_browser && g_browser->connected(), g_browser ? g_browser->refs() : -1});
        return 0;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

HWND MakeWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "BhoTestBrowserFrame";
    RegisterClassA(&wc);
    return CreateWindowA(wc.lpszClassName, "Browser", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                         nullptr, wc.hInstance, nullptr);
}

// Our messages waiting in the queue for `window` (-1: for the thread alone), in order.
// A post to a window of this thread is in the queue when PostMessage returns.
std::string Posted(HWND window) {
    std::string out;
    MSG m;
    while (PeekMessageA(&m, window, 0, 0, PM_REMOVE)) {
        const std::string name = NameOf(m.message);
        if (!name.empty())
            out += name + " ";
        else
            DispatchMessageA(&m);
    }
    return out;
}

std::string SentNames() {
    std::string out;
    for (const Sent& s : g_sent)
        out += s.name + " ";
    return out;
}

struct Bho : ::testing::Test, ServerEntries {
    HWND window = nullptr;

    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_TRUE(Load());
        window = MakeWindow();
        ASSERT_NE(window, nullptr);
        Posted(window);
        g_sent.clear();
        g_browser = nullptr;
    }
    void TearDown() override {
        g_browser = nullptr;
        if (window)
            DestroyWindow(window);
        // Every test lets go of everything it made.
        if (can_unload) {
            EXPECT_EQ(can_unload(), S_OK);
        }
        Unload();
        CoUninitialize();
    }

    IObjectWithSite* NewObject() {
        IClassFactory* f = nullptr;
        EXPECT_EQ(get_class_object(ClassId(), IID_IClassFactory, reinterpret_cast<void**>(&f)), S_OK);
        if (!f)
            return nullptr;
        IObjectWithSite* o = nullptr;
        EXPECT_EQ(f->CreateInstance(nullptr, IID_IObjectWithSite, reinterpret_cast<void**>(&o)), S_OK);
        f->Release();
        return o;
    }
    FakeBrowser::Options At(HWND h) {
        FakeBrowser::Options o;
        o.hwnd = h;
        return o;
    }
};

// Our object's count as its AddRef and Release report it.
LONG Refs(IUnknown* u) {
    u->AddRef();
    return LONG(u->Release());
}

std::string ReadDefault(HKEY root, const std::string& path, const char* name = nullptr) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return "<no key>";
    char text[MAX_PATH] = {};
    DWORD size = sizeof text - 1, type = 0;
    const LONG rc = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(k);
    return rc == ERROR_SUCCESS ? std::string(text) : "<no value>";
}

bool KeyThere(HKEY root, const std::string& path) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return false;
    RegCloseKey(k);
    return true;
}

TEST_F(Bho, RegistrationIsReadBackAndRemovedKeepingAForeignHelper) {
    const std::string helpers = kHelpers, ours = helpers + "\\" + kClassIdText,
                      foreign = helpers + "\\" + kForeignHelper, cls = std::string("CLSID\\") + kClassIdText;
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, foreign.c_str(), &k), ERROR_SUCCESS);
    RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("Other helper"), 13);
    RegCloseKey(k);

    ASSERT_EQ(register_server(), S_OK);
    const std::string dll_path = Folder() + "Zytbho.dll";
    const struct {
        HKEY root;
        std::string path;
        const char* name;
        std::string value;
    } rows[] = {
        {HKEY_CLASSES_ROOT, "Zytbho.BrowserHelperObject.1", nullptr, "BrowserHelperObject Class"},
        {HKEY_CLASSES_ROOT, "Zytbho.BrowserHelperObject.1\\CLSID", nullptr, kClassIdText},
        {HKEY_CLASSES_ROOT, "Zytbho.BrowserHelperObject", nullptr, "BrowserHelperObject Class"},
        {HKEY_CLASSES_ROOT, "Zytbho.BrowserHelperObject\\CLSID", nullptr, kClassIdText},
        {HKEY_CLASSES_ROOT, "Zytbho.BrowserHelperObject\\CurVer", nullptr, "Zytbho.BrowserHelperObject.1"},
        {HKEY_CLASSES_ROOT, cls, nullptr, "BrowserHelperObject Class"},
        {HKEY_CLASSES_ROOT, cls + "\\ProgID", nullptr, "Zytbho.BrowserHelperObject.1"},
        {HKEY_CLASSES_ROOT, cls + "\\VersionIndependentProgID", nullptr, "Zytbho.BrowserHelperObject"},
        {HKEY_CLASSES_ROOT, cls + "\\Programmable", nullptr, "<no value>"},
        {HKEY_CLASSES_ROOT, cls + "\\InprocServer32", nullptr, dll_path},
        {HKEY_CLASSES_ROOT, cls + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {HKEY_CLASSES_ROOT, cls + "\\TypeLib", nullptr, "{4D83F05D-A31C-11D6-9BAD-00B0D07BF38B}"},
        {HKEY_LOCAL_MACHINE, ours, nullptr, "BrowserHelperObject Class"},
    };
    int i = 0;
    for (const auto& r : rows) {
        EXPECT_EQ(ReadDefault(r.root, r.path, r.name), r.value) << i << ": " << r.path;
        ++i;
    }

    // COM finds the server through the keys and makes the object.
    IObjectWithSite* o = nullptr;
    EXPECT_EQ(CoCreateInstance(ClassId(), nullptr, CLSCTX_INPROC_SERVER, IID_IObjectWithSite,
                               reinterpret_cast<void**>(&o)),
              S_OK);
    if (o)
        o->Release();
    CLSID from_progid{};
    EXPECT_EQ(CLSIDFromProgID(L"Zytbho.BrowserHelperObject", &from_progid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(from_progid, ClassId()));

    ASSERT_EQ(unregister_server(), S_OK);
    EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, ours));
    EXPECT_FALSE(KeyThere(HKEY_CLASSES_ROOT, cls));
    EXPECT_FALSE(KeyThere(HKEY_CLASSES_ROOT, "Zytbho.BrowserHelperObject.1"));
    EXPECT_FALSE(KeyThere(HKEY_CLASSES_ROOT, "Zytbho.BrowserHelperObject"));
    EXPECT_TRUE(KeyThere(HKEY_CLASSES_ROOT, "CLSID"));
    EXPECT_TRUE(KeyThere(HKEY_LOCAL_MACHINE, helpers));
    EXPECT_EQ(ReadDefault(HKEY_LOCAL_MACHINE, foreign), "Other helper");
    EXPECT_EQ(unregister_server(), S_OK); // nothing left is no error
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, foreign.c_str());
    CoFreeUnusedLibraries();
}

TEST_F(Bho, ClassFactoryCases) {
    const CLSID other = IID_IUnknown;
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(get_class_object(other, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(get_class_object(ClassId(), IID_IClassFactory, nullptr), E_POINTER);
    p = reinterpret_cast<void*>(1);
    EXPECT_EQ(get_class_object(ClassId(), IID_IObjectWithSite, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);

    IClassFactory* f = nullptr;
    ASSERT_EQ(get_class_object(ClassId(), IID_IClassFactory, reinterpret_cast<void**>(&f)), S_OK);
    PlainSite outer;
    const struct {
        const char* what;
        IUnknown* outer;
        const IID* iid;
        HRESULT result;
    } rows[] = {
        {"IUnknown", nullptr, &IID_IUnknown, S_OK},
        {"IObjectWithSite", nullptr, &IID_IObjectWithSite, S_OK},
        {"IDispatch", nullptr, &IID_IDispatch, S_OK},
        {"the browser's event interface", nullptr, &DIID_DWebBrowserEvents2, S_OK},
        {"an interface it lacks", nullptr, &IID_IWebBrowser2, E_NOINTERFACE},
        {"IPersist", nullptr, &IID_IPersist, E_NOINTERFACE},
        {"aggregated", &outer, &IID_IUnknown, CLASS_E_NOAGGREGATION},
    };
    int i = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(i++) + ": " + r.what);
        IUnknown* u = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(f->CreateInstance(r.outer, *r.iid, reinterpret_cast<void**>(&u)), r.result);
        if (SUCCEEDED(r.result)) {
            ASSERT_NE(u, nullptr);
            EXPECT_EQ(Refs(u), 1);
            u->Release();
        } else {
            EXPECT_EQ(u, nullptr);
        }
    }
    EXPECT_EQ(f->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(outer.refs(), 1);
    f->Release();
}

TEST_F(Bho, CanUnloadOnlyWhenNothingIsHeld) {
    EXPECT_EQ(can_unload(), S_OK);
    IClassFactory* f = nullptr;
    ASSERT_EQ(get_class_object(ClassId(), IID_IClassFactory, reinterpret_cast<void**>(&f)), S_OK);
    EXPECT_EQ(can_unload(), S_FALSE); // a factory held
    IUnknown* o = nullptr;
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&o)), S_OK);
    EXPECT_EQ(f->LockServer(TRUE), S_OK);
    f->Release();
    EXPECT_EQ(can_unload(), S_FALSE); // an object and a lock
    o->Release();
    EXPECT_EQ(can_unload(), S_FALSE); // the lock
    ASSERT_EQ(get_class_object(ClassId(), IID_IClassFactory, reinterpret_cast<void**>(&f)), S_OK);
    EXPECT_EQ(f->LockServer(FALSE), S_OK);
    f->Release();
    EXPECT_EQ(can_unload(), S_OK);
}

TEST_F(Bho, SetSiteCasesLeaveTheCountsWhereTheyStarted) {
    IObjectWithSite* o = NewObject();
    ASSERT_NE(o, nullptr);
    const LONG start = Refs(o);

    PlainSite plain;
    FakeBrowser::Options no_cp = At(window);
    no_cp.container = false;
    FakeBrowser without_container(no_cp), good(At(window)), second(At(window));

    EXPECT_EQ(o->SetSite(&plain), E_INVALIDARG);
    EXPECT_EQ(plain.refs(), 1);
    EXPECT_EQ(Refs(o), start);

    EXPECT_EQ(o->SetSite(without_container.site()), E_POINTER);
    EXPECT_EQ(without_container.refs(), 1);
    EXPECT_EQ(Refs(o), start);

    FakeBrowser::Options refusing = At(window);
    refusing.advise_result = CONNECT_E_CANNOTCONNECT;
    FakeBrowser no_connection(refusing);
    EXPECT_EQ(o->SetSite(no_connection.site()), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(no_connection.refs(), 1);
    EXPECT_EQ(Refs(o), start);

    EXPECT_EQ(o->SetSite(good.site()), S_OK);
    EXPECT_EQ(good.advises(), 1);
    EXPECT_TRUE(good.connected());
    EXPECT_GT(good.refs(), 1);
    EXPECT_EQ(Refs(o), start + 1); // the connection's reference
    IWebBrowser2* site = nullptr;
    EXPECT_EQ(o->GetSite(IID_IWebBrowser2, reinterpret_cast<void**>(&site)), S_OK);
    EXPECT_EQ(site, static_cast<IWebBrowser2*>(&good));
    if (site)
        site->Release();

    // A new site: the first browser is let go of.
    EXPECT_EQ(o->SetSite(second.site()), S_OK);
    EXPECT_FALSE(good.connected());
    EXPECT_EQ(good.unadvises(), 1);
    EXPECT_EQ(good.refs(), 1);
    EXPECT_TRUE(second.connected());

    // A site that fails lets go of the one before it too.
    EXPECT_EQ(o->SetSite(&plain), E_INVALIDARG);
    EXPECT_FALSE(second.connected());
    EXPECT_EQ(second.refs(), 1);
    EXPECT_EQ(Refs(o), start);

    EXPECT_EQ(o->SetSite(good.site()), S_OK);
    EXPECT_EQ(o->SetSite(nullptr), S_OK);
    EXPECT_FALSE(good.connected());
    EXPECT_EQ(good.refs(), 1);
    EXPECT_EQ(Refs(o), start);
    site = reinterpret_cast<IWebBrowser2*>(1);
    EXPECT_EQ(o->GetSite(IID_IWebBrowser2, reinterpret_cast<void**>(&site)), E_FAIL);
    EXPECT_EQ(site, nullptr);
    EXPECT_EQ(o->SetSite(nullptr), S_OK);

    // Released while sited: the object disconnects and lets go on its way out.
    EXPECT_EQ(o->SetSite(second.site()), S_OK);
    o->Release();
    EXPECT_EQ(can_unload(), S_FALSE); // the connection's reference holds the object
    second.Fire(DISPID_ONQUIT);
    // The object's last reference went with the connection and it released the browser.
    EXPECT_EQ(second.refs(), 1);
    EXPECT_FALSE(second.connected());
    EXPECT_EQ(Posted(window), "");
}

// Each row: events fired in order (with the ready state the browser reports) and the
// messages that must wait in the window's queue afterwards.
TEST_F(Bho, EventSequencesPostTheirMessages) {
    struct Event {
        DISPID id;
        int args; // 0 none, 1 progress 0 of 0, 2 progress 10 of 100, 3 progress 0 of 0 as VT_I2, 4 a text
        READYSTATE ready;
    };
    constexpr READYSTATE kAny = READYSTATE_COMPLETE;
    const struct {
        const char* what;
        std::vector<Event> events;
        std::string posted;
    } rows[] = {
        {"page load",
         {{DISPID_BEFORENAVIGATE2, 4, kAny},
          {DISPID_DOWNLOADBEGIN, 0, kAny},
          {DISPID_PROGRESSCHANGE, 2, kAny},
          {DISPID_NAVIGATECOMPLETE2, 4, kAny},
          {DISPID_DOWNLOADCOMPLETE, 0, kAny},
          {DISPID_TITLECHANGE, 4, kAny},
          {DISPID_DOCUMENTCOMPLETE, 4, kAny},
          {DISPID_PROGRESSCHANGE, 1, READYSTATE_COMPLETE}},
         "WM_ZYT_ON_BEFORENAVIGATE WM_ZYT_ON_BEGINDOWNLOAD WM_ZYT_ON_PROGRESSUPDATE "
         "WM_ZYT_ON_DOWNLOADCOMPLETE WM_ZYT_ON_TITLEUPDATE WM_ZYT_ON_DOCUMENTCOMPLETE "
         "WM_ZYT_ON_PROGRESSUPDATE WM_ZYT_READYSTATE_COMPLETE "},
        {"0 of 0 while navigating",
         {{DISPID_BEFORENAVIGATE2, 4, kAny}, {DISPID_PROGRESSCHANGE, 1, READYSTATE_COMPLETE}},
         "WM_ZYT_ON_BEFORENAVIGATE WM_ZYT_ON_PROGRESSUPDATE "},
        {"interactive", {{DISPID_PROGRESSCHANGE, 1, READYSTATE_INTERACTIVE}},
         "WM_ZYT_ON_PROGRESSUPDATE WM_ZYT_READYSTATE_INTERACTIVE "},
        {"loading", {{DISPID_PROGRESSCHANGE, 1, READYSTATE_LOADING}}, "WM_ZYT_ON_PROGRESSUPDATE "},
        {"not VT_I4", {{DISPID_PROGRESSCHANGE, 3, READYSTATE_COMPLETE}}, "WM_ZYT_ON_PROGRESSUPDATE "},
        {"old before navigate", {{DISPID_BEFORENAVIGATE, 0, kAny}}, "WM_ZYT_ON_BEFORENAVIGATE "},
        {"events without messages", {{DISPID_NAVIGATECOMPLETE2, 4, kAny}, {DISPID_STATUSTEXTCHANGE, 4, kAny}}, ""},
    };
    int i = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(i++) + ": " + r.what);
        IObjectWithSite* o = NewObject();
        ASSERT_NE(o, nullptr);
        FakeBrowser browser(At(window));
        ASSERT_EQ(o->SetSite(browser.site()), S_OK);
        for (const Event& e : r.events) {
            browser.set_ready(e.ready);
            std::vector<VARIANT> args;
            if (e.args == 1)
                args = {I4(0), I4(0)};
            else if (e.args == 2)
                args = {I4(10), I4(100)};
            else if (e.args == 3)
                args = {I2(0), I2(0)};
            else if (e.args == 4)
                args = {Text(L"http://www.example.com/")};
            EXPECT_EQ(browser.Fire(e.id, args), S_OK);
            Clear(args);
        }
        EXPECT_EQ(Posted(window), r.posted);
        EXPECT_EQ(o->SetSite(nullptr), S_OK);
        o->Release();
        EXPECT_EQ(browser.refs(), 1);
    }
    EXPECT_EQ(SentNames(), "");
}

TEST_F(Bho, AnEventWithoutArgumentsIsRefused) {
    IObjectWithSite* o = NewObject();
    ASSERT_NE(o, nullptr);
    FakeBrowser browser(At(window));
    ASSERT_EQ(o->SetSite(browser.site()), S_OK);
    EXPECT_EQ(browser.FireWithoutParams(DISPID_BEFORENAVIGATE2), E_INVALIDARG);
    EXPECT_EQ(browser.FireWithoutParams(DISPID_ONQUIT), E_INVALIDARG);
    EXPECT_TRUE(browser.connected());
    EXPECT_EQ(Posted(window), "");
    EXPECT_EQ(o->SetSite(nullptr), S_OK);
    o->Release();
}

// The quit message is sent once the connection is gone, while the object still holds the
// browser; also when the connection held the object's last reference, which the quit
// event's Unadvise then drops in the middle of the event.
TEST_F(Bho, QuitIsSentAfterTheConnectionIsDropped) {
    for (bool connection_holds_the_last : {false, true}) {
        SCOPED_TRACE(connection_holds_the_last ? "the connection holds the last reference"
                                               : "the test holds the object");
        g_sent.clear();
        IObjectWithSite* o = NewObject();
        ASSERT_NE(o, nullptr);
        FakeBrowser browser(At(window));
        g_browser = &browser;
        ASSERT_EQ(o->SetSite(browser.site()), S_OK);
        const LONG sited = browser.refs();
        if (connection_holds_the_last)
            o->Release();
        EXPECT_EQ(browser.Fire(DISPID_ONQUIT), S_OK);
        ASSERT_EQ(SentNames(), "WM_ZYT_ON_QUIT ");
        EXPECT_FALSE(g_sent[0].browser_connected);
        EXPECT_EQ(g_sent[0].browser_refs, sited);
        EXPECT_EQ(Posted(window), ""); // sent, never posted
        EXPECT_EQ(browser.unadvises(), 1);
        if (!connection_holds_the_last) {
            EXPECT_EQ(o->SetSite(nullptr), S_OK);
            o->Release();
        }
        // Gone either way, and the browser let go of.
        EXPECT_EQ(can_unload(), S_OK);
        EXPECT_EQ(browser.refs(), 1);
        g_browser = nullptr;
    }
}

TEST_F(Bho, WithoutTheBrowsersWindowNothingIsPosted) {
    IObjectWithSite* o = NewObject();
    ASSERT_NE(o, nullptr);
    FakeBrowser::Options opt = At(window);
    opt.hwnd_result = E_FAIL;
    FakeBrowser browser(opt);
    g_browser = &browser;
    ASSERT_EQ(o->SetSite(browser.site()), S_OK);
    std::vector<VARIANT> progress = {I4(0), I4(0)};
    EXPECT_EQ(browser.Fire(DISPID_BEFORENAVIGATE), S_OK);
    EXPECT_EQ(browser.Fire(DISPID_DOCUMENTCOMPLETE), S_OK);
    EXPECT_EQ(browser.Fire(DISPID_PROGRESSCHANGE, progress), S_OK);
    EXPECT_EQ(browser.Fire(DISPID_ONQUIT), S_OK);
    // Neither the thread's own queue nor the window got anything.
    EXPECT_EQ(Posted(reinterpret_cast<HWND>(-1)), "");
    EXPECT_EQ(Posted(window), "");
    EXPECT_EQ(SentNames(), "");
    EXPECT_FALSE(browser.connected()); // the quit still dropped the connection
    EXPECT_EQ(o->SetSite(nullptr), S_OK);
    o->Release();
}

// Wine's WebBrowser control, a real browser object, as the site: it takes the connection.
TEST_F(Bho, WinesWebBrowserControlIsASite) {
    IWebBrowser2* wb = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IWebBrowser2,
                                  reinterpret_cast<void**>(&wb));
    ASSERT_EQ(hr, S_OK);
    IObjectWithSite* o = NewObject();
    ASSERT_NE(o, nullptr);
    const LONG start = Refs(o), browser_start = Refs(wb);
    EXPECT_EQ(o->SetSite(wb), S_OK);
    EXPECT_EQ(Refs(o), start + 1); // the control's connection holds the sink
    EXPECT_GT(Refs(wb), browser_start);
    EXPECT_EQ(o->SetSite(nullptr), S_OK);
    EXPECT_EQ(Refs(o), start);
    EXPECT_EQ(Refs(wb), browser_start);
    o->Release();
    wb->Release();
    EXPECT_EQ(Posted(reinterpret_cast<HWND>(-1)), "");
}

} // namespace
