// Download texts of the browser rules from arbitrary window texts: every result stays
// within the 259 characters of its field.
#include "browser_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace qor::hook;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const int form = data[0] & 1;
    const bool nearComplete = data[0] & 2;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    for (char& c : rest)
        if (c == 0)
            c = 'x';
    // Window texts are read into 260-byte buffers: at most 259 characters each.
    std::string parts[3];
    size_t n = 0, start = 0;
    while (n < 3) {
        size_t p = rest.find('|', start);
        parts[n++] = rest.substr(start, p == std::string::npos ? std::string::npos : p - start)
                         .substr(0, kCopyTextMax);
        if (p == std::string::npos)
            break;
        start = p + 1;
    }
    char out[kCopyTextMax + 1];
    ComposeDownloadInfo(form, parts[0].c_str(), parts[1].c_str(), parts[2].c_str(), out);
    if (std::strlen(out) > kCopyTextMax)
        __builtin_trap();
    char size_[kCopyTextMax + 1];
    DownloadSizeText(parts[1].c_str(), nearComplete, size_, kCopyTextMax);
    if (std::strlen(size_) > kCopyTextMax)
        __builtin_trap();
    ComposeSavedFileText(parts[0].c_str(), size_, out);
    if (std::strlen(out) > kCopyTextMax)
        __builtin_trap();
    IsNearCompleteText(659, parts[2].c_str());
    IsNearCompleteText(661, parts[2].c_str());
    IsDownloadAction(parts[2].c_str());
    IsSavingLocationOwner(parts[2].c_str());
    return 0;
}
