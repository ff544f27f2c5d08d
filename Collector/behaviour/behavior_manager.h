// The module store: the behaviour modules read from the module files, with the include,
// exclude and alias rules of each module, and the answers the Collector asks of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "behavior_host.h"
#include "module_record.h"

namespace qor {

class CIeaFile;

// Process-wide marks, set while reading and never cleared while the Collector runs.
uint8_t& Tn3270OptionMark();
uint8_t& CustomMethodMark();

// Pane 4 of the main window's status bar; the frame hands one to the store.
class StatusPaneSink {
public:
    virtual ~StatusPaneSink() = default;
    virtual void SetPaneText(int pane, const char* text) = 0;
};

enum LanguageCode : int32_t {
    LANGUAGE_NONE = 0,
    LANGUAGE_EN = 1,
    LANGUAGE_FR = 2,
    LANGUAGE_ES = 3,
    LANGUAGE_IT = 4,
    LANGUAGE_DE = 5,
    LANGUAGE_PT = 6,
};

// Status classes of a status text; the same numbers as the transaction states.
enum StatusClass : int {
    STATUS_CONNECTING = 1,
    STATUS_LOADING = 3,
    STATUS_OTHER = 5,
    STATUS_DONE = 9,
    STATUS_APP_ERROR = 12,
    STATUS_TITLE = 13,
    STATUS_NO_LANGUAGE = 15,
};

class CBehaviorManager;
// The one module store of the process; null before it is made and after it is deleted.
CBehaviorManager* TheBehaviorManager();

class CBehaviorManager {
public:
    explicit CBehaviorManager(BehaviorHost& host = PlatformBehaviorHost());
    virtual ~CBehaviorManager();
    CBehaviorManager(const CBehaviorManager&) = delete;
    CBehaviorManager& operator=(const CBehaviorManager&) = delete;

    void SetIeaFile(CIeaFile* iea) { iea_ = iea; }
    void SetSdsRegistrar(SdsRegistrar* registrar) { sds_ = registrar; }
    void SetStatusPane(StatusPaneSink* pane) { pane_ = pane; }
    void SetReverseTitles(int32_t reverse) { reverseTitles_ = reverse; }
    int32_t GetReverseTitles() const { return reverseTitles_; }

    // Releases the table with its rule texts and makes a new, zero-filled one. When that
    // cannot be allocated the store has no table: it reads nothing and answers as empty.
    void ResetModuleTable();

    // Reading (module files in the folder TC below the current directory).
    int ReadBehaviorModules();
    std::string ReadBehaviorFile(const std::string& fileName);
    void ParseBehaviorModule(std::string_view text, const std::string& fileName);
    std::string ParseModuleName(std::string_view line);
    uint32_t ParseMessageValue(std::string_view item);
    void ParseStartDefinition(int module, int definition, std::string_view value);
    void ParseStartRangeDefinition(int module, int definition, std::string_view value);
    void ParseEndDefinition(int module, int definition, std::string_view value);
    void ParseEndUpdateTimeDefinition(int module, int definition, std::string_view value);
    void ParseUpdateDefinition(int module, int definition, std::string_view value);
    void ParseIgnoreDefinition(int module, int definition, std::string_view value);
    void ParseTitleFromWindowId(int module, int definition, std::string_view value);
    void ParseSdsUpdate(int module, std::string_view value);
    void ParseIeaStatements(std::string_view text, const std::string& fileName, int module);

    std::string ReadRegistryString(const std::string& subKey, const std::string& valueName);
    void RegisterSdsApplication(const char* moduleName, uint32_t notifyMessage,
                                int32_t minimumSize);

    // Accessors. An index outside 0 to count - 1 answers 0 or the empty text, and the
    // table copies fill the destination with zeros and answer false.
    int32_t GetModuleCount() const { return table_ ? table_->Count : 0; }
    std::string GetModuleName(int i) const;
    std::string GetAppName(int i) const;
    bool GetStartDefinitions(MessageDefinition* destination, int i) const;
    bool GetStartRangeDefinitions(MessageDefinition* destination, int i) const;
    bool GetEndDefinitions(MessageDefinition* destination, int i) const;
    bool GetEndUpdateTimeDefinitions(MessageDefinition* destination, int i) const;
    bool GetUpdateDefinitions(MessageDefinition* destination, int i) const;
    bool GetIgnoreDefinitions(MessageDefinition* destination, int i) const;
    bool GetSdsStartDefinition(SdsDefinition* destination, int i) const;
    bool GetSdsUpdateDefinition(SdsDefinition* destination, int i) const;
    bool GetTitleFromWinIdDefinitions(StatusTextDefinition* destination, int i) const;
    uint32_t GetAppId(int i) const;
    int32_t GetUsePidOnly(int i) const;
    int32_t GetLanguage(int i) const;
    uint32_t GetTimeout(int i) const;
    int32_t GetDetectAbend(int i) const;
    uint32_t GetUseCustomMethod(int i) const;
    uint32_t GetUrlControlId(int i) const;
    uint32_t GetHttpTimeout(int i) const;
    int32_t GetTitleLevel(int i) const;
    std::string GetTn3270ModuleList() const { return tn3270OptionList_; }
    uint8_t GetUrlOptionsLocked() const { return browserFlag_; }
    const ModuleRecord* Record(int i) const;

    // " ", "EN" ... "PT" for 0 to 6, null otherwise; ShowModuleLanguage puts it in pane 4.
    static const char* ModuleLanguageText(int code);
    void ShowModuleLanguage(int code);
    static int32_t LanguageFromText(const char* language);

    // Rules (module index outside 0 to 39: the checks keep, the aliases answer empty,
    // the clause and title-level operations return the title unchanged).
    bool CheckInclude(int i, const std::string& url, const std::string& title) const;
    bool CheckExclude(int i, const std::string& url, const std::string& title) const;
    std::string AliasTitle(int i, const std::string& title) const;
    std::string AliasUrl(int i, const std::string& url) const;
    std::string AliasPhrase(int i, const std::string& title) const;
    std::string AliasClause(int i, const std::string& title) const;
    std::string ApplyTitleLevel(int i, const std::string& title) const;

    // Classification of browser status texts (Windows-1252).
    static int ClassifyStatusText(const char* text, int language, const char* url);
    static int ClassifyActivityText(const char* text);

private:
    ModuleRecord* Writable(int i);
    bool InTable(int i) const { return table_ && i >= 0 && i < table_->Count && i < kMaxModules; }
    const char* KeepText(std::string_view text);
    void ParseDefinitionList(MessageDefinition* table, int definition, std::string_view value,
                             bool clearStyleBit);
    void StartModule(std::string_view line, const std::string& fileName, int lineNumber,
                     bool& stop);
    bool IsBrowserModule(int module) const;

    BehaviorHost& host_;
    CIeaFile* iea_ = nullptr;
    SdsRegistrar* sds_ = nullptr;
    StatusPaneSink* pane_ = nullptr;
    int32_t reverseTitles_ = 0;
    uint8_t browserFlag_ = 0;
    int32_t currentModule_ = -1;
    std::string tn3270ModuleList_;
    std::string tn3270OptionList_;
    std::unique_ptr<ModuleTable> table_;
    std::vector<std::unique_ptr<char[]>> texts_; // rule texts of the table
};

} // namespace qor
