// Title chains, log lines and message names from arbitrary texts: every result must stay
// inside its fixed buffer and be NUL-terminated.
#include "message_names.h"
#include "title_chain.h"
#include "trace_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace qor::hook;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6)
        return 0;
    const bool reverse = data[0] & 1, zorder = data[0] & 2;
    uint32_t m = 0;
    std::memcpy(&m, data + 1, 4);
    std::string rest(reinterpret_cast<const char*>(data + 5), size - 5);
    for (char& c : rest)
        if (c == 0)
            c = 'x';
    // Up to four texts of at most 259 characters each, separated by '|'.
    std::string parts[4];
    size_t n = 0, start = 0;
    while (n < 4) {
        size_t p = rest.find('|', start);
        parts[n++] = rest.substr(start, p == std::string::npos ? std::string::npos : p - start)
                         .substr(0, kWindowTextMax);
        if (p == std::string::npos)
            break;
        start = p + 1;
    }
    char s[kZorderMax + 1] = "";
    for (size_t i = 1; i < n; ++i)
        ZorderAdd(s, parts[i].c_str(), reverse);
    if (std::strlen(s) > kZorderMax)
        __builtin_trap();
    char out[kZorderMax + 1];
    ZorderCombine(parts[0].c_str(), s, reverse, out);
    if (std::strlen(out) > kZorderMax)
        __builtin_trap();
    char w[kZorderMax + 1] = "";
    for (size_t i = 1; i < n; ++i)
        WorkflowAddChild(w, parts[i].c_str(), zorder, reverse);
    if (std::strlen(w) > kZorderMax)
        __builtin_trap();
    char wo[kWorkflowMax + 1] = "";
    WorkflowCombine(parts[0].c_str(), w, reverse, wo);
    if (std::strlen(wo) > kWorkflowMax)
        __builtin_trap();
    char name[64];
    GetMessageName(parts[0].c_str(), m, nullptr, name, sizeof name);
    char line[300];
    LineStamp st{m, "Sat Dec 19 04:05:40 2026", parts[0].c_str(), m, m, "x.exe"};
    FormatTraceLine(line, sizeof line, st, rest.c_str(), "OK");
    DeferredQueue q;
    q.Append(line);
    if (std::strlen(q.Text()) >= DeferredQueue::kSize)
        __builtin_trap();
    return 0;
}
