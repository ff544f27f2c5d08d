// QorGetInfo: answers settings questions for other programs from the files in the caller's
// current folder (Zelmor.set, Server.set, QorAgent.set) and from shortcut files.
#include <windows.h>

#include <objidl.h>
#include <shlobj.h>

#include "settings_lookup.h"

#include <cstdint>
#include <cstring>

using namespace qor::getinfo;

namespace {

constexpr size_t kLinkTextSize = MAX_PATH; // the caller's room, terminator included
constexpr size_t kRemotePortWord = 25;     // COLLECTOR_PORT
constexpr size_t kS3FlagWord = 39;

// Shared by every text lookup; the next one overwrites it.
char g_value[kValueSize];

const char* ReadSettingsValue(const char* key, const char* file) {
    std::vector<uint8_t> content;
    if (!ReadSettingsContent(file, content))
        return nullptr;
    return FindSettingsValue(content, key, g_value) ? g_value : nullptr;
}

int32_t SettingsNumber(const char* key, int32_t def) {
    const char* v = ReadSettingsValue(key, "Zelmor.set");
    return v ? LeadingNumber(v, def) : def;
}

int32_t RecordWord(size_t word, const char* minVersion, int32_t def) {
    std::vector<uint8_t> record;
    if (!ReadSettingsContent("QorAgent.set", record))
        return def;
    return RecordWordFromVersion(record, word, minVersion, def);
}

// The thread's component library for one call: released only when this call's
// initialisation took (S_OK, or S_FALSE when the caller had it already).
class ComForCall {
public:
    ComForCall() : result_(CoInitialize(nullptr)) {}
    ~ComForCall() {
        if (result_ == S_OK || result_ == S_FALSE)
            CoUninitialize();
    }
    ComForCall(const ComForCall&) = delete;
    ComForCall& operator=(const ComForCall&) = delete;
    bool Usable() const {
        return result_ == S_OK || result_ == S_FALSE || result_ == RPC_E_CHANGED_MODE;
    }

private:
    HRESULT result_;
};

template <typename T> class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (p_)
            p_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T* operator->() const { return p_; }
    void** Out() { return reinterpret_cast<void**>(&p_); }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

enum class LinkPart { Target, Arguments };

void ReadShortcut(const char* path, char* out, LinkPart part) {
    if (!path || !*path || !out)
        return;
    lstrcpyA(out, "NOTFOUND");
    ComForCall com;
    if (!com.Usable())
        return;
    wchar_t wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) == 0)
        return;
    ComRef<IShellLinkA> link;
    ComRef<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                link.Out())) ||
        !link || FAILED(link->QueryInterface(IID_IPersistFile, file.Out())) || !file)
        return;
    // Read only: never Resolve, which searches for a moved target, may show a window and
    // rewrites the link.
    if (FAILED(file->Load(wide, STGM_READ)))
        return;
    char text[kLinkTextSize] = "";
    if (part == LinkPart::Target) {
        const HRESULT hr = link->GetPath(text, int(kLinkTextSize), nullptr, SLGP_RAWPATH);
        lstrcpynA(out, hr == S_OK ? text : "NOCOMMAND", int(kLinkTextSize));
    } else {
        const HRESULT hr = link->GetArguments(text, int(kLinkTextSize));
        lstrcpynA(out, SUCCEEDED(hr) ? text : "NOARGS", int(kLinkTextSize));
    }
}

} // namespace

extern "C" {

int32_t __cdecl GetRQPort() {
    return RecordWord(kRemotePortWord, "2.0.0", 5001);
}

int32_t __cdecl GetRequestPort() {
    return SettingsNumber("AcceptRequestPort", 9200);
}

int32_t __cdecl GetS3Flag() {
    return RecordWord(kS3FlagWord, "1.3.1", 0);
}

int32_t __cdecl GetServer0() {
    return SettingsNumber("ServerPort0", 8192);
}

uint32_t __stdcall GetServerName(char* out) {
    if (!out)
        return 0;
    const char* v = ReadSettingsValue("ServerAddress0", "Zelmor.set");
    const char* text = v ? v : " ";
    const size_t length = std::strlen(text);
    std::memcpy(out, text, length + 1);
    return static_cast<uint32_t>(length + 1);
}

void __stdcall GetServerSetSTRING(const char* key, char* out) {
    if (!key || !*key || !out)
        return;
    const char* v = ReadSettingsValue(key, "Server.set");
    lstrcpynA(out, v ? v : "NOTFOUND", int(kValueSize));
}

void __stdcall GetShortCutCommandArgs(const char* path, char* out) {
    ReadShortcut(path, out, LinkPart::Arguments);
}

void __stdcall GetShortCutCommandLine(const char* path, char* out) {
    ReadShortcut(path, out, LinkPart::Target);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
}
