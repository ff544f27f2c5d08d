// A helper program beside the test, driven by lines on its stdin and answering in lines
// on its stdout.
#pragma once

#include <windows.h>

#include <deque>
#include <string>

namespace qor::apitest {

class Child {
public:
    Child() { InitializeCriticalSection(&lock_); }
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Starts exeName (beside this program) with args; false when it could not start.
    bool Start(const std::string& exeName, const std::string& args = "");
    void Send(const std::string& line);
    // The next line, or "" when none came within the bound (a broken helper only).
    std::string Next(DWORD boundMs = 20000);
    // Skips lines until one starts with prefix; "" when none came within the bound.
    std::string NextWith(const std::string& prefix, DWORD boundMs = 20000);
    // Lines that arrived and were not read yet.
    std::deque<std::string> Pending();
    // Sends "quit" and waits for the end of the program.
    void Quit();

private:
    static DWORD WINAPI ReaderMain(void* self);
    HANDLE process_ = nullptr;
    HANDLE in_ = nullptr;  // our end of its stdin
    HANDLE out_ = nullptr; // our end of its stdout
    HANDLE reader_ = nullptr;
    CRITICAL_SECTION lock_;
    std::deque<std::string> lines_;
    std::string partial_;
};

std::string ProgramFolder();

} // namespace qor::apitest
