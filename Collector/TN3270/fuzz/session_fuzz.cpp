// Random socket records in both directions through one session: no crash, no read or
// write outside a buffer, and the geometry and cursor stay inside the images, whatever the
// negotiation, the records and where they are cut.
#include "codepages.h"
#include "null_output.h"
#include "rules.h"
#include "session.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using qor::tn::fuzz::NullOutput;

class CountingSink : public qor::tn::SessionSink {
public:
    explicit CountingSink(uint32_t mask) : mask_(mask) {}
    uint32_t TraceMask() const override { return mask_; }
    void Trace(const char* t) override { n_ += std::char_traits<char>::length(t); }
    void Start(const qor::tn::Scb& s) override { Check(s); }
    void Update(const qor::tn::Scb& s) override { Check(s); }
    void Stop(const qor::tn::Scb& s) override { Check(s); }
    void Log(const char* t) override { n_ += std::char_traits<char>::length(t); }

private:
    static void Check(const qor::tn::Scb& s) {
        if (s.bufferSize < 1 || s.bufferSize > qor::tn::kScreenBytes ||
            s.cursorOffset < 0 || s.cursorOffset >= qor::tn::kScreenBytes ||
            std::char_traits<char>::length(s.tranName) > 255)
            std::abort();
    }
    uint32_t mask_;
    size_t n_ = 0;
};

const qor::tn::RuleSet& Rules() {
    static const qor::tn::RuleSet rules = [] {
        NullOutput out;
        qor::tn::CompileResult r = qor::tn::CompileRuleText(
            "fuzz.rul",
            "APPLID: SEARCH(0, 0, \"MENU\") RETURN(&SYSROW, &SYSCOL, 20);\n"
            "APPLID: MSM(\"A\") RETURN(&SYSMSMID);\n"
            "TRANID: &SYSKEY = &SYSENTER RETURN(&SYSCROW, &SYSCCOL, 127) ONINPUT;\n"
            "TRANID: FIND(&SYSROWS, &SYSCOLS, \"X\") RETURN(\"LAST\");\n"
            "TRANID: RETURN(1, 1, 127);\n",
            out);
        return std::move(r.rules);
    }();
    return rules;
}

} // namespace

// Layout: one mode byte (bit 0: start negotiated as TN3270, bit 1: as TN3270E, bits 2-4:
// trace mask, bit 5: idle, bit 6: every record's bytes repeated 200 times, to reach past
// the assembly buffer), then records, each a byte (high bit: host, low 7 bits: length)
// followed by that many bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qor::tn;
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    static CodePage page = [] {
        CodePage p;
        BuildCodePage("037", p);
        return p;
    }();
    CountingSink sink((mode >> 2) & 7);
    SessionContext cx;
    cx.rules = &Rules();
    cx.page = &page;
    cx.idle = (mode & 0x20) != 0;
    cx.sink = &sink;
    auto session = std::make_unique<Session>(1, 2, 23, "FUZZ.EXE");
    auto feed = [&](bool host, const uint8_t* p, size_t n) {
        // Each record is its own allocation, so that reading past its end is caught.
        std::unique_ptr<uint8_t[]> copy(new uint8_t[n ? n : 1]);
        for (size_t i = 0; i < n; ++i)
            copy[i] = p[i];
        if (host)
            session->Host(copy.get(), n, uint32_t(n) * 10, cx);
        else
            session->Client(copy.get(), n, uint32_t(n) * 10, cx);
    };
    static const uint8_t kTn3270Host[] = {0xFF, 0xFB, 0x19, 0xFF, 0xFB, 0x00};
    static const uint8_t kTn3270Client[] = {0xFF, 0xFA, 0x18, 0x00, 'I', 'B', 'M', '-', '3', '2',
                                            '7', '8', '-', '4', 0xFF, 0xF0, 0xFF, 0xFB, 0x19,
                                            0xFF, 0xFB, 0x00};
    static const uint8_t kTn3270eHost[] = {0xFF, 0xFD, 0x28};
    if (mode & 1) {
        feed(true, kTn3270Host, sizeof kTn3270Host);
        feed(false, kTn3270Client, sizeof kTn3270Client);
    }
    if (mode & 2)
        feed(true, kTn3270eHost, sizeof kTn3270eHost);
    size_t i = 1;
    while (i < size) {
        const bool host = (data[i] & 0x80) != 0;
        size_t n = data[i] & 0x7F;
        ++i;
        if (n > size - i)
            n = size - i;
        if (mode & 0x40) {
            std::vector<uint8_t> big;
            for (int k = 0; k < 200; ++k)
                big.insert(big.end(), data + i, data + i + n);
            feed(host, big.data(), big.size());
        } else {
            feed(host, data + i, n);
        }
        i += n;
    }
    session->Close(cx);
    return 0;
}
