// Rules from the input evaluated on a screen and a host record from the input: no crash,
// no read outside the screen image or the record, whatever the positions and texts.
#include "codepages.h"
#include "null_output.h"
#include "rule_eval.h"
#include "scb.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

using qor::tn::fuzz::NullOutput;

class CountTrace : public qor::tn::RuleTrace {
public:
    size_t n = 0;
    void Write(const std::string& t) override { n += t.size(); }
};

} // namespace

// Layout: 1 byte model and code page, 1 byte flags, then rule text up to a 0 byte, then
// screen bytes up to the next 0 byte (EBCDIC), then the host record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qor::tn;
    if (size < 2)
        return 0;
    const uint8_t model = data[0], flags = data[1];
    data += 2;
    size -= 2;
    const uint8_t* end = data + size;
    const uint8_t* z = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    std::string text(reinterpret_cast<const char*>(data), z ? size_t(z - data) : size);
    const uint8_t* screen = z ? z + 1 : end;
    const uint8_t* z2 = static_cast<const uint8_t*>(std::memchr(screen, 0, size_t(end - screen)));
    const uint8_t* record = z2 ? z2 + 1 : end;

    NullOutput out;
    CompileResult r = CompileRuleText("fuzz.rul", text, out);
    if (r.status != CompileStatus::Ok)
        return 0;

    static const char* const kTypes[] = {"IBM-3278-2",   "IBM-3278-3",  "IBM-3278-4",
                                         "IBM-3279-5-E", "IBM-DYNAMIC", "NVT"};
    auto scb = std::make_unique<Scb>();
    std::strcpy(scb->terminalType, kTypes[model % 6]);
    SetAlternateGeometry(*scb);
    if (flags & 1)
        scb->bufferSize = kScreenBytes;
    if (flags & 4) {
        // Geometry no terminal model has: the evaluator must still stay inside the image.
        scb->rows = int8_t(model) * 1000;
        scb->columns = int8_t(flags) * 3;
        scb->bufferSize = int32_t(int8_t(model ^ flags)) * 50;
    }
    CodePage page;
    BuildCodePage(kCodePageNames[(model >> 3) % kCodePageCount], page);
    size_t n = size_t((z2 ? z2 : end) - screen);
    if (n > size_t(kScreenBytes))
        n = kScreenBytes;
    TranslateHost(page, screen, n, reinterpret_cast<char*>(scb->screen));
    SetCursor(*scb, int32_t(flags) * 13);
    scb->aid = flags;
    if (flags & 2)
        scb->clientState |= CLIENT_TN3270E;
    // The record is copied so that reading past its end is caught.
    std::unique_ptr<uint8_t[]> rec(new uint8_t[size_t(end - record) + 1]);
    std::memcpy(rec.get(), record, size_t(end - record));
    scb->hostRecord = rec.get();
    scb->hostRecordLength = uint32_t(end - record);

    Evaluator e;
    CountTrace trace;
    for (Direction d : {DIR_INPUT, DIR_OUTPUT}) {
        for (int pass = 0; pass < 2; ++pass) {
            if (const char* a = e.Evaluate(r.rules.applid, *scb, d, page, pass ? &trace : nullptr))
                std::strncpy(scb->applId, a, kNameField);
            if (const char* t = e.Evaluate(r.rules.tranid, *scb, d, page, pass ? &trace : nullptr))
                std::strncpy(scb->tranId, t, kNameField);
        }
    }
    return 0;
}
