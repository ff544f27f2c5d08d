// Any rule file text compiles or fails with a report, without crashing or reading outside
// its input; a second compile in the same process behaves the same way.
#include "rules.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class QuietOutput : public qor::tn::CompileOutput {
public:
    size_t written = 0;
    void Log(const std::string& t) override { written += t.size(); }
    void Listing(const std::string& t) override { written += t.size(); }
    void Error(const std::string& path, const qor::tn::CompileError& e) override {
        written +=
            qor::tn::FormatErrorLines(path, e).size() + qor::tn::FormatErrorBox(path, e).size();
    }
    void Fatal(const std::string& m) override { written += m.size(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    QuietOutput out;
    qor::tn::CompileResult r = qor::tn::CompileRuleText("fuzz.rul", text, out);
    if (r.status == qor::tn::CompileStatus::Ok) {
        for (const auto* list : {&r.rules.applid, &r.rules.tranid})
            for (const qor::tn::Rule& rule : *list)
                out.written += qor::tn::PrintExpression(rule.condition).size();
    } else if (!r.rules.empty()) {
        __builtin_trap(); // a failed compile must leave no rules behind
    }
    return 0;
}
