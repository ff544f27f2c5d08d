#include "provider_test_support.h"

#include "catalogue_rules.h"
#include "process_launch.h"
#include "reg_key.h"
#include "sds_protocol.h"
#include "sds_test_support.h"

#include <cstring>

namespace providertest {

namespace {

bool CopyInto(const std::string& from, const std::string& folder) {
    const size_t slash = from.find_last_of('\\');
    return CopyFileA(from.c_str(), (folder + from.substr(slash + 1)).c_str(), FALSE) != 0;
}

void DeleteTree(const std::string& folder) {
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileA((folder + d.cFileName).c_str());
    } while (FindNextFileA(h, &d));
    FindClose(h);
}

bool KeyExists(const char* path) {
    qfw::RegKey key;
    return key.Open(HKEY_LOCAL_MACHINE, path) == ERROR_SUCCESS;
}

} // namespace

std::string StandinFolder(const char* kind) {
    return sdstest::BinFolder() + LX2LSP_STANDINS "\\" + kind + "\\";
}

CaseFolder MakeCaseFolder(const char* name, const std::vector<std::string>& libraries) {
    CaseFolder f;
    const std::string root = sdstest::BinFolder() + "provider_cases\\";
    CreateDirectoryA(root.c_str(), nullptr);
    f.path = root + name + "\\";
    CreateDirectoryA(f.path.c_str(), nullptr);
    DeleteTree(f.path);
    CopyInto(sdstest::BinFolder() + "lx2lspin.exe", f.path);
    CopyInto(sdstest::BinFolder() + "lx2popup.exe", f.path);
    for (const std::string& l : libraries)
        CopyInto(StandinFolder("") + l, f.path);
    SetEnvironmentVariableA("QOR_LX2LSP_RECORD", f.Calls().c_str());
    return f;
}

std::vector<std::string> Calls(const CaseFolder& f) {
    return sdstest::ReadLines(f.Calls());
}

std::string WindowsFile(const char* name) {
    char folder[MAX_PATH] = {};
    GetWindowsDirectoryA(folder, sizeof folder);
    return std::string(folder) + "\\" + name;
}

std::vector<std::string> RepairLogLines() {
    std::vector<std::string> lines;
    for (const std::string& l : sdstest::ReadLines(WindowsFile("lx2lspin.log"))) {
        // "Www Mmm dd hh:mm:ss " before every line the program wrote itself.
        const bool stamped = l.size() >= 20 && l[3] == ' ' && l[7] == ' ' && l[10] == ' ' &&
                             l[13] == ':' && l[16] == ':' && l[19] == ' ';
        lines.push_back(stamped ? l.substr(20) : l);
    }
    return lines;
}

void RemoveRepairFiles() {
    for (const char* name : {"lx2lspin.log", "lx2lspin.err", "lx2lspin.inp"})
        DeleteFileA(WindowsFile(name).c_str());
}

CatalogueFixture::CatalogueFixture() {
    qfw::RegKey key;
    char value[256] = {};
    hadPopup_ = key.Open(HKEY_LOCAL_MACHINE, sds::kMgrRegistryKey) == ERROR_SUCCESS &&
                key.QueryString(sds::kPopupValue, value, sizeof value) == ERROR_SUCCESS;
    popup_ = value;
    hadProvider_ = KeyExists(sds::kProviderKey);
}

CatalogueFixture::~CatalogueFixture() {
    RemoveEntries();
    RemoveCount();
    SetProviderKey(hadProvider_);
    SetPopup(hadPopup_ ? popup_.c_str() : nullptr);
}

void CatalogueFixture::RemoveEntries() {
    for (int i = 1; i <= entries_; ++i) {
        char name[160];
        sds::CatalogueEntryKey(static_cast<uint32_t>(i), name, sizeof name);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, name);
    }
    entries_ = 0;
}

void CatalogueFixture::SetEntries(const std::vector<std::string>& paths) {
    RemoveEntries();
    for (size_t i = 0; i < paths.size(); ++i) {
        char name[160];
        sds::CatalogueEntryKey(static_cast<uint32_t>(i + 1), name, sizeof name);
        qfw::RegKey key;
        if (key.Create(HKEY_LOCAL_MACHINE, name) == ERROR_SUCCESS) {
            // A packed item: the library path in its MAX_PATH characters, then the rest.
            std::vector<unsigned char> item(888, 0);
            std::memcpy(item.data(), paths[i].c_str(),
                        paths[i].size() < MAX_PATH - 1 ? paths[i].size() : MAX_PATH - 1);
            RegSetValueExA(key.get(), sds::kCatalogueItemValue, 0, REG_BINARY, item.data(),
                           static_cast<DWORD>(item.size()));
        }
        entries_ = static_cast<int>(i + 1);
    }
    qfw::RegKey key;
    if (key.Create(HKEY_LOCAL_MACHINE, sds::kCatalogueKey) == ERROR_SUCCESS) {
        const DWORD n = static_cast<DWORD>(paths.size());
        RegSetValueExA(key.get(), sds::kCatalogueCountValue, 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&n), sizeof n);
    }
}

void CatalogueFixture::SetOversizedItem(uint32_t i) {
    char name[160];
    sds::CatalogueEntryKey(i, name, sizeof name);
    qfw::RegKey key;
    if (key.Create(HKEY_LOCAL_MACHINE, name) == ERROR_SUCCESS) {
        std::vector<unsigned char> item(sds::kPackedItemReadSize + 1, 'x');
        RegSetValueExA(key.get(), sds::kCatalogueItemValue, 0, REG_BINARY, item.data(),
                       static_cast<DWORD>(item.size()));
    }
}

void CatalogueFixture::RemoveCount() {
    qfw::RegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, sds::kCatalogueKey, KEY_ALL_ACCESS) == ERROR_SUCCESS)
        RegDeleteValueA(key.get(), sds::kCatalogueCountValue);
}

void CatalogueFixture::SetProviderKey(bool present) {
    if (present) {
        qfw::RegKey key;
        key.Create(HKEY_LOCAL_MACHINE, sds::kProviderKey);
    } else {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, sds::kProviderKey);
    }
}

void CatalogueFixture::SetPopup(const char* value) {
    qfw::RegKey key;
    if (key.Create(HKEY_LOCAL_MACHINE, sds::kMgrRegistryKey) != ERROR_SUCCESS)
        return;
    if (value)
        key.SetString(sds::kPopupValue, value);
    else
        RegDeleteValueA(key.get(), sds::kPopupValue);
}

namespace {
struct WindowSearch {
    DWORD pid;
    const char* cls;
    const char* title;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND h, LPARAM lp) {
    auto* s = reinterpret_cast<WindowSearch*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid != s->pid)
        return TRUE;
    char text[256] = {};
    if (s->cls) {
        GetClassNameA(h, text, sizeof text);
        if (std::strcmp(text, s->cls) != 0)
            return TRUE;
    }
    if (s->title) {
        GetWindowTextA(h, text, sizeof text);
        if (std::strcmp(text, s->title) != 0)
            return TRUE;
    }
    s->found = h;
    return FALSE;
}

BOOL CALLBACK CollectStatic(HWND h, LPARAM lp) {
    char cls[32] = {};
    GetClassNameA(h, cls, sizeof cls);
    // An icon's static holds the icon's resource name as its text.
    if (lstrcmpiA(cls, "Static") != 0 || (GetWindowLongA(h, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        return TRUE;
    char text[1024] = {};
    GetWindowTextA(h, text, sizeof text);
    if (text[0]) {
        auto* out = reinterpret_cast<std::string*>(lp);
        if (!out->empty())
            *out += "|";
        *out += text;
    }
    return TRUE;
}
} // namespace

HWND FindWindowOf(DWORD pid, const char* cls, const char* title) {
    WindowSearch s{pid, cls, title, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND WaitForWindowOf(DWORD pid, const char* cls, const char* title, DWORD ms) {
    HWND found = nullptr;
    sdstest::WaitUntil([&] { return (found = FindWindowOf(pid, cls, title)) != nullptr; }, ms);
    return found;
}

std::string BoxText(HWND box) {
    std::string text;
    // The box may still be filling its controls.
    sdstest::WaitUntil(
        [&] {
            text.clear();
            EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&text));
            return !text.empty();
        },
        5000);
    return text;
}

bool TypeInto(HWND window, const char* keys) {
    const auto x = reinterpret_cast<uintptr_t>(GetPropA(window, "__wine_x11_whole_window"));
    return x && test_process::StartDetached(std::string(QOR_XDOTOOL) +
                                            " windowfocus --sync " + std::to_string(x) +
                                            " key --clearmodifiers " + keys);
}

} // namespace providertest
