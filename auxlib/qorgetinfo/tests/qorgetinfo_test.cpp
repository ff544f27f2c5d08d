// QorGetInfo.dll as an outside program uses it: every export bound by ordinal and by name
// with its calling convention, settings files plain and scrambled in the current folder,
// canaries behind the caller's buffers, shortcut files written by IShellLinkA::Save, and
// the caller's COM state left as it was.
#include <windows.h>

#include <objidl.h>
#include <shlobj.h>

#include "entry_call.h"
#include "scratch_folder.h"
#include "scrambled_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

using IntFn = int32_t(__cdecl*)();
using NameFn = uint32_t(__stdcall*)(char*);
using TextFn = void(__stdcall*)(const char*, char*);

// A caller's buffer of n bytes with a canary behind it.
struct Buffer {
    static constexpr char kCanary[] = "CANARY!";
    std::string bytes;
    explicit Buffer(size_t n) : bytes(n, '\x7f') { bytes += kCanary; }
    char* data() { return &bytes[0]; }
    std::string Text() const { return bytes.c_str(); }
    bool CanaryIntact(size_t n) const { return bytes.compare(n, std::string::npos, kCanary) == 0; }
    bool Untouched(size_t n) const { return bytes.find_first_not_of('\x7f') == n; }
};

struct QueryLibrary : ::testing::Test {
    HMODULE dll = nullptr;
    IntFn rqPort = nullptr, requestPort = nullptr, s3Flag = nullptr, server0 = nullptr;
    NameFn serverName = nullptr;
    TextFn serverSet = nullptr, linkArgs = nullptr, linkLine = nullptr;
    std::unique_ptr<test_folders::ScratchFolder> scratch;
    std::string work;

    template <typename F> void Bind(F& f, const char* name, int ordinal) {
        FARPROC byName = GetProcAddress(dll, name);
        FARPROC byOrdinal = GetProcAddress(dll, MAKEINTRESOURCEA(ordinal));
        ASSERT_NE(byName, nullptr) << name;
        EXPECT_EQ(byName, byOrdinal) << name << " @" << ordinal;
        f = reinterpret_cast<F>(reinterpret_cast<void*>(byOrdinal));
    }
    void SetUp() override {
        dll = LoadLibraryA((test_folders::ProgramFolder() + "QorGetInfo.dll").c_str());
        ASSERT_NE(dll, nullptr);
        Bind(rqPort, "GetRQPort", 1);
        Bind(requestPort, "GetRequestPort", 2);
        Bind(s3Flag, "GetS3Flag", 3);
        Bind(server0, "GetServer0", 4);
        Bind(serverName, "GetServerName", 5);
        Bind(serverSet, "GetServerSetSTRING", 6);
        Bind(linkArgs, "GetShortCutCommandArgs", 7);
        Bind(linkLine, "GetShortCutCommandLine", 8);
        FARPROC main = nullptr;
        Bind(main, "DllMain", 9);
        scratch = std::make_unique<test_folders::ScratchFolder>("qor_getinfo_");
        work = scratch->path();
    }
    void TearDown() override {
        scratch.reset();
        if (dll)
            FreeLibrary(dll);
    }
    void Write(const char* name, const std::string& text, bool scrambled) {
        const std::string path = work + "\\" + name;
        if (scrambled)
            ASSERT_TRUE(qor::WriteScrambledFile(path.c_str(), text.data(), text.size()));
        else
            std::ofstream(path, std::ios::binary) << text;
    }
    std::string ServerSet(const char* key) {
        Buffer b(150);
        serverSet(key, b.data());
        EXPECT_TRUE(b.CanaryIntact(150)) << key;
        return b.Text();
    }
};

TEST_F(QueryLibrary, CallingConventions) {
    // Plain C: the caller removes the arguments; stdcall: the entry does.
    Buffer b(260);
    const struct {
        const void* entry;
        uint32_t popped;
    } cases[] = {
        {reinterpret_cast<const void*>(rqPort), 0},
        {reinterpret_cast<const void*>(requestPort), 0},
        {reinterpret_cast<const void*>(s3Flag), 0},
        {reinterpret_cast<const void*>(server0), 0},
        {reinterpret_cast<const void*>(serverName), 4},
        {reinterpret_cast<const void*>(serverSet), 8},
        {reinterpret_cast<const void*>(linkArgs), 8},
        {reinterpret_cast<const void*>(linkLine), 8},
    };
    const uint32_t key = entry_call::Arg("ServerPort0"), out = entry_call::Arg(b.data());
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(entry_call::Call(cases[i].entry, i == 4 ? out : key, out).popped, cases[i].popped)
            << i;
}

TEST_F(QueryLibrary, DefaultsWithoutFiles) {
    EXPECT_EQ(rqPort(), 5001);
    EXPECT_EQ(requestPort(), 9200);
    EXPECT_EQ(s3Flag(), 0);
    EXPECT_EQ(server0(), 8192);
    Buffer b(150);
    EXPECT_EQ(serverName(b.data()), 2u);
    EXPECT_EQ(b.Text(), " ");
    EXPECT_EQ(ServerSet("Anything"), "NOTFOUND");
}

TEST_F(QueryLibrary, ZelmorAndServerSettingsPlainAndScrambled) {
    const std::string value147(147, 'v');
    const std::string zelmor = "ServerPort0=1111\r\n" // the first line
                               "ServerPort01=9000\r\n"
                               "ServerAddress0=orders.example.com\r\n"
                               "AcceptRequestPort =  9300\r\n";
    const std::string server = "DBHOST=db1\r\n"
                               "Long=" +
                               value147.substr(5) +
                               "\r\n" // 148 with the CR
                               "Longer=" +
                               value147 +
                               "\r\n" // 155: not found
                               "Port=99999999999\r\n";
    for (bool scrambled : {false, true}) {
        Write("Zelmor.set", zelmor, scrambled);
        Write("Server.set", server, scrambled);
        EXPECT_EQ(server0(), 1111) << scrambled;
        EXPECT_EQ(requestPort(), 9300) << scrambled;
        Buffer name(150);
        EXPECT_EQ(serverName(name.data()), 19u) << scrambled;
        EXPECT_EQ(name.Text(), "orders.example.com") << scrambled;
        EXPECT_TRUE(name.CanaryIntact(150));
        EXPECT_EQ(ServerSet("DBHOST"), "db1") << scrambled;
        EXPECT_EQ(ServerSet("Long"), value147.substr(5)) << scrambled;
        EXPECT_EQ(ServerSet("Longer"), "NOTFOUND") << scrambled;
        EXPECT_EQ(ServerSet("Missing"), "NOTFOUND") << scrambled;
        EXPECT_EQ(ServerSet("Port"), "99999999999") << scrambled;
    }
    // A number that does not fit gives the default; so does a line without digits.
    Write("Zelmor.set", "# x\nServerPort0=99999999999\nAcceptRequestPort=none\n", false);
    EXPECT_EQ(server0(), 8192);
    EXPECT_EQ(requestPort(), 9200);
    // A null or empty key or a null buffer: nothing written, nothing read.
    Buffer b(150);
    serverSet(nullptr, b.data());
    serverSet("", b.data());
    EXPECT_TRUE(b.Untouched(150));
    serverSet("DBHOST", nullptr);
    EXPECT_EQ(serverName(nullptr), 0u);
}

std::string Record(const char* version, int32_t port, int32_t flag, size_t size = 512) {
    std::string r(size, '\0');
    const int32_t format = 2;
    std::memcpy(&r[0], &format, 4);
    std::memcpy(&r[4], version, std::strlen(version));
    if (size >= 104)
        std::memcpy(&r[100], &port, 4);
    if (size >= 160)
        std::memcpy(&r[156], &flag, 4);
    return r;
}

TEST_F(QueryLibrary, SettingsRecordPortAndFlag) {
    const struct {
        std::string record;
        bool scrambled;
        int32_t port, flag;
    } cases[] = {
        {Record("2.0.3", 6001, 1), false, 6001, 1},      {Record("2.0.3", 6002, 1), true, 6002, 1},
        {Record("1.9.9", 6001, 1), false, 5001, 1},      {Record("1.3.0", 6001, 1), false, 5001, 0},
        {Record("2.0.3", 6001, 1, 120), false, 6001, 0}, // ends before word 39
        {Record("2.0.3", 6001, 1, 60), false, 5001, 0},  // ends before word 25
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Write("QorAgent.Set", cases[i].record, cases[i].scrambled);
        EXPECT_EQ(rqPort(), cases[i].port) << i;
        EXPECT_EQ(s3Flag(), cases[i].flag) << i;
    }
}

// A shortcut written through the shell-link object itself.
void SaveLink(const std::string& path, const char* target, const char* args) {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    IShellLinkA* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    link->SetPath(target);
    if (args)
        link->SetArguments(args);
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    EXPECT_EQ(file->Save(wide, TRUE), S_OK);
    file->Release();
    link->Release();
    CoUninitialize();
}

TEST_F(QueryLibrary, ShortcutTargetsAndArguments) {
    const std::string notepad = work + "\\notepad.lnk", bare = work + "\\bare.lnk";
    SaveLink(notepad, "C:\\windows\\notepad.exe", "/p readme.txt");
    SaveLink(bare, "C:\\windows\\regedit.exe", nullptr);
    std::ofstream(work + "\\broken.lnk", std::ios::binary) << "not a shortcut";
    const std::string longName = work + "\\" + std::string(300, 'n') + ".lnk";
    const struct {
        std::string path;
        const char* target;
        const char* args;
    } cases[] = {
        {notepad, "C:\\windows\\notepad.exe", "/p readme.txt"},
        {bare, "C:\\windows\\regedit.exe", ""},
        {work + "\\missing.lnk", "NOTFOUND", "NOTFOUND"},
        {work + "\\broken.lnk", "NOTFOUND", "NOTFOUND"},
        {longName, "NOTFOUND", "NOTFOUND"}, // does not fit the 260 characters of a path
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Buffer target(260), args(260);
        linkLine(cases[i].path.c_str(), target.data());
        linkArgs(cases[i].path.c_str(), args.data());
        EXPECT_EQ(target.Text(), cases[i].target) << i;
        EXPECT_EQ(args.Text(), cases[i].args) << i;
        EXPECT_TRUE(target.CanaryIntact(260) && args.CanaryIntact(260)) << i;
    }
    // Read, never resolved: the link file is left as it was.
    const auto before = std::filesystem::last_write_time(notepad);
    const auto size = std::filesystem::file_size(notepad);
    Buffer again(260);
    linkLine(notepad.c_str(), again.data());
    EXPECT_EQ(std::filesystem::last_write_time(notepad), before);
    EXPECT_EQ(std::filesystem::file_size(notepad), size);
    // A null path or buffer: nothing written.
    Buffer b(260);
    linkLine(nullptr, b.data());
    linkArgs("", b.data());
    EXPECT_TRUE(b.Untouched(260));
    linkLine(notepad.c_str(), nullptr);
}

TEST_F(QueryLibrary, CallersComStateIsLeftAsItWas) {
    const std::string link = work + "\\notepad.lnk";
    SaveLink(link, "C:\\windows\\notepad.exe", nullptr);
    // Each case on a thread of its own. While the caller holds its apartment, a second
    // initialisation in its mode answers S_FALSE; once the caller has undone its own, a
    // multithreaded one answers S_OK (a left-over apartment would refuse it).
    enum Before { None, SingleThreaded, MultiThreaded };
    for (Before before : {None, SingleThreaded, MultiThreaded}) {
        std::string target;
        HRESULT during = E_FAIL, afterwards = E_FAIL;
        std::thread([&] {
            const DWORD mode =
                before == MultiThreaded ? COINIT_MULTITHREADED : COINIT_APARTMENTTHREADED;
            if (before != None)
                CoInitializeEx(nullptr, mode);
            Buffer b(260);
            linkLine(link.c_str(), b.data());
            target = b.Text();
            during = CoInitializeEx(nullptr, mode);
            if (SUCCEEDED(during))
                CoUninitialize();
            if (before != None)
                CoUninitialize();
            afterwards = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            if (SUCCEEDED(afterwards))
                CoUninitialize();
        }).join();
        EXPECT_EQ(target, "C:\\windows\\notepad.exe") << before;
        EXPECT_EQ(during, before == None ? S_OK : S_FALSE) << before;
        EXPECT_EQ(afterwards, S_OK) << before;
    }
}

} // namespace
