// What the transaction store asks of the behaviour-module store: the include/exclude and
// alias rules of an application entry and the module table. Window-free.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

class BehaviourRules {
public:
    virtual ~BehaviourRules() = default;

    virtual bool CheckInclude(int applIndex, const char* title, const char* transaction) = 0;
    // true: not excluded.
    virtual bool CheckExclude(int applIndex, const char* title, const char* transaction) = 0;

    virtual std::string AliasClause(int applIndex, const std::string& text) = 0;
    virtual std::string AliasTitle(int applIndex, const std::string& text) = 0;
    virtual std::string AliasPhrase(int applIndex, const std::string& text) = 0;
    // Empty: no alias for the URL.
    virtual std::string AliasUrl(int applIndex, const std::string& url) = 0;

    // Module table: false when there is none. Otherwise the first module whose name equals
    // moduleName exactly, or module 0, with its APP_ID.
    virtual bool FindModule(const char* moduleName, int* moduleIndex, int32_t* appId) = 0;
};

} // namespace qor
