// Include, exclude and alias rules of the module store: reading the statements of an IEA
// file into a module record, and applying them to a finished transaction.
#include <cstring>

#include "agent_log.h"
#include "behavior_manager.h"
#include "behaviour_text.h"

namespace qor {
namespace {

// Room of the Collector's title and clause buffers.
constexpr size_t kTitleMax = 511;
constexpr size_t kClauseMax = 259;
constexpr size_t kTitleLevelTextMax = 9;

// The next free slot of a rule list, or null when all 200 are taken.
RulePair* NextFree(RulePair* list) {
    for (int k = 0; k < kMaxRules; ++k)
        if (list[k].First == nullptr && list[k].Second == nullptr)
            return &list[k];
    return nullptr;
}

std::string_view CutComment(std::string_view text) {
    return Trim(text.substr(0, text.find('*')));
}

enum class Target { None, Title, Url };

// The target word at the start of rest (upper-case copy); advances past it.
Target TakeTarget(std::string_view upperRest, size_t& consumed) {
    const std::string_view rest = TrimLeft(upperRest);
    const size_t skipped = upperRest.size() - rest.size();
    if (StartsWith(rest, "TITLE")) {
        consumed = skipped + 5;
        return Target::Title;
    }
    if (StartsWith(rest, "URL")) {
        consumed = skipped + 3;
        return Target::Url;
    }
    return Target::None;
}

} // namespace

void CBehaviorManager::ParseIeaStatements(std::string_view text, const std::string& fileName,
                                          int module) {
    (void)fileName;
    ModuleRecord* record = Writable(module);
    if (record == nullptr)
        return;
    record->TitleLevel = kDefaultTitleLevel;
    LineSplitter lines(text);
    std::string_view raw;
    while (lines.Next(raw)) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '*')
            continue;
        const std::string upper = Upper(line);
        bool refused = false;
        if (StartsWith(upper, "TITLE_LEVEL")) {
            const std::string_view rest = CutComment(line.substr(11));
            const size_t eq = rest.find('=');
            if (eq != std::string_view::npos) {
                std::string_view number = Trim(rest.substr(eq + 1));
                number = number.substr(0, kTitleLevelTextMax);
                record->TitleLevel = int32_t(ParseCNumber(number));
            }
            continue;
        }
        struct Statement {
            const char* keyword;
            RulePair* titleList;
            RulePair* urlList;
            bool alias;
        };
        const Statement statements[] = {
            {"INCLUDE", record->Include, record->Include, false},
            {"EXCLUDE", record->Exclude, record->Exclude, false},
            {"ALIAS_PHRASE", record->AliasPhrase, nullptr, true},
            {"ALIAS_CLAUSE", record->AliasClause, nullptr, true},
            {"ALIAS", record->AliasTitle, record->AliasUrl, true},
        };
        const Statement* found = nullptr;
        for (const Statement& s : statements)
            if (StartsWith(upper, s.keyword)) {
                found = &s;
                break;
            }
        if (found == nullptr) {
            refused = true;
        } else {
            const size_t keywordLength = std::strlen(found->keyword);
            size_t consumed = 0;
            const Target target =
                TakeTarget(std::string_view(upper).substr(keywordLength), consumed);
            RulePair* list = target == Target::Title ? found->titleList
                             : target == Target::Url ? found->urlList
                                                     : nullptr;
            const std::string_view rest = line.substr(keywordLength + consumed);
            if (list == nullptr) {
                refused = true;
            } else if (!found->alias) {
                if (RulePair* slot = NextFree(list)) {
                    const char* kept = KeepText(CutComment(rest));
                    // An empty text still takes its place in the list.
                    static const char kEmpty[] = "";
                    if (target == Target::Title)
                        slot->First = kept ? kept : kEmpty;
                    else
                        slot->Second = kept ? kept : kEmpty;
                }
            } else {
                const size_t caret = rest.find('^');
                if (caret == std::string_view::npos) {
                    refused = true;
                } else if (RulePair* slot = NextFree(list)) {
                    static const char kEmpty[] = "";
                    const std::string_view from = CutComment(rest.substr(0, caret));
                    std::string_view to = CutComment(rest.substr(caret + 1));
                    if (EqualsNoCase(to, "null"))
                        to = {};
                    const char* keptFrom = KeepText(from);
                    const char* keptTo = KeepText(to);
                    slot->First = keptFrom ? keptFrom : kEmpty;
                    slot->Second = keptTo ? keptTo : kEmpty;
                }
            }
        }
        if (refused)
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "  ... IEA Statement ->%s<- ignored, construction or syntax error.",
                   std::string(line).c_str());
    }
}

namespace {

bool HasText(const char* text) {
    return text != nullptr && text[0] != '\0';
}

} // namespace

bool CBehaviorManager::CheckInclude(int i, const std::string& url, const std::string& title) const {
    if (!table_ || i < 0 || i >= kMaxModules)
        return true;
    const ModuleRecord& record = table_->Records[i];
    bool result = true;
    for (const RulePair& rule : record.Include) {
        if (HasText(rule.Second)) {
            result = false;
            if (url.empty() || Contains(url, rule.Second))
                return true;
        } else if (HasText(rule.First)) {
            result = false;
            if (title.empty() || Contains(title, rule.First))
                return true;
        }
    }
    return result;
}

bool CBehaviorManager::CheckExclude(int i, const std::string& url, const std::string& title) const {
    if (!table_ || i < 0 || i >= kMaxModules)
        return true;
    const ModuleRecord& record = table_->Records[i];
    for (const RulePair& rule : record.Exclude) {
        if (HasText(rule.Second)) {
            if (url.empty())
                return true;
            if (Contains(url, rule.Second))
                return false;
        } else if (HasText(rule.First)) {
            if (title.empty())
                return true;
            if (Contains(title, rule.First))
                return false;
        }
    }
    return true;
}

namespace {

std::string AliasLookup(const RulePair* list, const std::string& text) {
    if (text.empty())
        return {};
    for (int k = 0; k < kMaxRules; ++k) {
        const RulePair& rule = list[k];
        if (rule.First == nullptr && rule.Second == nullptr)
            break;
        if (rule.First != nullptr && Contains(text, rule.First))
            return rule.Second != nullptr ? rule.Second : "";
    }
    return {};
}

} // namespace

std::string CBehaviorManager::AliasTitle(int i, const std::string& title) const {
    if (!table_ || i < 0 || i >= kMaxModules || title.empty())
        return {};
    const RulePair* list = table_->Records[i].AliasTitle;
    for (int k = 0; k < kMaxRules; ++k) {
        if (list[k].First == nullptr && list[k].Second == nullptr)
            break;
        if (list[k].First != nullptr && Contains(title, list[k].First)) {
            const std::string to = list[k].Second != nullptr ? list[k].Second : "";
            LogMsg(LOG_STATE, AREA_BEHAVIOR, "Alias Title Input=%s Return=%s", title.c_str(),
                   to.c_str());
            return to;
        }
    }
    return {};
}

std::string CBehaviorManager::AliasUrl(int i, const std::string& url) const {
    if (!table_ || i < 0 || i >= kMaxModules)
        return {};
    return AliasLookup(table_->Records[i].AliasUrl, url);
}

std::string CBehaviorManager::AliasPhrase(int i, const std::string& title) const {
    if (!table_ || i < 0 || i >= kMaxModules || title.empty())
        return {};
    const RulePair* list = table_->Records[i].AliasPhrase;
    std::string working = title;
    std::string result;
    for (int k = 0; k < kMaxRules; ++k) {
        const RulePair& rule = list[k];
        if (rule.First == nullptr && rule.Second == nullptr)
            break;
        // An empty from-text occurs everywhere and would never stop replacing.
        if (!HasText(rule.First) || !Contains(title, rule.First))
            continue;
        const std::string from = rule.First;
        const std::string to = rule.Second != nullptr ? rule.Second : "";
        size_t at = 0;
        while ((at = working.find(from, at)) != std::string::npos) {
            working.replace(at, from.size(), to);
            at += to.size();
            // The working text stays within the title buffer.
            if (working.size() > kTitleMax) {
                working.resize(kTitleMax);
                if (at > working.size())
                    break;
            }
        }
        result = working;
    }
    result = std::string(Trim(result));
    LogMsg(LOG_STATE, AREA_BEHAVIOR, "Alias_Phrase: Input=%s Output=%s", title.c_str(),
           result.c_str());
    return result;
}

std::string CBehaviorManager::AliasClause(int i, const std::string& title) const {
    if (!table_ || i < 0 || i >= kMaxModules || title.empty())
        return title;
    std::vector<std::string> clauses;
    std::string current;
    for (char c : TrimLeft(title)) {
        if (c == '{' || c == '}') {
            if (!current.empty())
                clauses.push_back(current);
            current.clear();
        } else if (current.size() < kClauseMax) {
            current += c;
        }
    }
    if (!current.empty())
        clauses.push_back(current);
    const RulePair* list = table_->Records[i].AliasClause;
    for (int k = 0; k < kMaxRules; ++k) {
        const RulePair& rule = list[k];
        if (rule.First == nullptr && rule.Second == nullptr)
            continue;
        const std::string from = rule.First != nullptr ? rule.First : "";
        for (std::string& clause : clauses)
            if (Contains(clause, from))
                clause = rule.Second != nullptr ? rule.Second : "";
    }
    std::string out;
    for (size_t k = 0; k < clauses.size(); ++k)
        out += k == 0 ? clauses[k] : "{" + clauses[k] + "}";
    return out;
}

std::string CBehaviorManager::ApplyTitleLevel(int i, const std::string& title) const {
    if (!table_ || i < 0 || i >= kMaxModules)
        return title;
    if (title.empty())
        return {};
    if (title.find('}') == std::string::npos)
        return title;
    std::string t = title;
    if (reverseTitles_ == 1) {
        const size_t open = t.rfind('{');
        if (open != std::string::npos)
            t.erase(open, 1);
        const size_t close = t.rfind('}');
        if (close != std::string::npos)
            t.erase(close, 1);
    }
    const int32_t level = table_->Records[i].TitleLevel;
    int seen = 0;
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k] != '}')
            continue;
        ++seen;
        if (seen >= level) {
            t.resize(k + 1);
            break;
        }
    }
    if (reverseTitles_ == 0) {
        if (t.size() > kTitleMax)
            t.resize(kTitleMax);
        const size_t open = t.find('{');
        if (open != std::string::npos)
            t.erase(open, 1);
        const size_t close = t.find('}');
        if (close != std::string::npos)
            t.erase(close, 1);
    }
    return t;
}

} // namespace qor
