#include "option_command_line.h"

#include "datastream.h"

#include <cctype>
#include <cstring>

namespace qor::tn {

namespace {

std::vector<std::string> Tokens(const char* text) {
    std::vector<std::string> out;
    std::string word;
    const size_t n = text ? strnlen(text, kCommandLineLimit) : 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == ' ' || c == '"') {
            if (!word.empty())
                out.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
    }
    if (!word.empty())
        out.push_back(word);
    return out;
}

uint32_t TraceCategory(const std::string& word) {
    if (word == "IO")
        return TRACE_IO;
    if (word == "BUFFER")
        return TRACE_BUFFER;
    if (word == "RULE")
        return TRACE_RULE;
    return 0;
}

} // namespace

void ParseOptionCommandLine(const char* text, OptionSettings& s) {
    const std::vector<std::string> tokens = Tokens(text);
    size_t i = 0;
    // The words after a selecting token, up to the next one that begins with '/'.
    auto following = [&](auto apply) {
        while (i + 1 < tokens.size() && tokens[i + 1][0] != '/')
            apply(tokens[++i]);
    };
    for (; i < tokens.size(); ++i) {
        const char* p = tokens[i].c_str();
        if (*p == '/')
            ++p;
        switch (*p) {
        case 'C':
            following([&](const std::string& w) {
                std::memset(s.codePage, 0, sizeof s.codePage);
                std::strncpy(s.codePage, w.c_str(), 3);
            });
            break;
        case 'E':
            following([&](const std::string& w) { s.emulators.push_back(w); });
            break;
        case 'I':
            s.tray = true;
            if (std::strchr(p + 1, 'M'))
                s.trayMenu = true;
            break;
        case 'T':
            s.trace = true;
            following([&](const std::string& w) { s.traceMask |= TraceCategory(w); });
            break;
        default:
            break;
        }
    }
}

} // namespace qor::tn
