#include "rule_eval.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace qor::tn {

namespace {

constexpr size_t kFindMax = 256;
constexpr size_t kSearchMax = 512;
constexpr size_t kMsmMax = 16;

size_t FieldLength(const char* field, size_t max) {
    const void* end = std::memchr(field, 0, max);
    return end ? size_t(static_cast<const char*>(end) - field) : max;
}

// Byte-wise order of two texts as unsigned bytes.
int CompareBytes(const char* a, size_t an, const char* b, size_t bn) {
    size_t n = an < bn ? an : bn;
    int c = n ? std::memcmp(a, b, n) : 0;
    if (c != 0)
        return c;
    return an < bn ? -1 : an > bn ? 1 : 0;
}

bool EqualNoCase(const char* a, size_t an, const char* b, size_t bn) {
    if (an != bn)
        return false;
    for (size_t i = 0; i < an; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

const char* const kCondWord[7] = {"OP_COND EQ", "OP_COND LT", "OP_COND GT", "OP_COND LE",
                                  "OP_COND GE", "OP_COND_NE", "OP_COND ~="};

} // namespace

void Evaluator::Trace(const char* format, ...) {
    if (!trace_)
        return;
    char buf[1200];
    int n =
        std::snprintf(buf, sizeof buf, "SCB: 0x%x ", unsigned(reinterpret_cast<uintptr_t>(scb_)));
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf + n, sizeof buf - size_t(n), format, ap);
    va_end(ap);
    trace_->Write(buf);
}

int32_t Evaluator::ImageLimit() const {
    int32_t n = scb_->bufferSize;
    return n < 0 ? 0 : n > kScreenBytes ? kScreenBytes : n;
}

const char* Evaluator::Evaluate(const std::vector<Rule>& list, Scb& scb, Direction direction,
                                const CodePage& page, RuleTrace* trace) {
    scb_ = &scb;
    page_ = &page;
    trace_ = trace;
    result_[0] = '\0';
    for (const Rule& rule : list) {
        if (rule.direction != direction)
            continue;
        if (trace_)
            trace_->Write("Condition: " + PrintExpression(rule.condition) + " " +
                          (rule.direction == DIR_INPUT ? "oninput" : "onoutput") + "\n");
        exception_ = false;
        bool holds = rule.condition ? Condition(rule.condition) : true;
        if (exception_) {
            Trace("EXCEPTION. CONDITION FALSE\n");
            continue;
        }
        if (!holds) {
            Trace("CONDITION FALSE\n");
            continue;
        }
        Trace("CONDITION TRUE\n");
        if (Return(rule.ret))
            return result_;
    }
    return nullptr;
}

bool Evaluator::Condition(const Node* n) {
    switch (n->kind) {
    case NodeKind::And:
        Trace("OP_AND\n");
        return Condition(n->left) && Condition(n->right);
    case NodeKind::Find:
        return Find(n);
    case NodeKind::Search:
        return Search(n);
    case NodeKind::Msm:
        return Msm(n);
    case NodeKind::Comparison: {
        Value l = Expression(n->left);
        Value r = Expression(n->right);
        int32_t cmp = n->value;
        const char* word = cmp >= 0 && cmp < 7 ? kCondWord[cmp] : "OP_COND ??";
        if (n->left->type == ValueType::String && n->right->type == ValueType::String) {
            Trace("%.*s %s %.*s\n", int(l.n), l.p, word, int(r.n), r.p);
            if (cmp == CMP_CIEQ)
                return EqualNoCase(l.p, l.n, r.p, r.n);
            int c = CompareBytes(l.p, l.n, r.p, r.n);
            switch (cmp) {
            case CMP_EQ:
                return c == 0;
            case CMP_LT:
                return c < 0;
            case CMP_GT:
                return c > 0;
            case CMP_LE:
                return c <= 0;
            case CMP_GE:
                return c >= 0;
            case CMP_NE:
                return c != 0;
            default:
                return false;
            }
        }
        Trace("%d %s %d\n", l.i, word, r.i);
        switch (cmp) {
        case CMP_EQ:
            return l.i == r.i;
        case CMP_LT:
            return l.i < r.i;
        case CMP_GT:
            return l.i > r.i;
        case CMP_LE:
            return l.i <= r.i;
        case CMP_GE:
            return l.i >= r.i;
        case CMP_NE:
            return l.i != r.i;
        default:
            return false; // ~= holds only between strings
        }
    }
    default:
        return false;
    }
}

Evaluator::Value Evaluator::Expression(const Node* n) {
    Value v;
    switch (n->kind) {
    case NodeKind::Integer:
        v.i = n->value;
        Trace("OP_INT %d\n", v.i);
        return v;
    case NodeKind::String:
        v.p = n->text.data();
        v.n = n->text.size();
        return v;
    case NodeKind::Variable: {
        const VariableInfo& var = *n->variable;
        const char* text = nullptr;
        size_t max = 0;
        switch (var.var) {
        case Var::SysRows:
            v.i = scb_->rows;
            break;
        case Var::SysCols:
            v.i = scb_->columns;
            break;
        case Var::SysCRow:
            v.i = scb_->cursorRow;
            break;
        case Var::SysCCol:
            v.i = scb_->cursorColumn;
            break;
        case Var::SysRow:
            v.i = scb_->searchRow;
            break;
        case Var::SysCol:
            v.i = scb_->searchColumn;
            break;
        case Var::SysKey:
            v.i = scb_->aid;
            Trace("OP_VAR &SYSAID=%d\n", v.i);
            return v;
        case Var::Aid:
            v.i = n->value;
            break;
        case Var::SysAppl:
            text = scb_->applId;
            max = kNameField;
            break;
        case Var::SysTran:
            text = scb_->tranId;
            max = kNameField;
            break;
        case Var::SysMsmId:
            text = scb_->msmId;
            max = 8;
            break;
        }
        if (text) {
            v.p = text;
            v.n = FieldLength(text, max);
            Trace("OP_VAR %s=%.*s\n", var.name, int(v.n), v.p);
        } else {
            Trace("OP_VAR %s=%d\n", var.name, v.i);
        }
        return v;
    }
    case NodeKind::Add:
    case NodeKind::Subtract:
    case NodeKind::Multiply:
    case NodeKind::Divide:
    case NodeKind::Modulo: {
        Value r = Expression(n->right);
        Value l = Expression(n->left);
        // Two's complement wrap-around, computed without signed overflow.
        uint32_t a = uint32_t(l.i), b = uint32_t(r.i);
        switch (n->kind) {
        case NodeKind::Add:
            Trace("OP_ADD\n");
            v.i = int32_t(a + b);
            break;
        case NodeKind::Subtract:
            Trace("OP_SUBTRACT\n");
            v.i = int32_t(a - b);
            break;
        case NodeKind::Multiply:
            Trace("OP_MULTIPLY\n");
            v.i = int32_t(a * b);
            break;
        default:
            if (n->kind == NodeKind::Modulo)
                Trace("OP_MODULO\n");
            // x86 traps on INT_MIN / -1 as on a zero divisor: both are the same exception.
            if (r.i == 0 || (r.i == -1 && l.i == INT32_MIN)) {
                Trace("RULEC ZERO DIVIDE EXCEPTION\n");
                exception_ = true;
                v.i = 0;
            } else {
                v.i = n->kind == NodeKind::Divide ? l.i / r.i : l.i % r.i;
            }
            break;
        }
        return v;
    }
    case NodeKind::Substr: {
        Value off = Expression(n->left);
        Value len = Expression(n->right);
        Value s = Expression(n->third);
        v.p = s.p;
        v.n = 0;
        if (off.i >= 0 && len.i >= 0 && size_t(off.i) <= s.n) {
            size_t take = s.n - size_t(off.i);
            if (take > size_t(len.i))
                take = size_t(len.i);
            if (take > size_t(kNameField))
                take = kNameField;
            v.p = s.p + off.i;
            v.n = take;
        }
        Trace("OP_SUBSTR %.*s\n", int(v.n), v.p);
        return v;
    }
    default:
        return v;
    }
}

bool Evaluator::Find(const Node* n) {
    if (trace_)
        Trace("%s\n", PrintExpression(n).c_str());
    Value row = Expression(n->left);
    Value col = Expression(n->right);
    int64_t offset = int64_t(scb_->columns) * (int64_t(row.i) - 1) + int64_t(col.i) - 1;
    int32_t limit = ImageLimit();
    if (offset < 0 || offset > scb_->bufferSize || offset > limit) {
        Trace("Find offset: %lld outside buffer boundary.\n", static_cast<long long>(offset));
        return false;
    }
    size_t len = n->text.size() < kFindMax ? n->text.size() : kFindMax;
    size_t avail = size_t(limit - offset);
    const char* screen = reinterpret_cast<const char*>(scb_->screen) + offset;
    Trace("Find text: %.*s\n", int(len < avail ? len : avail), screen);
    if (len > avail)
        return false;
    return std::memcmp(screen, n->text.data(), len) == 0;
}

bool Evaluator::Search(const Node* n) {
    scb_->searchRow = 0;
    scb_->searchColumn = 0;
    if (trace_)
        Trace("%s\n", PrintExpression(n).c_str());
    Value row = Expression(n->left);
    Value col = Expression(n->right);
    Trace("search_row=%d, search_col=%d\n", row.i, col.i);
    int32_t rows = scb_->rows, cols = scb_->columns;
    int32_t r0 = 1, r1 = rows, c0 = 1, c1 = cols;
    if (row.i != 0)
        r0 = r1 = row.i;
    if (col.i != 0)
        c0 = c1 = col.i;
    // Only positions on the screen are tried.
    if (r0 < 1)
        r0 = 1;
    if (r1 > rows)
        r1 = rows;
    if (c0 < 1)
        c0 = 1;
    if (c1 > cols)
        c1 = cols;
    size_t len = n->text.size() < kSearchMax ? n->text.size() : kSearchMax;
    const char* text = n->text.data();
    int64_t limit = ImageLimit();
    const char* screen = reinterpret_cast<const char*>(scb_->screen);
    if (len > 0 && c0 == 1 && c1 == cols && r0 <= r1) {
        // Whole rows are one run of positions in ascending order: scan it for the first
        // character.
        int64_t from = int64_t(cols) * (r0 - 1);
        int64_t last = int64_t(cols) * r1 - 1; // last start position tried
        if (last > limit - int64_t(len))
            last = limit - int64_t(len);
        while (from <= last) {
            const void* hit = std::memchr(screen + from, text[0], size_t(last - from + 1));
            if (!hit)
                break;
            int64_t offset = static_cast<const char*>(hit) - screen;
            if (std::memcmp(screen + offset, text, len) == 0) {
                scb_->searchRow = int32_t(offset / cols) + 1;
                scb_->searchColumn = int32_t(offset % cols) + 1;
                Trace("SEARCH: \"%s\" FOUND at row %d, col %d \n", n->text.c_str(), scb_->searchRow,
                      scb_->searchColumn);
                return true;
            }
            from = offset + 1;
        }
        Trace("SEARCH: \"%s\" NOT FOUND\n", n->text.c_str());
        return false;
    }
    for (int32_t r = r0; r <= r1; ++r) {
        if (int64_t(cols) * (r - 1) + (c0 - 1) + int64_t(len) > limit)
            break; // this row and every later one start past the image
        for (int32_t c = c0; c <= c1; ++c) {
            int64_t offset = int64_t(cols) * (r - 1) + (c - 1);
            if (offset + int64_t(len) > limit)
                break;
            if (len && screen[offset] != text[0])
                continue;
            if (std::memcmp(screen + offset, text, len) == 0) {
                scb_->searchRow = r;
                scb_->searchColumn = c;
                Trace("SEARCH: \"%s\" FOUND at row %d, col %d \n", n->text.c_str(), r, c);
                return true;
            }
        }
    }
    Trace("SEARCH: \"%s\" NOT FOUND\n", n->text.c_str());
    return false;
}

bool Evaluator::Msm(const Node* n) {
    Trace("MSM(\"%s\")\n", n->text.c_str());
    const uint8_t* rec = scb_->hostRecord;
    size_t len = scb_->hostRecordLength;
    if (!rec)
        return false;
    if (scb_->clientState & CLIENT_TN3270E) {
        if (len < 5)
            return false;
        rec += 5;
        len -= 5;
    }
    // The identifier at bytes 14 to 21 must lie inside the record.
    if (len < 23)
        return false;
    static const uint8_t kPrefix[6] = {0x40, 0x11, 0x40, 0x40, 0x1D, 0x6C};
    if (std::memcmp(rec + 1, kPrefix, sizeof kPrefix) != 0)
        return false;
    size_t tlen = n->text.size() < kMsmMax ? n->text.size() : kMsmMax;
    if (7 + tlen > len)
        return false;
    for (size_t i = 0; i < tlen; ++i)
        if ((*page_)[rec[7 + i]] != static_cast<uint8_t>(n->text[i]))
            return false;
    for (size_t i = 0; i < 8; ++i)
        scb_->msmId[i] = char((*page_)[rec[14 + i]]);
    scb_->msmId[8] = '\0';
    return true;
}

bool Evaluator::Return(const ReturnClause& r) {
    auto copy = [&](const char* p, size_t n) {
        if (n > size_t(kNameField))
            n = kNameField;
        std::memcpy(result_, p, n);
        result_[n] = '\0';
    };
    switch (r.kind) {
    case ReturnKind::Text:
        copy(r.text.data(), r.text.size());
        Trace("return_text: %s\n", result_);
        return true;
    case ReturnKind::Variable: {
        Value v = Expression(r.variable);
        copy(v.p, v.n);
        Trace("return_expr: %s\n", result_);
        return true;
    }
    case ReturnKind::Screen:
        break;
    }
    exception_ = false;
    Value row = Expression(r.row);
    Value col = Expression(r.column);
    Value len = Expression(r.length);
    if (exception_)
        return false;
    if (len.i < 0) {
        Trace("return_len: %d\n", len.i);
        return false;
    }
    if (row.i < 0) {
        Trace("return_row: %d\n", row.i);
        return false;
    }
    if (col.i < 0) {
        Trace("return_col: %d\n", col.i);
        return false;
    }
    int64_t offset = int64_t(scb_->columns) * (int64_t(row.i) - 1) + int64_t(col.i) - 1;
    if (offset < 0 || offset > scb_->bufferSize) {
        Trace("offset %lld > buffsize %d\n", static_cast<long long>(offset), scb_->bufferSize);
        return false;
    }
    int32_t length = len.i;
    if (length > kNameField) {
        Trace("return len: %d. truncated to 128\n", length);
        length = kNameField;
    }
    int64_t limit = ImageLimit();
    int64_t avail = offset < limit ? limit - offset : 0;
    size_t n = size_t(length < avail ? length : avail);
    const char* screen = reinterpret_cast<const char*>(scb_->screen);
    while (n > 0 && screen[offset + int64_t(n) - 1] == ' ')
        --n;
    copy(n ? screen + offset : "", n);
    Trace("RETURNING: %s\n", result_);
    return true;
}

} // namespace qor::tn
