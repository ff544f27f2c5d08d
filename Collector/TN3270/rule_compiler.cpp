// Builds the compiled form while the generated parser reduces statements: type checks,
// the listing of each statement and the error report.
#include "rule_build.h"
#include "rules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace qor::tn {

namespace {

const VariableInfo kVariables[] = {
    {"&SYSROWS", Var::SysRows, ValueType::Integer, 0},
    {"&SYSCOLS", Var::SysCols, ValueType::Integer, 0},
    {"&SYSCROW", Var::SysCRow, ValueType::Integer, 0},
    {"&SYSCCOL", Var::SysCCol, ValueType::Integer, 0},
    {"&SYSKEY", Var::SysKey, ValueType::Key, 0},
    {"&SYSAPPL", Var::SysAppl, ValueType::String, 0},
    {"&SYSTRAN", Var::SysTran, ValueType::String, 0},
    {"&SYSMSMID", Var::SysMsmId, ValueType::String, 0},
    {"&SYSROW", Var::SysRow, ValueType::Integer, 0},
    {"&SYSCOL", Var::SysCol, ValueType::Integer, 0},
    {"&SYSENTER", Var::Aid, ValueType::Key, 0x7D},
    {"&SYSPF1", Var::Aid, ValueType::Key, 0xF1},
    {"&SYSPF2", Var::Aid, ValueType::Key, 0xF2},
    {"&SYSPF3", Var::Aid, ValueType::Key, 0xF3},
    {"&SYSPF4", Var::Aid, ValueType::Key, 0xF4},
    {"&SYSPF5", Var::Aid, ValueType::Key, 0xF5},
    {"&SYSPF6", Var::Aid, ValueType::Key, 0xF6},
    {"&SYSPF7", Var::Aid, ValueType::Key, 0xF7},
    {"&SYSPF8", Var::Aid, ValueType::Key, 0xF8},
    {"&SYSPF9", Var::Aid, ValueType::Key, 0xF9},
    {"&SYSPF10", Var::Aid, ValueType::Key, 0x7A},
    {"&SYSPF11", Var::Aid, ValueType::Key, 0x7B},
    {"&SYSPF12", Var::Aid, ValueType::Key, 0x7C},
    {"&SYSPF13", Var::Aid, ValueType::Key, 0xC1},
    {"&SYSPF14", Var::Aid, ValueType::Key, 0xC2},
    {"&SYSPF15", Var::Aid, ValueType::Key, 0xC3},
    {"&SYSPF16", Var::Aid, ValueType::Key, 0xC4},
    {"&SYSPF17", Var::Aid, ValueType::Key, 0xC5},
    {"&SYSPF18", Var::Aid, ValueType::Key, 0xC6},
    {"&SYSPF19", Var::Aid, ValueType::Key, 0xC7},
    {"&SYSPF20", Var::Aid, ValueType::Key, 0xC8},
    {"&SYSPF21", Var::Aid, ValueType::Key, 0xC9},
    {"&SYSPF22", Var::Aid, ValueType::Key, 0x4A},
    {"&SYSPF23", Var::Aid, ValueType::Key, 0x4B},
    {"&SYSPF24", Var::Aid, ValueType::Key, 0x4C},
    {"&SYSCLEAR", Var::Aid, ValueType::Key, 0x6D},
    {"&SYSPA1", Var::Aid, ValueType::Key, 0x6C},
    {"&SYSPA2", Var::Aid, ValueType::Key, 0x6E},
    {"&SYSPA3", Var::Aid, ValueType::Key, 0x6B},
    {"&SYSATTN", Var::Aid, ValueType::Key, 255},
};
constexpr int kVariableCount = int(sizeof kVariables / sizeof kVariables[0]);

// Trees deeper than the parser's own stack could hold are refused like a stack overflow,
// so that printing and evaluating them stays within a small, fixed recursion.
constexpr int kMaxTreeDepth = 499;

const char* const kArithWord[5] = {" + ", " - ", " * ", " / ", " % "};
const NodeKind kArithKind[5] = {NodeKind::Add, NodeKind::Subtract, NodeKind::Multiply,
                                NodeKind::Divide, NodeKind::Modulo};

void Print(const Node* n, std::string& s) {
    if (!n) {
        s += "(null)";
        return;
    }
    switch (n->kind) {
    case NodeKind::Integer:
        s += std::to_string(n->value);
        break;
    case NodeKind::String:
        s += '"';
        s += n->text;
        s += '"';
        break;
    case NodeKind::Variable:
        s += n->variable->name;
        break;
    case NodeKind::Add:
    case NodeKind::Subtract:
    case NodeKind::Multiply:
    case NodeKind::Divide:
    case NodeKind::Modulo:
        s += '(';
        Print(n->left, s);
        s += kArithWord[int(n->kind) - int(NodeKind::Add)];
        Print(n->right, s);
        s += ')';
        break;
    case NodeKind::Comparison:
        s += '(';
        Print(n->left, s);
        s += ' ';
        s += ComparatorWord(n->value);
        s += ' ';
        Print(n->right, s);
        s += ')';
        break;
    case NodeKind::And:
        Print(n->left, s);
        s += " AND ";
        Print(n->right, s);
        break;
    case NodeKind::Find:
    case NodeKind::Search:
        s += n->kind == NodeKind::Find ? "FIND(" : "SEARCH(";
        Print(n->left, s);
        s += ", ";
        Print(n->right, s);
        s += ", \"";
        s += n->text;
        s += "\")";
        break;
    case NodeKind::Msm:
        s += "MSM(\"";
        s += n->text;
        s += "\")";
        break;
    case NodeKind::Substr:
        s += "SUBSTR(";
        Print(n->left, s);
        s += ", ";
        Print(n->right, s);
        s += ", ";
        Print(n->third, s);
        s += ')';
        break;
    }
}

bool UsesMsm(const Node* n) {
    if (!n)
        return false;
    if (n->kind == NodeKind::Msm)
        return true;
    if (n->kind == NodeKind::And)
        return UsesMsm(n->left) || UsesMsm(n->right);
    return false;
}

struct Body {
    const Node* condition = nullptr;
    ReturnClause ret;
    Direction direction = DIR_OUTPUT;
};

} // namespace

const VariableInfo* FindVariable(const char* name, size_t length) {
    for (const VariableInfo& v : kVariables)
        if (std::strlen(v.name) == length && std::memcmp(v.name, name, length) == 0)
            return &v;
    return nullptr;
}

const char* ComparatorWord(int32_t code) {
    static const char* const words[7] = {"EQ", "LT", "GT", "LE", "GE", "NE", "~="};
    return code >= 0 && code < 7 ? words[code] : "??";
}

std::string PrintExpression(const Node* node) {
    std::string s;
    Print(node, s);
    return s;
}

} // namespace qor::tn

using namespace qor::tn;

struct tn_build {
    CompileOutput* out = nullptr;
    std::string path;
    std::vector<std::pair<size_t, size_t>> lines; // start and length of each input line
    const std::string* text = nullptr;
    int line = 1;
    std::string token;
    std::string string; // the string literal being read
    std::deque<std::string> strings;
    std::deque<Body> bodies;
    CompileResult* result = nullptr;
    bool failed = false;
    void* jump = nullptr;

    std::string LineText() const {
        if (line < 1 || size_t(line) > lines.size())
            return std::string();
        auto [start, length] = lines[size_t(line) - 1];
        std::string t = text->substr(start, length);
        if (!t.empty() && t.back() == '\r')
            t.pop_back();
        size_t lead = t.find_first_not_of(" \t");
        return lead == std::string::npos ? std::string() : t.substr(lead);
    }

    void Report(const std::string& message, bool withToken) {
        if (failed)
            return;
        failed = true;
        CompileError& e = result->error;
        // At the end of the input the count has passed the extra line end: name the last line.
        if (size_t(line) > lines.size())
            line = lines.empty() ? 1 : int(lines.size());
        e.line = line;
        e.lineText = LineText();
        e.message = message;
        e.hasToken = withToken && !token.empty();
        e.token = e.hasToken ? token : std::string();
        out->Error(path, e);
    }

    void OutOfMemory() {
        if (failed)
            return;
        failed = true;
        result->status = CompileStatus::Fatal;
        result->fatal = "out of dynamic memory";
        out->Fatal(result->fatal);
    }

    Node* NewNode(NodeKind kind, ValueType type, const Node* l = nullptr, const Node* r = nullptr,
                  const Node* t = nullptr) {
        int depth = 1 + std::max({l ? l->depth : 0, r ? r->depth : 0, t ? t->depth : 0});
        if (depth > kMaxTreeDepth) {
            Report("yacc stack overflow", false);
            return nullptr;
        }
        Node& n = result->rules.nodes.emplace_back();
        n.kind = kind;
        n.type = type;
        n.left = l;
        n.right = r;
        n.third = t;
        n.depth = depth;
        return &n;
    }
};

namespace {

const Node* N(void* p) {
    return static_cast<const Node*>(p);
}
const std::string& S(void* p) {
    return *static_cast<const std::string*>(p);
}

template <class F> auto Guard(tn_build* b, F f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        b->OutOfMemory();
        return decltype(f())();
    }
}

} // namespace

extern "C" {

void tn_token(tn_build* b, const char* text, size_t length) {
    Guard(b, [&] {
        b->token.assign(text, length);
        return 0;
    });
}

void tn_newline(tn_build* b) {
    ++b->line;
}

int tn_integer(tn_build*, const char* digits, size_t length) {
    // A literal beyond the integer range stands for the largest integer.
    int64_t v = 0;
    for (size_t i = 0; i < length; ++i) {
        v = v * 10 + (digits[i] - '0');
        if (v > INT32_MAX)
            return INT32_MAX;
    }
    return int(v);
}

void tn_string_begin(tn_build* b) {
    b->string.clear();
}

void tn_string_append(tn_build* b, const char* text, size_t length) {
    Guard(b, [&] {
        b->string.append(text, length);
        return 0;
    });
}

void* tn_string_end(tn_build* b) {
    return Guard(b, [&]() -> void* {
        b->token = b->string;
        return &b->strings.emplace_back(b->string);
    });
}

void* tn_name(tn_build* b, const char* text, size_t length) {
    return Guard(b, [&]() -> void* { return &b->strings.emplace_back(text, length); });
}

int tn_variable(tn_build* b, const char* text, size_t length) {
    const VariableInfo* v = FindVariable(text, length);
    if (!v) {
        Guard(b, [&] {
            b->Report("Invalid variable", true);
            return 0;
        });
        return -1;
    }
    return int(v - kVariables);
}

void tn_invalid_character(tn_build* b, const char* text, size_t length) {
    Guard(b, [&] {
        b->token.assign(text, length);
        b->Report("invalid character", true);
        return 0;
    });
}

void tn_report_fatal(tn_build* b, const char* message) {
    if (b->result->status == CompileStatus::Fatal)
        return;
    b->failed = true;
    b->result->status = CompileStatus::Fatal;
    Guard(b, [&] {
        b->result->fatal = message;
        b->out->Fatal(b->result->fatal);
        return 0;
    });
}

void tn_set_fatal_jump(tn_build* b, void* jump) {
    b->jump = jump;
}
void* tn_fatal_jump(tn_build* b) {
    return b->jump;
}
int tn_failed(const tn_build* b) {
    return b->failed ? 1 : 0;
}

void tn_syntax_error(tn_build* b, const char* message) {
    Guard(b, [&] {
        if (std::strcmp(message, "memory exhausted") == 0)
            b->Report("yacc stack overflow", false);
        else
            b->Report(message, true);
        return 0;
    });
}

void* tn_mk_integer(tn_build* b, int value) {
    return Guard(b, [&]() -> void* {
        Node* n = b->NewNode(NodeKind::Integer, ValueType::Integer);
        if (n)
            n->value = value;
        return n;
    });
}

void* tn_mk_string(tn_build* b, void* text) {
    return Guard(b, [&]() -> void* {
        Node* n = b->NewNode(NodeKind::String, ValueType::String);
        if (n)
            n->text = S(text);
        return n;
    });
}

void* tn_mk_variable(tn_build* b, int index) {
    return Guard(b, [&]() -> void* {
        if (index < 0 || index >= kVariableCount)
            return nullptr;
        const VariableInfo& v = kVariables[index];
        Node* n = b->NewNode(NodeKind::Variable, v.type);
        if (n) {
            n->variable = &v;
            n->value = v.aid;
        }
        return n;
    });
}

void* tn_mk_arith(tn_build* b, int op, void* left, void* right) {
    return Guard(b, [&]() -> void* {
        const Node* l = N(left);
        const Node* r = N(right);
        if (op < 0 || op > 4)
            return nullptr;
        if (l->type != ValueType::Integer || r->type != ValueType::Integer) {
            b->Report("incompatible data types for operation: " + PrintExpression(l) +
                          kArithWord[op] + PrintExpression(r) + "\n",
                      false);
            return nullptr;
        }
        return b->NewNode(kArithKind[op], ValueType::Integer, l, r);
    });
}

void* tn_mk_compare(tn_build* b, int comparator, void* left, void* right) {
    return Guard(b, [&]() -> void* {
        const Node* l = N(left);
        const Node* r = N(right);
        if (l->type != r->type) {
            const char* word = comparator == CMP_CIEQ ? "??" : ComparatorWord(comparator);
            b->Report("incompatible data types for operation " + PrintExpression(l) + " " + word +
                          " " + PrintExpression(r),
                      false);
            return nullptr;
        }
        Node* n = b->NewNode(NodeKind::Comparison, ValueType::Condition, l, r);
        if (n)
            n->value = comparator;
        return n;
    });
}

void* tn_mk_and(tn_build* b, void* left, void* right) {
    return Guard(b, [&]() -> void* {
        return b->NewNode(NodeKind::And, ValueType::Condition, N(left), N(right));
    });
}

static void* MakeLocate(tn_build* b, NodeKind kind, const Node* row, const Node* column,
                        const std::string& text) {
    const char* what = kind == NodeKind::Find ? "find" : "search";
    if (row->type != ValueType::Integer) {
        b->Report(std::string(what) +
                      ": incompatible data type for row value: " + PrintExpression(row) + "\n",
                  false);
        return nullptr;
    }
    if (kind == NodeKind::Find && row->kind == NodeKind::Integer && row->value == 0) {
        b->Report("find: do not specify zero for row value\n", false);
        return nullptr;
    }
    if (column->type != ValueType::Integer) {
        b->Report(std::string(what) + ": incompatible data type for column value: " +
                      PrintExpression(column) + "\n",
                  false);
        return nullptr;
    }
    if (kind == NodeKind::Find && column->kind == NodeKind::Integer && column->value == 0) {
        b->Report("find: do not specify zero for column value\n", false);
        return nullptr;
    }
    Node* n = b->NewNode(kind, ValueType::Condition, row, column);
    if (n)
        n->text = text;
    return n;
}

void* tn_mk_find(tn_build* b, void* row, void* column, void* text) {
    return Guard(b, [&] { return MakeLocate(b, NodeKind::Find, N(row), N(column), S(text)); });
}

void* tn_mk_search(tn_build* b, void* row, void* column, void* text) {
    return Guard(b, [&] { return MakeLocate(b, NodeKind::Search, N(row), N(column), S(text)); });
}

void* tn_mk_msm(tn_build* b, void* text) {
    return Guard(b, [&]() -> void* {
        Node* n = b->NewNode(NodeKind::Msm, ValueType::Condition);
        if (n)
            n->text = S(text);
        return n;
    });
}

void* tn_mk_substr(tn_build* b, void* offset, void* length, void* string) {
    return Guard(b, [&]() -> void* {
        const Node* o = N(offset);
        const Node* l = N(length);
        const Node* s = N(string);
        if (o->type != ValueType::Integer) {
            b->Report("SUBSTR: invalid data type for operand 1", false);
            return nullptr;
        }
        if (l->type != ValueType::Integer) {
            b->Report("SUBSTR: invalid data type for operand 2", false);
            return nullptr;
        }
        if (s->type != ValueType::String) {
            b->Report("SUBSTR: invalid data type for operand 3", false);
            return nullptr;
        }
        return b->NewNode(NodeKind::Substr, ValueType::String, o, l, s);
    });
}

void* tn_mk_return1(tn_build* b, void* expression) {
    return Guard(b, [&]() -> void* {
        const Node* e = N(expression);
        Body& body = b->bodies.emplace_back();
        if (e->kind == NodeKind::String) {
            body.ret.kind = ReturnKind::Text;
            body.ret.text = e->text;
        } else if (e->kind == NodeKind::Variable && e->type == ValueType::String) {
            body.ret.kind = ReturnKind::Variable;
            body.ret.variable = e;
        } else {
            b->Report("return: non-string expression", false);
            return nullptr;
        }
        return &body;
    });
}

void* tn_mk_return3(tn_build* b, void* row, void* column, void* length) {
    return Guard(b, [&]() -> void* {
        const char* checks[3] = {"row", "column", "length"};
        const Node* parts[3] = {N(row), N(column), N(length)};
        for (int i = 0; i < 3; ++i) {
            if (parts[i]->type != ValueType::Integer) {
                b->Report(std::string("return: incompatible data type for ") + checks[i] +
                              " value: " + PrintExpression(parts[i]) + "\n",
                          false);
                return nullptr;
            }
        }
        Body& body = b->bodies.emplace_back();
        body.ret.kind = ReturnKind::Screen;
        body.ret.row = parts[0];
        body.ret.column = parts[1];
        body.ret.length = parts[2];
        return &body;
    });
}

void* tn_mk_body(tn_build*, void* condition, void* ret, int direction) {
    Body* body = static_cast<Body*>(ret);
    body->condition = N(condition);
    body->direction = direction == 0 ? DIR_INPUT : DIR_OUTPUT;
    return body;
}

int tn_add_rule(tn_build* b, int kind, void* bodyp) {
    return Guard(b, [&]() -> int {
        const Body& body = *static_cast<const Body*>(bodyp);
        if (kind == 0 && body.direction == DIR_INPUT && UsesMsm(body.condition)) {
            b->Report("MSM function not allowed with ONINPUT", false);
            return 0;
        }
        Rule rule;
        rule.condition = body.condition;
        rule.ret = body.ret;
        rule.direction = body.direction;
        std::string s = kind == 0 ? "APPLID :\n" : "TRANID :\n";
        if (rule.condition)
            s += "\t" + PrintExpression(rule.condition) + "\n";
        switch (rule.ret.kind) {
        case ReturnKind::Text:
            s += "\tRETURN(\"" + rule.ret.text + "\")\n";
            break;
        case ReturnKind::Variable:
            s += std::string("\tRETURN(") + rule.ret.variable->variable->name + ")\n";
            break;
        case ReturnKind::Screen:
            s += "\tRETURN( " + PrintExpression(rule.ret.row) + " ," +
                 PrintExpression(rule.ret.column) + " ," + PrintExpression(rule.ret.length) +
                 " )\n";
            break;
        }
        s += rule.direction == DIR_INPUT ? "\tONINPUT " : "\tONOUTPUT ";
        s += " ;\n";
        (kind == 0 ? b->result->rules.applid : b->result->rules.tranid).push_back(rule);
        b->out->Listing(s);
        return 1;
    });
}

int tn_add_emulator(tn_build* b, void* name) {
    return Guard(b, [&]() -> int {
        b->result->emulators.push_back(S(name));
        b->out->Listing("Emulator(" + S(name) + ")\n");
        return 1;
    });
}

} // extern "C"

namespace qor::tn {

CompileResult CompileRuleText(const std::string& path, const std::string& text,
                              CompileOutput& out) {
    CompileResult result;
    tn_build b;
    b.out = &out;
    b.path = path;
    b.result = &result;
    b.text = &text;
    for (size_t start = 0;;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            if (start < text.size() || b.lines.empty())
                b.lines.emplace_back(start, text.size() - start);
            break;
        }
        b.lines.emplace_back(start, end - start);
        start = end + 1;
    }
    // The scanner sees one extra line end, so that a last line without one is complete.
    std::string input = text + "\n";
    int rc = tn_parse(&b, input.data(), input.size());
    if (rc == 2 || result.status == CompileStatus::Fatal) {
        result.status = CompileStatus::Fatal;
        result.rules.clear();
    } else if (rc == 0) {
        result.status = CompileStatus::Ok;
    } else {
        if (!b.failed) // the parser gave up without a message of its own
            b.Report("syntax error", true);
        result.status = CompileStatus::Failed;
        result.rules.clear();
    }
    return result;
}

CompileResult CompileRuleFile(const std::string& path, CompileOutput& out) {
    const std::string stars(69, '*');
    out.Log(stars + "\n");
    out.Log("*  Zelmor Transaction Description Language Compiler V1.1.0          *\n");
    out.Log("*             Build: Apr  4 2006 15:52:10                           *\n");
    out.Log(stars + "\n");
    out.Log("\n");

    CompileResult result;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        out.Log("Failed to open rulebase file: " + path + "\n");
        result.status = CompileStatus::Failed;
        result.error.message = "Failed to open rulebase file";
        return result;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    bool readError = std::ferror(f) != 0;
    std::fclose(f);

    out.Log("Rulebase input file: " + path + "\n");
    if (readError) {
        result.status = CompileStatus::Fatal;
        result.fatal = "input in flex scanner failed";
        out.Fatal(result.fatal);
    } else {
        result = CompileRuleText(path, text, out);
    }
    if (result.status == CompileStatus::Ok) {
        out.Log("Rulebase compiled successfully\n");
        out.Log("\n");
    } else {
        out.Log("Rulebase  compile failed\n");
    }
    return result;
}

std::string FormatErrorLines(const std::string& path, const CompileError& e) {
    std::string s = " " + path + " (" + std::to_string(e.line) + ") : " + e.lineText + "\n";
    s += "*** Error *** " + e.message;
    if (e.hasToken)
        s += " \"" + e.token + "\"\n";
    else
        s += "\n";
    return s;
}

std::string FormatErrorBox(const std::string& path, const CompileError& e) {
    std::string s = "Rulebase: " + path + "\nLine(" + std::to_string(e.line) + ")\n" + e.lineText +
                    "\n" + e.message;
    if (e.hasToken)
        s += " \"" + e.token + "\"";
    return s;
}

CompileStatus RuleBase::Compile(const std::string& path, CompileOutput& out, bool recompile,
                                std::vector<std::string>* emulators) {
    CompileResult r = CompileRuleFile(path, out);
    if (emulators)
        emulators->insert(emulators->end(), r.emulators.begin(), r.emulators.end());
    if (!recompile) {
        if (r.status == CompileStatus::Ok)
            *active_ = std::move(r.rules);
        return r.status;
    }
    *pending_ = std::move(r.rules);
    if (r.status == CompileStatus::Ok) {
        std::unique_ptr<RuleSet> replaced = std::move(active_);
        active_ = std::move(pending_);
        pending_ = std::make_unique<RuleSet>();
        replaced.reset(); // frees the replaced trees and texts
    } else {
        pending_->clear();
    }
    return r.status;
}

} // namespace qor::tn
