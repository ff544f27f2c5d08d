// The module store's record of one behaviour module. Its definition tables use the very
// types of the shared memory's application record, so that the document copies each
// table unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shared_memory.h"

namespace qor {

inline constexpr int kMaxModules = kMaxApplications;
inline constexpr int kMaxRules = 200;
inline constexpr int kModuleNameMax = 29;
inline constexpr int kAppNameMax = 19;
inline constexpr int kStatusTextMax = 50;
inline constexpr int kDefaultTitleLevel = 100;
inline constexpr uint32_t kDefaultAppId = 90;

// Two texts owned by the module table; null stands for "no text". INCLUDE and EXCLUDE
// entries hold {title, URL} with one of them set, the alias lists {from, to}.
struct RulePair {
    const char* First;
    const char* Second;
};

struct ModuleRecord {
    char ModuleName[kModuleNameMax + 1]; // upper case; empty in a record not in use
    char AppName[kAppNameMax + 1];
    uint32_t AppId;
    char Language[3];
    int32_t TitleLevel;
    int32_t UsePidOnly;
    uint32_t Timeout;
    uint32_t CustomMethod;
    uint32_t HttpTimeout;
    uint32_t UrlControlId;
    int32_t DetectAbend;
    MessageDefinition Start[kMaxDefinitions];
    MessageDefinition StartRange[kMaxDefinitions];
    MessageDefinition End[kMaxDefinitions];
    MessageDefinition EndUpdateTime[kMaxDefinitions];
    MessageDefinition Update[kMaxDefinitions];
    MessageDefinition Ignore[kMaxDefinitions];
    SdsDefinition SdsStart;
    SdsDefinition SdsUpdate;
    StatusTextDefinition StatusTexts[kMaxDefinitions];
    RulePair Include[kMaxRules];
    RulePair Exclude[kMaxRules];
    RulePair AliasTitle[kMaxRules];
    RulePair AliasPhrase[kMaxRules];
    RulePair AliasClause[kMaxRules];
    RulePair AliasUrl[kMaxRules];
};

struct ModuleTable {
    int32_t Count;
    ModuleRecord Records[kMaxModules];
};

// The tables must stay byte-compatible with the application record.
static_assert(sizeof(ModuleRecord::Start) == sizeof(ApplicationEntry::Start));
static_assert(sizeof(ModuleRecord::StartRange) == sizeof(ApplicationEntry::StartRange));
static_assert(sizeof(ModuleRecord::End) == sizeof(ApplicationEntry::End));
static_assert(sizeof(ModuleRecord::EndUpdateTime) == sizeof(ApplicationEntry::EndUpdateTime));
static_assert(sizeof(ModuleRecord::Update) == sizeof(ApplicationEntry::Update));
static_assert(sizeof(ModuleRecord::Ignore) == sizeof(ApplicationEntry::Ignore));
static_assert(sizeof(ModuleRecord::SdsStart) == sizeof(ApplicationEntry::SdsStart));
static_assert(sizeof(ModuleRecord::SdsUpdate) == sizeof(ApplicationEntry::SdsUpdate));
static_assert(sizeof(ModuleRecord::StatusTexts) == sizeof(ApplicationEntry::StatusTexts));
static_assert(sizeof(ModuleRecord::ModuleName) <= sizeof(ApplicationEntry::ModuleName));
static_assert(sizeof(ModuleRecord::AppName) <= sizeof(ApplicationEntry::AppName));
static_assert(offsetof(ModuleRecord, StartRange) - offsetof(ModuleRecord, Start) ==
              offsetof(ApplicationEntry, StartRange) - offsetof(ApplicationEntry, Start));
static_assert(offsetof(ModuleRecord, StatusTexts) - offsetof(ModuleRecord, Start) ==
              offsetof(ApplicationEntry, StatusTexts) - offsetof(ApplicationEntry, Start));

} // namespace qor
