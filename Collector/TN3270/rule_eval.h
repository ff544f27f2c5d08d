// Evaluation of a compiled rule list against a session control block: the first rule of
// the direction whose condition holds and whose return clause yields a value names it.
#pragma once

#include "codepages.h"
#include "rules.h"
#include "scb.h"

#include <string>
#include <vector>

namespace qor::tn {

// Receives the lines of the RULE trace; a null trace formats nothing.
class RuleTrace {
public:
    virtual ~RuleTrace() = default;
    virtual void Write(const std::string& text) = 0;
};

class Evaluator {
public:
    // Answers the name the list gives for scb, or null. The text stays valid until the
    // next evaluation. direction: DIR_INPUT for ONINPUT rules, DIR_OUTPUT for the others.
    const char* Evaluate(const std::vector<Rule>& list, Scb& scb, Direction direction,
                         const CodePage& page, RuleTrace* trace = nullptr);

private:
    struct Value {
        int32_t i = 0;
        const char* p = "";
        size_t n = 0;
    };

    bool Condition(const Node* n);
    Value Expression(const Node* n);
    bool Find(const Node* n);
    bool Search(const Node* n);
    bool Msm(const Node* n);
    bool Return(const ReturnClause& r);
    void Trace(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    int32_t ImageLimit() const;

    Scb* scb_ = nullptr;
    const CodePage* page_ = nullptr;
    RuleTrace* trace_ = nullptr;
    bool exception_ = false;
    char result_[kNameField + 1] = {};
};

} // namespace qor::tn
