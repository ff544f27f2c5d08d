#include "behavior_manager.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "agent_log.h"
#include "behaviour_text.h"
#include "iea_file.h"
#include "scrambler.h"

namespace qor {
namespace {

CBehaviorManager* g_store = nullptr;
uint8_t g_tn3270Mark = 0;
uint8_t g_customMethodMark = 0;

// Only this many characters of a line are significant.
constexpr size_t kSignificantLine = 259;
constexpr size_t kReadPiece = 8095;

enum Keyword {
    KW_MODULE,
    KW_APP_NAME,
    KW_APP_ID,
    KW_LANGUAGE,
    KW_USE_PID_ONLY,
    KW_REGISTER_TN3270_OPTION,
    KW_USE_CUSTOM_METHOD,
    KW_GET_URL_FROM_WIN_ID,
    KW_GET_TITLE_FROM_WIN_ID,
    KW_START_RANGE,
    KW_START,
    KW_END_UPDATE_TIME,
    KW_DETECT_ABEND,
    KW_SDS_UPDATE,
    KW_UPDATE,
    KW_IGNORE,
    KW_TIMEOUT,
    KW_END,
    KW_NONE,
};

// Matching order: a longer keyword stands before the shorter one it contains.
constexpr const char* kKeywords[] = {
    "MODULE",
    "APP_NAME",
    "APP_ID",
    "LANGUAGE",
    "USE_PID_ONLY",
    "REGISTER_TN3270_OPTION",
    "USE_CUSTOM_METHOD",
    "GET_URL_FROM_WIN_ID",
    "GET_TITLE_FROM_WIN_ID",
    "START_RANGE",
    "START",
    "END_UPDATE_TIME",
    "DETECT_ABEND",
    "SDS_UPDATE",
    "UPDATE",
    "IGNORE",
    "TIMEOUT",
    "END",
};
static_assert(sizeof kKeywords / sizeof kKeywords[0] == KW_NONE);

// The keyword is looked for only in the name part (before the first "="), so that a value
// such as "Module Manager" cannot turn a line into another statement.
Keyword FindKeyword(std::string_view upperLine) {
    const size_t eq = upperLine.find('=');
    const std::string_view name = Trim(upperLine.substr(0, eq));
    for (int k = 0; k < KW_NONE; ++k)
        if (Contains(name, kKeywords[k]))
            return Keyword(k);
    return KW_NONE;
}

std::string_view ValueOf(std::string_view line) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return {};
    return Trim(line.substr(eq + 1));
}

std::string_view UpToComma(std::string_view value) {
    return Trim(value.substr(0, value.find(',')));
}

std::vector<std::string_view> SplitItems(std::string_view value) {
    std::vector<std::string_view> items;
    if (value.empty())
        return items;
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(',', start);
        items.push_back(Trim(value.substr(start, comma - start)));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return items;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

const char* const kPipeOptionNames[] = {"NONE", "SEND", "RECV", "BOTH"};

} // namespace

uint8_t& Tn3270OptionMark() {
    return g_tn3270Mark;
}
uint8_t& CustomMethodMark() {
    return g_customMethodMark;
}
CBehaviorManager* TheBehaviorManager() {
    return g_store;
}

CBehaviorManager::CBehaviorManager(BehaviorHost& host) : host_(host) {
    ResetModuleTable();
    g_store = this;
}

CBehaviorManager::~CBehaviorManager() {
    if (g_store == this)
        g_store = nullptr;
}

void CBehaviorManager::ResetModuleTable() {
    table_.reset();
    texts_.clear();
    table_.reset(new (std::nothrow) ModuleTable);
    if (table_)
        std::memset(table_.get(), 0, sizeof(ModuleTable));
    else
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error: The module table could not be allocated...");
    currentModule_ = -1;
}

const char* CBehaviorManager::KeepText(std::string_view text) {
    if (text.empty())
        return nullptr;
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.data(), text.size());
    copy[text.size()] = '\0';
    texts_.push_back(std::move(copy));
    return texts_.back().get();
}

ModuleRecord* CBehaviorManager::Writable(int i) {
    return table_ && i >= 0 && i < kMaxModules ? &table_->Records[i] : nullptr;
}

const ModuleRecord* CBehaviorManager::Record(int i) const {
    return InTable(i) ? &table_->Records[i] : nullptr;
}

bool CBehaviorManager::IsBrowserModule(int module) const {
    const char* name = table_->Records[module].ModuleName;
    return StartsWith(name, "IEXPLORE") || StartsWith(name, "EXPLORER");
}

namespace {
bool IsOptionLineWord(const char* name) {
    if (!name[0] || name[0] == '/')
        return false;
    for (const char* p = name; *p; ++p)
        if (static_cast<unsigned char>(*p) <= ' ' || *p == '"' || *p == '\'' || *p == '/' ||
            *p == '\\')
            return false;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------- reading

int CBehaviorManager::ReadBehaviorModules() {
    tn3270ModuleList_.clear();
    tn3270OptionList_.clear();
    browserFlag_ = 0;
    LogMsg(LOG_ERROR, AREA_ALWAYS, "Reading behavior modules...");
    if (!table_)
        return 0;
    const std::string directory = host_.CurrentDirectory();
    std::vector<DirectoryEntry> entries;
    if (!host_.ListDirectory(directory + "\\TC\\*.dat", entries)) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error: Task Control (\\TC) Directory [%s] not found",
               (directory + "\\TC\\").c_str());
        return 0;
    }
    for (const DirectoryEntry& entry : entries) {
        if (entry.IsDirectory)
            continue;
        const std::string text = ReadBehaviorFile(entry.Name);
        ParseBehaviorModule(text, entry.Name);
    }
    if (!tn3270ModuleList_.empty())
        tn3270OptionList_ = "/E " + tn3270ModuleList_;
    return 1;
}

std::string CBehaviorManager::ReadBehaviorFile(const std::string& fileName) {
    const std::string path = host_.CurrentDirectory() + "\\TC\\" + fileName;
    LogMsg(LOG_ERROR, AREA_ALWAYS, "  ...reading file: %s", path.c_str());
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(host_.NativePath(path).c_str(), "rb"));
    if (!file) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error opening %s...", path.c_str());
        return {};
    }
    uint8_t header[kScrambledHeaderSize];
    const size_t got = std::fread(header, 1, sizeof header, file.get());
    if (got == 0) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error reading %s...", path.c_str());
        return {};
    }
    // A header that is not whole cannot be checked, and its body would be bytes never read.
    if (got < kScrambledHeaderSize) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error: File %s is too short (%d bytes) to be valid...",
               path.c_str(), int(got));
        return {};
    }
    uint32_t state = DecodeBuffer(header, kScrambledTestSize);
    if (std::memcmp(header, kNotScrambledMarker, sizeof kNotScrambledMarker) == 0) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error: File %s is not valid (not encoded)...",
               path.c_str());
        return {};
    }
    std::string text;
    std::unique_ptr<char[]> piece(new char[kReadPiece]);
    size_t n;
    while ((n = std::fread(piece.get(), 1, kReadPiece, file.get())) > 0) {
        state = DecodeKeystream(piece.get(), n, state);
        const void* nul = std::memchr(piece.get(), '\0', n);
        if (nul != nullptr) {
            const size_t keep = size_t(static_cast<const char*>(nul) - piece.get());
            text.append(piece.get(), keep);
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "Warning: File %s holds a NUL byte at offset %u, the rest is ignored...",
                   path.c_str(), unsigned(kScrambledHeaderSize + text.size()));
            return text;
        }
        text.append(piece.get(), n);
    }
    if (std::ferror(file.get())) {
        LogMsg(LOG_ERROR, AREA_ALWAYS, "Error reading %s...", path.c_str());
        return {};
    }
    return text;
}

void CBehaviorManager::StartModule(std::string_view line, const std::string& fileName,
                                   int lineNumber, bool& stop) {
    if (currentModule_ + 1 > kMaxModules - 1) {
        currentModule_ = kMaxModules; // every later MODULE line is refused too
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "Error: Number of MODULES exceeds maximum of %d for MODULE=%s in behavior file "
               "%s, line %d...",
               kMaxModules, ParseModuleName(line).c_str(), fileName.c_str(), lineNumber);
        stop = true;
        return;
    }
    const int index = ++currentModule_;
    if (iea_ != nullptr)
        ParseIeaStatements(iea_->ReadIeaFile(fileName), fileName, index);
    else
        table_->Records[index].TitleLevel = kDefaultTitleLevel;
    table_->Count = index + 1;
    ModuleRecord& record = table_->Records[index];
    const std::string name = ParseModuleName(line);
    if (name.empty()) {
        LogMsg(LOG_ERROR, AREA_ALWAYS,
               "Error: Module Name specified in the behavior file %s (line %d) contains an "
               "empty or invalid string...",
               fileName.c_str(), lineNumber);
        stop = true;
        return;
    }
    CopyBounded(record.ModuleName, name);
    CopyBounded(record.AppName, "Custom");
    record.AppId = kDefaultAppId;
    record.UsePidOnly = 0;
    record.SdsUpdate.PendingStart = 0;
}

void CBehaviorManager::ParseBehaviorModule(std::string_view text, const std::string& fileName) {
    if (!table_)
        return;
    LineSplitter lines(text);
    std::string_view raw;
    bool moduleOfThisFile = false;
    int counts[7] = {}; // title, start range, start, end update time, update, ignore, end
    while (lines.Next(raw)) {
        const int lineNumber = lines.LineNumber();
        std::string_view line = TrimLeft(raw.substr(0, kSignificantLine));
        if (line.empty() || line.front() == '*')
            continue;
        line = TrimRight(line.substr(0, line.find('*')));
        const std::string upper = Upper(line);
        const Keyword keyword = FindKeyword(upper);
        if (keyword == KW_NONE) {
            LogMsg(LOG_ERROR, AREA_ALWAYS,
                   "       ...ERROR in <%s> file: Cannot recognize Line %d: %s", fileName.c_str(),
                   lineNumber, std::string(line).c_str());
            continue;
        }
        if (keyword == KW_MODULE) {
            bool stop = false;
            StartModule(line, fileName, lineNumber, stop);
            if (stop)
                return;
            moduleOfThisFile = true;
            for (int& c : counts)
                c = 0;
            continue;
        }
        if (!moduleOfThisFile)
            continue;
        const int m = currentModule_;
        ModuleRecord& record = table_->Records[m];
        const std::string_view value = ValueOf(upper);
        switch (keyword) {
        case KW_APP_NAME: {
            const std::string_view name = UpToComma(ValueOf(line));
            if (name.empty()) {
                LogMsg(LOG_ERROR, AREA_ALWAYS,
                       "Warning: No Application's Name specified in the behavior files...");
                return;
            }
            CopyBounded(record.AppName, name);
            break;
        }
        case KW_APP_ID:
            record.AppId = ParseCNumber(value);
            LogMsg(LOG_INFO, AREA_BEHAVIOR, "  ......Module=%s ApplId=%d", record.ModuleName,
                   int(record.AppId));
            break;
        case KW_LANGUAGE:
            CopyBounded(record.Language, value.substr(0, 2));
            break;
        case KW_USE_PID_ONLY:
            record.UsePidOnly = ParseFlag(value) ? 1 : 0;
            break;
        case KW_REGISTER_TN3270_OPTION:
            Tn3270OptionMark() = 1;
            if (ParseFlag(value)) {
                // The option's line is split at blanks: a name that could not stay one
                // word there is left out.
                if (IsOptionLineWord(record.ModuleName))
                    tn3270ModuleList_ += std::string(record.ModuleName) + " ";
                else
                    LogMsg(LOG_ERROR, AREA_ALWAYS,
                           "Module <%s> is not an executable name, not passed to the TN3270 "
                           "option",
                           record.ModuleName);
            }
            break;
        case KW_USE_CUSTOM_METHOD: {
            record.CustomMethod = ParseCNumber(UpToComma(value));
            const size_t comma = upper.find(',');
            record.HttpTimeout =
                comma == std::string::npos
                    ? 0
                    : ParseCNumber(Trim(std::string_view(upper).substr(comma + 1)));
            if (record.AppId != 7)
                record.AppId += 100;
            CustomMethodMark() = 1;
            if (IsBrowserModule(m))
                browserFlag_ = 1;
            break;
        }
        case KW_GET_URL_FROM_WIN_ID:
            record.UrlControlId = ParseCNumber(value);
            if (record.UrlControlId != 0 && IsBrowserModule(m))
                browserFlag_ = 1;
            break;
        case KW_GET_TITLE_FROM_WIN_ID:
            ParseTitleFromWindowId(m, counts[0]++, value);
            break;
        case KW_START_RANGE:
            ParseStartRangeDefinition(m, counts[1]++, value);
            break;
        case KW_START:
            ParseStartDefinition(m, counts[2]++, value);
            break;
        case KW_END_UPDATE_TIME:
            ParseEndUpdateTimeDefinition(m, counts[3]++, value);
            break;
        case KW_DETECT_ABEND:
            record.DetectAbend = ParseFlag(value) ? 1 : 0;
            break;
        case KW_SDS_UPDATE:
            ParseSdsUpdate(m, value);
            break;
        case KW_UPDATE:
            ParseUpdateDefinition(m, counts[4]++, value);
            break;
        case KW_IGNORE:
            ParseIgnoreDefinition(m, counts[5]++, value);
            break;
        case KW_TIMEOUT:
            record.Timeout = ParseCNumber(UpToComma(value));
            break;
        case KW_END:
            ParseEndDefinition(m, counts[6]++, value);
            break;
        default:
            break;
        }
        for (int& c : counts)
            if (c > kMaxDefinitions)
                c = kMaxDefinitions;
    }
}

std::string CBehaviorManager::ParseModuleName(std::string_view line) {
    line = line.substr(0, kSignificantLine);
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return {};
    const std::string_view value = TrimLeft(line.substr(eq + 1));
    std::string name(Trim(value.substr(0, value.find(','))));
    const size_t semicolon = value.find(';');
    if (semicolon != std::string_view::npos) {
        const std::string key(value.substr(0, semicolon));
        const std::string valueName(Trim(value.substr(semicolon + 1)));
        const std::string fromRegistry = ReadRegistryString(key, valueName);
        if (fromRegistry.size() > 1)
            name = fromRegistry;
    }
    name = Upper(name);
    if (name.size() > size_t(kModuleNameMax))
        name.resize(kModuleNameMax);
    return name;
}

uint32_t CBehaviorManager::ParseMessageValue(std::string_view item) {
    item = Trim(item);
    if (item.empty())
        return 0;
    if (item.front() == '&') {
        const std::string_view name = Trim(item.substr(1));
        return name.empty() ? 0 : host_.RegisterMessage(std::string(name));
    }
    return ParseCNumber(item);
}

void CBehaviorManager::ParseDefinitionList(MessageDefinition* table, int definition,
                                           std::string_view value, bool clearStyleBit) {
    if (definition < 0 || definition >= kMaxDefinitions)
        return;
    uint32_t words[6] = {};
    const std::vector<std::string_view> items = SplitItems(value);
    for (size_t k = 0; k < items.size() && k < 6; ++k)
        words[k] = ParseMessageValue(items[k]);
    if (clearStyleBit)
        words[4] &= ~kStyleIgnoredBit;
    table[definition] =
        MessageDefinition{words[0], words[1], words[2], words[3], words[4], words[5]};
}

void CBehaviorManager::ParseStartDefinition(int module, int definition, std::string_view value) {
    if (ModuleRecord* r = Writable(module))
        ParseDefinitionList(r->Start, definition, value, true);
}

void CBehaviorManager::ParseStartRangeDefinition(int module, int definition,
                                                 std::string_view value) {
    if (ModuleRecord* r = Writable(module))
        ParseDefinitionList(r->StartRange, definition, value, false);
}

void CBehaviorManager::ParseEndDefinition(int module, int definition, std::string_view value) {
    if (ModuleRecord* r = Writable(module))
        ParseDefinitionList(r->End, definition, value, true);
}

void CBehaviorManager::ParseEndUpdateTimeDefinition(int module, int definition,
                                                    std::string_view value) {
    if (ModuleRecord* r = Writable(module))
        ParseDefinitionList(r->EndUpdateTime, definition, value, true);
}

void CBehaviorManager::ParseUpdateDefinition(int module, int definition, std::string_view value) {
    if (ModuleRecord* r = Writable(module))
        ParseDefinitionList(r->Update, definition, value, true);
}

void CBehaviorManager::ParseIgnoreDefinition(int module, int definition, std::string_view value) {
    if (ModuleRecord* r = Writable(module))
        ParseDefinitionList(r->Ignore, definition, value, true);
}

void CBehaviorManager::ParseTitleFromWindowId(int module, int definition, std::string_view value) {
    ModuleRecord* r = Writable(module);
    if (r == nullptr || definition < 0 || definition >= kMaxDefinitions)
        return;
    const std::vector<std::string_view> items = SplitItems(value);
    auto item = [&](size_t k) { return k < items.size() ? items[k] : std::string_view(); };
    StatusTextDefinition& d = r->StatusTexts[definition];
    std::memset(&d, 0, sizeof d);
    d.Message = ParseMessageValue(item(0));
    d.ControlId = ParseMessageValue(item(1));
    std::string_view text = item(2);
    while (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '"')
        text.remove_suffix(1);
    CopyBounded(d.Text, kStatusTextMax, text);
    const std::string kind = Upper(item(3));
    d.Kind = kind == "START"             ? uint32_t(STATUS_KIND_START)
             : kind == "UPDATE"          ? uint32_t(STATUS_KIND_UPDATE)
             : kind == "END_UPDATE_TIME" ? uint32_t(STATUS_KIND_END_UPDATE_TIME)
                                         : 0u;
}

void CBehaviorManager::ParseSdsUpdate(int module, std::string_view value) {
    ModuleRecord* r = Writable(module);
    if (r == nullptr)
        return;
    const std::vector<std::string_view> items = SplitItems(value);
    auto item = [&](size_t k) { return k < items.size() ? items[k] : std::string_view(); };
    const uint32_t message = ParseMessageValue(item(0));
    r->SdsUpdate.Message = message;
    r->SdsStart.Message = message;
    r->SdsUpdate.PendingStart = ParseMessageValue(item(1));
    if (r->SdsUpdate.PendingStart == 0)
        r->SdsStart.Message = 0;
    r->SdsUpdate.MinimumSize = ParseMessageValue(item(2));
    r->SdsUpdate.PipeOption = 2;
    if (items.size() > 3 && !item(3).empty()) {
        const std::string option = Upper(item(3).substr(0, 4));
        for (uint32_t k = 0; k < 4; ++k)
            if (option == kPipeOptionNames[k])
                r->SdsUpdate.PipeOption = k;
        LogMsg(LOG_INFO, AREA_BEHAVIOR, "  ......SDS Pipe option %.4s requested, %s set",
               std::string(item(3)).c_str(), kPipeOptionNames[r->SdsUpdate.PipeOption]);
    }
    r->SdsUpdate.Value4 = ParseMessageValue(item(4)) & ~kStyleIgnoredBit;
    r->SdsUpdate.Value5 = ParseMessageValue(item(5));
    if (r->AppId == 7 && module > 0) {
        ModuleRecord& previous = table_->Records[module - 1];
        previous.SdsStart = r->SdsStart;
        previous.SdsUpdate = r->SdsUpdate;
    }
    RegisterSdsApplication(r->ModuleName, message, 0);
    LogMsg(LOG_INFO, AREA_BEHAVIOR,
           "  ......SDS_UPDATE Start/Update Message 0x%04X Pending Start Flag=%d Size=%d Pipe "
           "Option=%d",
           r->SdsStart.Message, int(r->SdsUpdate.PendingStart), int(r->SdsUpdate.MinimumSize),
           int(r->SdsUpdate.PipeOption));
}

std::string CBehaviorManager::ReadRegistryString(const std::string& subKey,
                                                 const std::string& valueName) {
    std::string value;
    if (!host_.QueryRegistryString(subKey, valueName, value))
        return {};
    return std::string(Trim(value));
}

void CBehaviorManager::RegisterSdsApplication(const char* moduleName, uint32_t notifyMessage,
                                              int32_t minimumSize) {
    if (sds_ != nullptr)
        sds_->RegisterSdsApplication(moduleName, notifyMessage, minimumSize);
}

// ---------------------------------------------------------------------------- accessors

std::string CBehaviorManager::GetModuleName(int i) const {
    return InTable(i) ? std::string(table_->Records[i].ModuleName) : std::string();
}

std::string CBehaviorManager::GetAppName(int i) const {
    return InTable(i) ? std::string(table_->Records[i].AppName) : std::string();
}

namespace {
// Copies one table of kMaxDefinitions entries, or zeros when there is no source.
template <typename T> bool CopyTable(T* destination, const T* source) {
    if (destination == nullptr)
        return false;
    if (source != nullptr)
        std::memcpy(destination, source, sizeof(T) * kMaxDefinitions);
    else
        std::memset(destination, 0, sizeof(T) * kMaxDefinitions);
    return source != nullptr;
}

template <typename T> bool CopyOne(T* destination, const T* source) {
    if (destination == nullptr)
        return false;
    if (source != nullptr)
        *destination = *source;
    else
        std::memset(destination, 0, sizeof(T));
    return source != nullptr;
}
} // namespace

#define QOR_TABLE_ACCESSOR(Name, Field)                                                            \
    bool CBehaviorManager::Name(MessageDefinition* destination, int i) const {                     \
        return CopyTable(destination, InTable(i) ? table_->Records[i].Field : nullptr);            \
    }
QOR_TABLE_ACCESSOR(GetStartDefinitions, Start)
QOR_TABLE_ACCESSOR(GetStartRangeDefinitions, StartRange)
QOR_TABLE_ACCESSOR(GetEndDefinitions, End)
QOR_TABLE_ACCESSOR(GetEndUpdateTimeDefinitions, EndUpdateTime)
QOR_TABLE_ACCESSOR(GetUpdateDefinitions, Update)
QOR_TABLE_ACCESSOR(GetIgnoreDefinitions, Ignore)
#undef QOR_TABLE_ACCESSOR

bool CBehaviorManager::GetSdsStartDefinition(SdsDefinition* destination, int i) const {
    return CopyOne(destination, InTable(i) ? &table_->Records[i].SdsStart : nullptr);
}

bool CBehaviorManager::GetSdsUpdateDefinition(SdsDefinition* destination, int i) const {
    return CopyOne(destination, InTable(i) ? &table_->Records[i].SdsUpdate : nullptr);
}

bool CBehaviorManager::GetTitleFromWinIdDefinitions(StatusTextDefinition* destination,
                                                    int i) const {
    return CopyTable(destination, InTable(i) ? table_->Records[i].StatusTexts : nullptr);
}

uint32_t CBehaviorManager::GetAppId(int i) const {
    return InTable(i) ? table_->Records[i].AppId : 0;
}
int32_t CBehaviorManager::GetUsePidOnly(int i) const {
    return InTable(i) ? table_->Records[i].UsePidOnly : 0;
}
int32_t CBehaviorManager::GetLanguage(int i) const {
    return InTable(i) ? LanguageFromText(table_->Records[i].Language) : 0;
}
uint32_t CBehaviorManager::GetTimeout(int i) const {
    return InTable(i) ? table_->Records[i].Timeout : 0;
}
int32_t CBehaviorManager::GetDetectAbend(int i) const {
    return InTable(i) ? table_->Records[i].DetectAbend : 0;
}
uint32_t CBehaviorManager::GetUseCustomMethod(int i) const {
    return InTable(i) ? table_->Records[i].CustomMethod : 0;
}
uint32_t CBehaviorManager::GetUrlControlId(int i) const {
    return InTable(i) ? table_->Records[i].UrlControlId : 0;
}
uint32_t CBehaviorManager::GetHttpTimeout(int i) const {
    return InTable(i) ? table_->Records[i].HttpTimeout : 0;
}
int32_t CBehaviorManager::GetTitleLevel(int i) const {
    return InTable(i) ? table_->Records[i].TitleLevel : 0;
}

int32_t CBehaviorManager::LanguageFromText(const char* language) {
    static const char* const codes[] = {"EN", "FR", "ES", "IT", "DE", "PT"};
    for (int k = 0; k < 6; ++k)
        if (std::strstr(language, codes[k]) != nullptr)
            return k + 1;
    return LANGUAGE_NONE;
}

const char* CBehaviorManager::ModuleLanguageText(int code) {
    static const char* const texts[] = {" ", "EN", "FR", "ES", "IT", "DE", "PT"};
    return code >= 0 && code <= 6 ? texts[code] : nullptr;
}

void CBehaviorManager::ShowModuleLanguage(int code) {
    const char* text = ModuleLanguageText(code);
    if (text != nullptr && pane_ != nullptr)
        pane_->SetPaneText(4, text);
}

} // namespace qor
