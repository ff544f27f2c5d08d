// Compiled form of a transaction rule base: expression trees, rules and the two rule
// lists (APPLID and TRANID), and the compile procedure that produces them from a file.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qor::tn {

enum class NodeKind : uint8_t {
    Add,
    Subtract,
    Multiply,
    Divide,
    Modulo,
    Integer,
    String,
    Variable,
    Comparison,
    And,
    Find,
    Msm,
    Search,
    Substr,
};

enum class ValueType : uint8_t { Integer, String, Key, Condition };

// Comparator codes as the compiled form stores them.
enum Comparator : int32_t {
    CMP_EQ = 0,
    CMP_LT = 1,
    CMP_GT = 2,
    CMP_LE = 3,
    CMP_GE = 4,
    CMP_NE = 5,
    CMP_CIEQ = 6
};

enum class Var : uint8_t {
    SysRows,
    SysCols,
    SysCRow,
    SysCCol,
    SysKey,
    SysAppl,
    SysTran,
    SysMsmId,
    SysRow,
    SysCol,
    Aid, // one of the attention identifier constants; the node's value holds the code
};

struct VariableInfo {
    const char* name;
    Var var;
    ValueType type;
    int32_t aid;
};

// Looks a name up in the variable table (exact, upper case); null when it is not there.
const VariableInfo* FindVariable(const char* name, size_t length);

struct Node {
    NodeKind kind = NodeKind::Integer;
    ValueType type = ValueType::Integer;
    int32_t value = 0; // integer literal, comparator code or AID code
    const VariableInfo* variable = nullptr;
    std::string text;            // string literal; FIND, SEARCH and MSM text
    const Node* left = nullptr;  // operands; FIND/SEARCH row, SUBSTR offset
    const Node* right = nullptr; // FIND/SEARCH column, SUBSTR length
    const Node* third = nullptr; // SUBSTR string
    int depth = 1;
};

enum class ReturnKind : uint8_t { Text, Variable, Screen };

struct ReturnClause {
    ReturnKind kind = ReturnKind::Text;
    std::string text;               // text form
    const Node* variable = nullptr; // variable form
    const Node* row = nullptr;      // screen form
    const Node* column = nullptr;
    const Node* length = nullptr;
};

enum Direction : uint8_t { DIR_INPUT = 0, DIR_OUTPUT = 1 };

struct Rule {
    const Node* condition = nullptr;
    ReturnClause ret;
    Direction direction = DIR_OUTPUT;
};

// One compiled rule base: the APPLID and TRANID lists in file order and the nodes their
// trees are made of. Freeing it frees every tree and text.
struct RuleSet {
    std::vector<Rule> applid;
    std::vector<Rule> tranid;
    std::deque<Node> nodes;

    bool empty() const { return applid.empty() && tranid.empty(); }
    void clear() {
        applid.clear();
        tranid.clear();
        nodes.clear();
    }
};

// Printed forms used by the listing, the messages and the rule trace.
std::string PrintExpression(const Node* node);
const char* ComparatorWord(int32_t code);

enum class CompileStatus { Ok, Failed, Fatal };

struct CompileError {
    int line = 0;
    std::string lineText; // the line's text without leading blanks and tabs
    std::string message;
    bool hasToken = false;
    std::string token;
};

// Where a compile writes: the log (banner, progress), the listing, an error report and a
// fatal scanner failure.
class CompileOutput {
public:
    virtual ~CompileOutput() = default;
    virtual void Log(const std::string& text) = 0;
    virtual void Listing(const std::string& text) = 0;
    virtual void Error(const std::string& path, const CompileError& error) = 0;
    virtual void Fatal(const std::string& message) = 0;
};

struct CompileResult {
    CompileStatus status = CompileStatus::Failed;
    RuleSet rules;
    std::vector<std::string> emulators; // EMULATOR names, as written, in file order
    CompileError error;                 // when Failed
    std::string fatal;                  // when Fatal
};

// The whole compile procedure: banner, open, listing, result line.
CompileResult CompileRuleFile(const std::string& path, CompileOutput& out);

// Parses text as a rule base (no banner, no file); path only names it in messages.
CompileResult CompileRuleText(const std::string& path, const std::string& text, CompileOutput& out);

// The two report lines of a compile error: " path (line) : text" and "*** Error *** ...".
std::string FormatErrorLines(const std::string& path, const CompileError& error);
// The text of the terminal option's error box.
std::string FormatErrorBox(const std::string& path, const CompileError& error);

// The terminal option's rule sets: the active pair that evaluation uses and the pending
// pair a recompile fills; a successful recompile swaps them and frees the replaced pair.
class RuleBase {
public:
    // Compiles path; with recompile set the result goes to the pending pair first and
    // replaces the active pair only when the compile succeeded.
    CompileStatus Compile(const std::string& path, CompileOutput& out, bool recompile,
                          std::vector<std::string>* emulators = nullptr);
    const RuleSet& Active() const { return *active_; }
    const RuleSet& Pending() const { return *pending_; }

private:
    std::unique_ptr<RuleSet> active_ = std::make_unique<RuleSet>();
    std::unique_ptr<RuleSet> pending_ = std::make_unique<RuleSet>();
};

} // namespace qor::tn
