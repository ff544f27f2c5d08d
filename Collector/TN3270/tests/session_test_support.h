// Helpers shared by the session tests: a byte notation for streams, a sink that records
// what the processing did, and a session with its context.
#pragma once

#include "codepages.h"
#include "rule_test_support.h"
#include "session.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace qor::tn::testing {

// Bytes written as hex pairs, "TEXT" for text in EBCDIC (code page 037) and 'text' for
// text as it is; anything else between them is ignored.
inline std::vector<uint8_t> Bytes(const std::string& notation) {
    static const CodePage page = [] {
        CodePage p;
        BuildCodePage("037", p);
        return p;
    }();
    std::vector<uint8_t> out;
    for (size_t i = 0; i < notation.size();) {
        const char c = notation[i];
        if (c == '"' || c == '\'') {
            size_t end = notation.find(c, i + 1);
            if (end == std::string::npos)
                end = notation.size();
            for (size_t k = i + 1; k < end; ++k) {
                uint8_t ch = uint8_t(notation[k]);
                if (c == '"') {
                    // The first EBCDIC byte from 0x40 on that shows as ch.
                    int e = 0x40;
                    while (e < 256 && page[uint8_t(e)] != ch)
                        ++e;
                    EXPECT_LT(e, 256) << "no EBCDIC byte for " << notation[k];
                    ch = uint8_t(e);
                }
                out.push_back(ch);
            }
            i = end + 1;
        } else if (std::isxdigit(uint8_t(c)) && i + 1 < notation.size() &&
                   std::isxdigit(uint8_t(notation[i + 1]))) {
            out.push_back(uint8_t(std::strtoul(notation.substr(i, 2).c_str(), nullptr, 16)));
            i += 2;
        } else {
            ++i;
        }
    }
    return out;
}

// Records starts, updates and stops as "S name #n", "U name #n", "P name", log lines and
// the trace text.
class RecordingSink : public SessionSink {
public:
    explicit RecordingSink(uint32_t mask = TRACE_IO | TRACE_BUFFER | TRACE_RULE) : mask_(mask) {}
    std::vector<std::string> calls;
    std::vector<std::string> logs;
    std::string trace;

    uint32_t TraceMask() const override { return mask_; }
    void Trace(const char* text) override { trace += text; }
    void Start(const Scb& s) override { calls.push_back(Call("S", s)); }
    void Update(const Scb& s) override { calls.push_back(Call("U", s)); }
    void Stop(const Scb& s) override { calls.push_back(std::string("P ") + s.tranName); }
    void Log(const char* text) override { logs.push_back(text); }

    std::string Calls() const {
        std::string s;
        for (const auto& c : calls)
            s += (s.empty() ? "" : "|") + c;
        return s;
    }

private:
    static std::string Call(const char* kind, const Scb& s) {
        return std::string(kind) + " " + s.tranName + " #" + std::to_string(s.transactionCounter);
    }
    uint32_t mask_;
};

// A followed connection with its rules, code page 037 and a recording sink.
struct SessionRig {
    explicit SessionRig(const std::string& rules = "", uint32_t mask = TRACE_IO | TRACE_BUFFER)
        : sink(mask) {
        BuildCodePage("037", page);
        if (!rules.empty())
            ruleSet = MustCompile(rules);
        cx.rules = &ruleSet;
        cx.page = &page;
        cx.sink = &sink;
        session = std::make_unique<Session>(1234, 5678, 23, "X3270.EXE");
    }
    void Client(const std::vector<uint8_t>& b, uint32_t tick = 0) {
        session->Client(b.data(), b.size(), tick, cx);
    }
    void Host(const std::vector<uint8_t>& b, uint32_t tick = 0) {
        session->Host(b.data(), b.size(), tick, cx);
    }
    // Screen text of a row (1-based) as the image holds it, trailing blanks cut.
    std::string Row(int row) const {
        const Scb& s = session->scb();
        std::string r(reinterpret_cast<const char*>(s.screen) + (row - 1) * s.columns,
                      size_t(s.columns));
        r.erase(r.find_last_not_of(' ') + 1);
        return r;
    }

    CodePage page;
    RuleSet ruleSet;
    RecordingSink sink;
    SessionContext cx;
    std::unique_ptr<Session> session;
};

// Negotiation of a TN3270 client of a 3278 model 2 (terminal type, then EOR and BINARY both
// ways), and of a TN3270E client of a 3278 model 4.
constexpr const char* kTn3270Client = "ff fa 18 00 'IBM-3278-2' ff f0 ff fb 19 ff fb 00";
constexpr const char* kTn3270Host = "ff fb 19 ff fb 00";
constexpr const char* kTn3270eHost = "ff fd 28";
constexpr const char* kTn3270eClient =
    "ff fb 28 ff fa 28 02 07 'IBM-3278-4-E' ff f0 ff fa 28 03 07 02 04 ff f0";

} // namespace qor::tn::testing
