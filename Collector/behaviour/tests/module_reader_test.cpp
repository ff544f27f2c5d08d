// Module files written scrambled into a real folder and read through the module store.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "behaviour_text.h"
#include "scrambled_file.h"
#include "reading.h"

using qor::MessageDefinition;
using qor::ModuleRecord;

namespace {

bool IsZero(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t k = 0; k < n; ++k)
        if (b[k] != 0)
            return false;
    return true;
}

bool Same(const MessageDefinition& d, std::initializer_list<uint32_t> words) {
    const uint32_t* w = &d.Message;
    size_t k = 0;
    for (uint32_t v : words)
        if (w[k++] != v)
            return false;
    return k == 6;
}

// The six message tables of a record, by keyword.
const MessageDefinition* TableOf(const ModuleRecord& r, const std::string& kind) {
    if (kind == "START")
        return r.Start;
    if (kind == "START_RANGE")
        return r.StartRange;
    if (kind == "END")
        return r.End;
    if (kind == "END_UPDATE_TIME")
        return r.EndUpdateTime;
    if (kind == "UPDATE")
        return r.Update;
    if (kind == "IGNORE")
        return r.Ignore;
    return nullptr;
}
const char* const kTables[] = {"START",           "START_RANGE", "END",
                               "END_UPDATE_TIME", "UPDATE",      "IGNORE"};

} // namespace

TEST(ModuleReader, AppNameForms) {
    struct Case {
        const char* lines;
        const char* appName;
    } cases[] = {
        {"APP_NAME=Module Manager, second part\r\n", "Module Manager"},
        {"APP_NAME =  Mixed Case Name  \r\n", "Mixed Case Name"},
        {"", "Custom"},
        {"APP_NAME=ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n", "ABCDEFGHIJKLMNOPQRS"},
    };
    for (const Case& c : cases) {
        Reading r("appname");
        const ModuleRecord* m = r.ReadOne(std::string("MODULE=WORD.EXE\r\n") + c.lines);
        ASSERT_NE(m, nullptr) << c.lines;
        EXPECT_STREQ(m->AppName, c.appName) << c.lines;
        // A value naming another keyword does not start another module.
        EXPECT_EQ(r.Store.GetModuleCount(), 1) << c.lines;
        EXPECT_EQ(r.Store.GetAppName(0), c.appName);
    }
}

TEST(ModuleReader, KeywordChoosesTheTable) {
    // The longer keyword wins over the one it contains; every other table stays empty.
    struct Case {
        const char* line;
        const char* table;
    } cases[] = {
        {"START_RANGE=0x100, 1, 0, 0, 5, 9", "START_RANGE"},
        {"START=0x100, 1, 0, 0, 5, 9", "START"},
        {"END_UPDATE_TIME=0x100, 1, 0, 0, 5, 9", "END_UPDATE_TIME"},
        {"UPDATE=0x100, 1, 0, 0, 5, 9", "UPDATE"},
        {"END=0x100, 1, 0, 0, 5, 9", "END"},
        {"IGNORE=0x100, 1, 0, 0, 5, 9", "IGNORE"},
        {"  start = 0x100,1,0,0,5,9", "START"},
    };
    for (const Case& c : cases) {
        Reading r("keyword");
        const ModuleRecord* m = r.ReadOne(std::string("MODULE=X.EXE\r\n") + c.line + "\r\n");
        ASSERT_NE(m, nullptr);
        for (const char* t : kTables) {
            const MessageDefinition* table = TableOf(*m, t);
            if (std::string(t) == c.table) {
                EXPECT_TRUE(Same(table[0], {0x100, 1, 0, 0, 5, 9})) << c.line;
            } else {
                EXPECT_TRUE(IsZero(table, sizeof(MessageDefinition) * 40)) << c.line << " " << t;
            }
        }
        EXPECT_TRUE(IsZero(&m->SdsUpdate, sizeof m->SdsUpdate)) << c.line;
    }
}

TEST(ModuleReader, DefinitionValues) {
    struct Case {
        const char* line;
        const char* table;
        std::initializer_list<uint32_t> words;
    } cases[] = {
        {"START=0x201, 12, 010, 0X1F, 0x01000010, 7", "START", {0x201, 12, 8, 0x1F, 0x10, 7}},
        {"START_RANGE=0x201, 1, 1, 0, 0x01000010, 0x01FFFFFF",
         "START_RANGE",
         {0x201, 1, 1, 0, 0x01000010, 0x01FFFFFF}},
        {"END=0x202, , 3", "END", {0x202, 0, 3, 0, 0, 0}},
        {"UPDATE=1,2,3,4,5,6,7,8", "UPDATE", {1, 2, 3, 4, 5, 6}},
        {"IGNORE=0x0F, 0xFF000000, 0, 0, 0xFF000000, 0",
         "IGNORE",
         {0x0F, 0xFF000000, 0, 0, 0xFE000000, 0}},
        {"END_UPDATE_TIME=12abc, zz, 0x", "END_UPDATE_TIME", {12, 0, 0, 0, 0, 0}},
        {"START=0x100 * a comment, 5", "START", {0x100, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Reading r("defvalue");
        const ModuleRecord* m = r.ReadOne(std::string("MODULE=X.EXE\r\n") + c.line + "\r\n");
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(Same(TableOf(*m, c.table)[0], c.words)) << c.line;
    }
}

TEST(ModuleReader, RegisteredMessageName) {
    Reading r("regmsg");
    const ModuleRecord* m = r.ReadOne("MODULE=IEXPLORE.EXE\r\nSTART=&WM_ZYT_ON_DOCUMENTCOMPLETE\r\n"
                                      "END= & wm_zyt_on_documentcomplete , 5\r\nUPDATE=&\r\n");
    ASSERT_NE(m, nullptr);
    const uint32_t id = r.Folder.RegisterMessage("WM_ZYT_ON_DOCUMENTCOMPLETE");
    EXPECT_GE(id, 0xC000u);
    EXPECT_TRUE(Same(m->Start[0], {id, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(Same(m->End[0], {id, 5, 0, 0, 0, 0}));
    EXPECT_TRUE(Same(m->Update[0], {0, 0, 0, 0, 0, 0}));
}

TEST(ModuleReader, FortyDefinitionsOfAKind) {
    std::string text = "MODULE=X.EXE\r\nSTART=0x55\r\n";
    for (int k = 1; k <= 41; ++k)
        text += "END=" + std::to_string(k) + "\r\n";
    for (int k = 1; k <= 41; ++k)
        text += "GET_TITLE_FROM_WIN_ID=" + std::to_string(k) + ",1,T,START\r\n";
    Reading r("forty");
    const ModuleRecord* m = r.ReadOne(text);
    ASSERT_NE(m, nullptr);
    for (int k = 0; k < 40; ++k) {
        EXPECT_EQ(m->End[k].Message, uint32_t(k + 1));
        EXPECT_EQ(m->StatusTexts[k].Message, uint32_t(k + 1));
    }
    EXPECT_TRUE(Same(m->Start[0], {0x55, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(IsZero(&m->Start[1], sizeof(MessageDefinition) * 39));
    EXPECT_TRUE(IsZero(m->Update, sizeof m->Update));
    EXPECT_TRUE(IsZero(m->StartRange, sizeof m->StartRange));
    // The 41st would have landed in the next table in memory.
    EXPECT_TRUE(IsZero(m->EndUpdateTime, sizeof m->EndUpdateTime));
    EXPECT_TRUE(IsZero(&m->Include, sizeof(qor::RulePair) * 200));
}

TEST(ModuleReader, DefinitionCountsStartAgainPerModule) {
    std::string text = "MODULE=A.EXE\r\n";
    for (int k = 0; k < 40; ++k)
        text += "START=1\r\n";
    text += "MODULE=B.EXE\r\nSTART=2\r\n";
    Reading r("counts");
    r.ReadOne(text);
    ASSERT_EQ(r.Store.GetModuleCount(), 2);
    EXPECT_EQ(r.Store.Record(1)->Start[0].Message, 2u);
    EXPECT_EQ(r.Store.Record(0)->Start[39].Message, 1u);
}

TEST(ModuleReader, CustomMethod) {
    struct Case {
        const char* lines;
        uint32_t method, httpTimeout, appId;
        bool browser;
    } cases[] = {
        {"MODULE=IEXPLORE.EXE\r\nUSE_CUSTOM_METHOD=1, 5000\r\n", 1, 5000, 190, true},
        {"MODULE=EXPLORER.EXE\r\nUSE_CUSTOM_METHOD=2\r\n", 2, 0, 190, true},
        {"MODULE=WORD.EXE\r\nAPP_ID=7\r\nUSE_CUSTOM_METHOD=3,\r\n", 3, 0, 7, false},
        {"MODULE=WORD.EXE\r\nAPP_ID=5\r\nUSE_CUSTOM_METHOD=1\r\nUSE_CUSTOM_METHOD=1,0x10\r\n", 1,
         16, 205, false},
        {"MODULE=MYIEXPLORE.EXE\r\nUSE_CUSTOM_METHOD=1\r\n", 1, 0, 190, false},
    };
    for (const Case& c : cases) {
        Reading r("custom");
        qor::CustomMethodMark() = 0;
        const ModuleRecord* m = r.ReadOne(c.lines);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(r.Store.GetUseCustomMethod(0), c.method) << c.lines;
        EXPECT_EQ(r.Store.GetHttpTimeout(0), c.httpTimeout) << c.lines;
        EXPECT_EQ(r.Store.GetAppId(0), c.appId) << c.lines;
        EXPECT_EQ(r.Store.GetUrlOptionsLocked(), c.browser ? 1 : 0) << c.lines;
        EXPECT_EQ(qor::CustomMethodMark(), 1) << c.lines;
    }
}

TEST(ModuleReader, UrlControlIdSetsTheBrowserFlag) {
    struct Case {
        const char* lines;
        uint32_t id;
        bool browser;
    } cases[] = {
        {"MODULE=IEXPLORE.EXE\r\nGET_URL_FROM_WIN_ID=0xA1\r\n", 0xA1, true},
        {"MODULE=IEXPLORE.EXE\r\nGET_URL_FROM_WIN_ID=0\r\n", 0, false},
        {"MODULE=NETSCAPE.EXE\r\nGET_URL_FROM_WIN_ID=41477\r\n", 41477, false},
    };
    for (const Case& c : cases) {
        Reading r("urlid");
        r.ReadOne(c.lines);
        EXPECT_EQ(r.Store.GetUrlControlId(0), c.id) << c.lines;
        EXPECT_EQ(r.Store.GetUrlOptionsLocked(), c.browser ? 1 : 0) << c.lines;
    }
}

TEST(ModuleReader, NumbersFlagsAndLanguage) {
    struct Case {
        const char* line;
        uint32_t timeout;
        int32_t pidOnly, abend, language;
    } cases[] = {
        {"TIMEOUT=0x10", 16, 0, 0, 0},     {"TIMEOUT=010, 99", 8, 0, 0, 0},
        {"TIMEOUT=5000ms", 5000, 0, 0, 0}, {"TIMEOUT=abc", 0, 0, 0, 0},
        {"USE_PID_ONLY=yes", 0, 1, 0, 0},  {"USE_PID_ONLY=True", 0, 1, 0, 0},
        {"USE_PID_ONLY=1", 0, 0, 0, 0},    {"USE_PID_ONLY", 0, 0, 0, 0},
        {"DETECT_ABEND=TRUE", 0, 0, 1, 0}, {"DETECT_ABEND=no", 0, 0, 0, 0},
        {"LANGUAGE=en", 0, 0, 0, 1},       {"LANGUAGE=French", 0, 0, 0, 2},
        {"LANGUAGE=ES", 0, 0, 0, 3},       {"LANGUAGE=it", 0, 0, 0, 4},
        {"LANGUAGE=de", 0, 0, 0, 5},       {"LANGUAGE=PT-BR", 0, 0, 0, 6},
        {"LANGUAGE=XX", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Reading r("numbers");
        r.ReadOne(std::string("MODULE=X.EXE\r\n") + c.line + "\r\n");
        EXPECT_EQ(r.Store.GetTimeout(0), c.timeout) << c.line;
        EXPECT_EQ(r.Store.GetUsePidOnly(0), c.pidOnly) << c.line;
        EXPECT_EQ(r.Store.GetDetectAbend(0), c.abend) << c.line;
        EXPECT_EQ(r.Store.GetLanguage(0), c.language) << c.line;
    }
}

TEST(ModuleReader, ModuleDefaultsAndNames) {
    struct Case {
        const char* line;
        const char* name;
    } cases[] = {
        {"MODULE=winword.exe", "WINWORD.EXE"},
        {"MODULE =   sap gui.exe , more", "SAP GUI.EXE"},
        {"MODULE=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012"},
    };
    for (const Case& c : cases) {
        Reading r("names");
        const ModuleRecord* m = r.ReadOne(std::string(c.line) + "\r\n");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(r.Store.GetModuleName(0), c.name);
        EXPECT_STREQ(m->AppName, "Custom");
        EXPECT_EQ(m->AppId, 90u);
        EXPECT_EQ(m->UsePidOnly, 0);
        EXPECT_EQ(m->TitleLevel, 100);
    }
}

TEST(ModuleReader, CommentsAndLinesBeforeModule) {
    Reading r("comments");
    r.Folder.WriteModule("a.dat", "* header comment\r\n   * indented comment\r\n"
                                  "MODULE=A.EXE\r\nAPP_ID=12 * the id\r\n\r\n   \r\n");
    r.Folder.WriteModule("b.dat", "APP_ID=55\r\nSTART=0x99\r\nTIMEOUT=7\r\nMODULE=B.EXE\r\n");
    r.Read();
    ASSERT_EQ(r.Store.GetModuleCount(), 2);
    EXPECT_EQ(r.Store.GetAppId(0), 12u);
    EXPECT_EQ(r.Store.GetTimeout(0), 0u);
    EXPECT_EQ(r.Store.Record(0)->Start[0].Message, 0u);
    EXPECT_EQ(r.Store.GetAppId(1), 90u);
    EXPECT_EQ(r.Store.Record(1)->Start[0].Message, 0u);
    EXPECT_EQ(CountLoggedContaining("Cannot recognize"), 0);
}

TEST(ModuleReader, LineEnds) {
    // LF alone ends a line as CR LF does; a lone CR does not.
    struct Case {
        const char* text;
        uint32_t appId;
        uint32_t timeout;
    } cases[] = {
        {"MODULE=A.EXE\r\nAPP_ID=12\r\nTIMEOUT=40", 12, 40},
        {"MODULE=A.EXE\nAPP_ID=12\nTIMEOUT=40\n", 12, 40},
        {"MODULE=A.EXE\r\nAPP_ID=12\nTIMEOUT=40\r\n", 12, 40},
        {"MODULE=A.EXE\r\nAPP_ID=12\rTIMEOUT=40", 12, 0},
    };
    for (const Case& c : cases) {
        Reading r("lineends");
        r.ReadOne(c.text);
        EXPECT_EQ(r.Store.GetAppId(0), c.appId);
        EXPECT_EQ(r.Store.GetTimeout(0), c.timeout);
    }
}

TEST(ModuleReader, UnrecognisedLineIsLoggedWithItsNumber) {
    Reading r("unknown");
    r.ReadOne("* comment\r\nMODULE=A.EXE\r\n  WHATEVER = 5  * tail\r\nAPP_ID=3\r\n");
    EXPECT_TRUE(WasLogged("       ...ERROR in <a.dat> file: Cannot recognize Line 3: WHATEVER = 5",
                          1, 255));
    EXPECT_EQ(r.Store.GetAppId(0), 3u);
}

TEST(ModuleReader, KeywordOnlyInTheNamePart) {
    Reading r("namepart");
    const ModuleRecord* m =
        r.ReadOne("MODULE=A.EXE\r\nAPP_NAME=Module Manager\r\n"
                  "GET_TITLE_FROM_WIN_ID=12, 0x3E8, \"\"Select LANGUAGE\"\", END_UPDATE_TIME\r\n"
                  "TIMEOUT=START\r\n");
    ASSERT_EQ(r.Store.GetModuleCount(), 1);
    EXPECT_STREQ(m->AppName, "Module Manager");
    EXPECT_EQ(m->Language[0], '\0');
    EXPECT_EQ(m->StatusTexts[0].Message, 12u);
    EXPECT_EQ(m->StatusTexts[0].ControlId, 1000u);
    EXPECT_STREQ(m->StatusTexts[0].Text, "SELECT LANGUAGE");
    EXPECT_EQ(m->StatusTexts[0].Kind, 3u);
    EXPECT_EQ(m->Start[0].Message, 0u);
}

TEST(ModuleReader, StatusTextDefinitions) {
    struct Case {
        const char* value;
        uint32_t message, control;
        const char* text;
        uint32_t kind;
    } cases[] = {
        {"0x0C, 59393, \"Ready\", START", 12, 59393, "READY", 1},
        {"12, 5, Busy, update", 12, 5, "BUSY", 2},
        {"12, 5, \"Done\", END_UPDATE_TIME", 12, 5, "DONE", 3},
        {"12, 5, x, END", 12, 5, "X", 0},
        {"&WM_SETTEXT_X, 1", 0, 1, "", 0},
        {"1, 2, 012345678901234567890123456789012345678901234567890123456789, START", 1, 2,
         "01234567890123456789012345678901234567890123456789", 1},
    };
    for (const Case& c : cases) {
        Reading r("status");
        const ModuleRecord* m =
            r.ReadOne(std::string("MODULE=A.EXE\r\nGET_TITLE_FROM_WIN_ID=") + c.value + "\r\n");
        const qor::StatusTextDefinition& d = m->StatusTexts[0];
        const uint32_t message =
            c.message != 0 ? c.message : r.Folder.RegisterMessage("WM_SETTEXT_X");
        EXPECT_EQ(d.Message, message) << c.value;
        EXPECT_EQ(d.ControlId, c.control) << c.value;
        EXPECT_STREQ(d.Text, c.text) << c.value;
        EXPECT_EQ(d.Kind, c.kind) << c.value;
        EXPECT_TRUE(IsZero(d.Text + std::strlen(d.Text), sizeof d.Text - std::strlen(d.Text)));
    }
}

TEST(ModuleReader, SocketDataUpdate) {
    struct Case {
        const char* value;
        std::initializer_list<uint32_t> update;
        uint32_t startMessage;
        const char* pipeLog; // null: no pipe line
    } cases[] = {
        {"0x8001, 1, 512, BOTH, 0x01000003, 9",
         {0x8001, 1, 512, 3, 3, 9},
         0x8001,
         "  ......SDS Pipe option BOTH requested, BOTH set"},
        {"0x8001, 0, 10", {0x8001, 0, 10, 2, 0, 0}, 0, nullptr},
        {"0x8001, 1, 0, none",
         {0x8001, 1, 0, 0, 0, 0},
         0x8001,
         "  ......SDS Pipe option NONE requested, NONE set"},
        {"0x8001, 1, 0, Sending",
         {0x8001, 1, 0, 1, 0, 0},
         0x8001,
         "  ......SDS Pipe option SEND requested, SEND set"},
        {"0x8001, 1, 0, xyz",
         {0x8001, 1, 0, 2, 0, 0},
         0x8001,
         "  ......SDS Pipe option XYZ requested, RECV set"},
    };
    for (const Case& c : cases) {
        Reading r("sds");
        const ModuleRecord* m =
            r.ReadOne(std::string("MODULE=HOST.EXE\r\nSDS_UPDATE=") + c.value + "\r\n");
        const uint32_t* w = &m->SdsUpdate.Message;
        size_t k = 0;
        for (uint32_t v : c.update)
            EXPECT_EQ(w[k++], v) << c.value << " word " << k;
        EXPECT_EQ(m->SdsStart.Message, c.startMessage) << c.value;
        EXPECT_TRUE(IsZero(&m->SdsStart.PendingStart, 20));
        EXPECT_TRUE(IsZero(m->Update, sizeof m->Update)) << c.value;
        ASSERT_EQ(r.Sds.Calls.size(), 1u);
        EXPECT_EQ(r.Sds.Calls[0].Module, "HOST.EXE");
        EXPECT_EQ(r.Sds.Calls[0].Message, 0x8001u);
        EXPECT_EQ(r.Sds.Calls[0].MinimumSize, 0);
        char line[200];
        std::snprintf(line, sizeof line,
                      "  ......SDS_UPDATE Start/Update Message 0x%04X Pending Start Flag=%d "
                      "Size=%d Pipe Option=%d",
                      c.startMessage, int(m->SdsUpdate.PendingStart), int(m->SdsUpdate.MinimumSize),
                      int(m->SdsUpdate.PipeOption));
        EXPECT_TRUE(WasLogged(line, 2, 4)) << line;
        if (c.pipeLog) {
            EXPECT_TRUE(WasLogged(c.pipeLog, 2, 4)) << c.pipeLog;
        } else {
            EXPECT_EQ(CountLoggedContaining("SDS Pipe option"), 0);
        }
    }
}

TEST(ModuleReader, ApplicationIdSevenPairsWithThePreviousModule) {
    Reading r("pair");
    r.ReadOne("MODULE=FIRST.EXE\r\nSDS_UPDATE=0x10, 1, 5, SEND\r\n"
              "MODULE=SECOND.EXE\r\nAPP_ID=7\r\nSDS_UPDATE=0x20, 1, 64, BOTH, 3, 4\r\n"
              "MODULE=THIRD.EXE\r\nSDS_UPDATE=0x30, 1, 1, NONE\r\n");
    ASSERT_EQ(r.Store.GetModuleCount(), 3);
    qor::SdsDefinition first, second, third;
    r.Store.GetSdsUpdateDefinition(&first, 0);
    r.Store.GetSdsUpdateDefinition(&second, 1);
    r.Store.GetSdsUpdateDefinition(&third, 2);
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
    EXPECT_EQ(first.Message, 0x20u);
    EXPECT_EQ(first.PipeOption, 3u);
    EXPECT_EQ(third.Message, 0x30u);
    EXPECT_EQ(r.Store.Record(0)->SdsStart.Message, 0x20u);
    ASSERT_EQ(r.Sds.Calls.size(), 3u);
    EXPECT_EQ(r.Sds.Calls[1].Module, "SECOND.EXE");
    // A first module with id 7 has no partner.
    Reading lone("pairlone");
    lone.ReadOne("MODULE=ONLY.EXE\r\nAPP_ID=7\r\nSDS_UPDATE=0x20, 1\r\n");
    EXPECT_EQ(lone.Store.Record(0)->SdsUpdate.Message, 0x20u);
}

TEST(ModuleReader, ApplicationIdIsLogged) {
    Reading r("appidlog");
    r.ReadOne("MODULE=SAPGUI.EXE\r\nAPP_ID=3\r\n");
    EXPECT_TRUE(WasLogged("  ......Module=SAPGUI.EXE ApplId=3", 2, 4));
}

TEST(ModuleReader, TerminalOptionList) {
    Reading r("tn3270");
    qor::Tn3270OptionMark() = 0;
    r.Folder.WriteModule("a.dat", "MODULE=PCOMM.EXE\r\nREGISTER_TN3270_OPTION=TRUE\r\n"
                                  "MODULE=OTHER.EXE\r\nREGISTER_TN3270_OPTION=FALSE\r\n"
                                  "MODULE=EXTRA.EXE\r\nREGISTER_TN3270_OPTION=yes\r\n");
    r.Read();
    EXPECT_EQ(r.Store.GetTn3270ModuleList(), "/E PCOMM.EXE EXTRA.EXE ");
    EXPECT_EQ(qor::Tn3270OptionMark(), 1);
    // Only FALSE lines: the mark is set, the list stays empty.
    Reading f("tn3270false");
    qor::Tn3270OptionMark() = 0;
    f.ReadOne("MODULE=OTHER.EXE\r\nREGISTER_TN3270_OPTION=NO\r\n");
    EXPECT_EQ(f.Store.GetTn3270ModuleList(), "");
    EXPECT_EQ(qor::Tn3270OptionMark(), 1);
    // Before any module the line changes nothing.
    Reading b("tn3270before");
    qor::Tn3270OptionMark() = 0;
    b.ReadOne("REGISTER_TN3270_OPTION=TRUE\r\nMODULE=X.EXE\r\n");
    EXPECT_EQ(b.Store.GetTn3270ModuleList(), "");
    EXPECT_EQ(qor::Tn3270OptionMark(), 0);
}

TEST(ModuleReader, FortyModulesAtMostAcrossFiles) {
    Reading r("fortyone");
    std::string a, b;
    for (int k = 0; k < 30; ++k)
        a += "MODULE=A" + std::to_string(k) + ".EXE\r\nAPP_ID=" + std::to_string(k) + "\r\n";
    for (int k = 0; k < 11; ++k)
        b += "MODULE=B" + std::to_string(k) + ".EXE\r\nAPP_ID=" + std::to_string(100 + k) + "\r\n";
    r.Folder.WriteModule("a.dat", a);
    r.Folder.WriteModule("b.dat", b);
    r.Folder.WriteModule("c.dat", "MODULE=C.EXE\r\n");
    r.Read();
    ASSERT_EQ(r.Store.GetModuleCount(), 40);
    EXPECT_EQ(r.Store.GetModuleName(29), "A29.EXE");
    EXPECT_EQ(r.Store.GetModuleName(39), "B9.EXE");
    EXPECT_EQ(r.Store.GetAppId(39), 109u);
    EXPECT_TRUE(WasLogged("Error: Number of MODULES exceeds maximum of 40 for MODULE=B10.EXE in "
                          "behavior file b.dat, line 21...",
                          1, 255));
    EXPECT_TRUE(WasLogged("Error: Number of MODULES exceeds maximum of 40 for MODULE=C.EXE in "
                          "behavior file c.dat, line 1...",
                          1, 255));
    EXPECT_EQ(r.Store.GetModuleName(40), "");
}

TEST(ModuleReader, ReadingStopsAtARefusedLine) {
    struct Case {
        const char* text;
        int count;
        const char* log;
    } cases[] = {
        {"MODULE=A.EXE\r\nAPP_NAME=  , x\r\nAPP_ID=5\r\nMODULE=B.EXE\r\n", 1,
         "Warning: No Application's Name specified in the behavior files..."},
        {"MODULE=A.EXE\r\nAPP_ID=4\r\nMODULE=\r\nAPP_ID=5\r\nMODULE=C.EXE\r\n", 2,
         "Error: Module Name specified in the behavior file a.dat (line 3) contains an empty "
         "or invalid string..."},
    };
    for (const Case& c : cases) {
        Reading r("refused");
        r.Folder.WriteModule("a.dat", c.text);
        r.Folder.WriteModule("b.dat", "MODULE=NEXT.EXE\r\n");
        r.Read();
        EXPECT_TRUE(WasLogged(c.log, 1, 255)) << c.log;
        EXPECT_EQ(r.Store.GetModuleCount(), c.count + 1);
        EXPECT_EQ(r.Store.GetAppId(0), c.count == 1 ? 90u : 4u);
        EXPECT_EQ(r.Store.GetModuleName(c.count), "NEXT.EXE");
        if (c.count == 2) {
            EXPECT_EQ(r.Store.GetModuleName(1), "");
        }
    }
}

TEST(ModuleReader, FilesThatAreRefused) {
    Reading r("badfiles");
    r.Folder.WritePlainModule("plain.dat", "MODULE=PLAIN.EXE\r\nAPP_ID=3\r\n");
    r.Folder.WritePlainModule("empty.dat", "");
    r.Folder.WritePlainModule("short.dat", std::string("\x01\x02\x03\x04\x05", 5));
    r.Folder.WriteModule("good.dat", "MODULE=GOOD.EXE\r\n");
    // A whole header that passes, but no room for the running state.
    std::string image(12, '\0');
    uint8_t header[12];
    char none = 0;
    qor::ScrambleNewFile(header, &none, 0);
    image.assign(reinterpret_cast<char*>(header), 11);
    r.Folder.WritePlainModule("eleven.dat", image);
    r.Folder.MakeModuleSubfolder("folder.dat");
    ASSERT_EQ(r.Read(), 1);
    ASSERT_EQ(r.Store.GetModuleCount(), 1);
    EXPECT_EQ(r.Store.GetModuleName(0), "GOOD.EXE");
    EXPECT_TRUE(WasLogged("Reading behavior modules...", 1, 255));
    EXPECT_TRUE(WasLogged("  ...reading file: " + r.TcPath("good.dat"), 1, 255));
    EXPECT_TRUE(WasLogged("Error: File " + r.TcPath("plain.dat") + " is not valid (not encoded)...",
                          1, 255));
    EXPECT_TRUE(WasLogged("Error reading " + r.TcPath("empty.dat") + "...", 1, 255));
    EXPECT_TRUE(WasLogged(
        "Error: File " + r.TcPath("short.dat") + " is too short (5 bytes) to be valid...", 1, 255));
    EXPECT_TRUE(WasLogged("Error: File " + r.TcPath("eleven.dat") +
                              " is too short (11 bytes) to be valid...",
                          1, 255));
    EXPECT_EQ(CountLoggedContaining("folder.dat"), 0);
}

TEST(ModuleReader, NulEndsTheData) {
    Reading r("nul");
    std::string text = "MODULE=A.EXE\r\nAPP_ID=4\r\n";
    text += '\0';
    text += "\r\nMODULE=B.EXE\r\n";
    r.Folder.WriteModule("a.dat", text);
    r.Read();
    EXPECT_EQ(r.Store.GetModuleCount(), 1);
    EXPECT_EQ(r.Store.GetAppId(0), 4u);
    EXPECT_TRUE(WasLogged("Warning: File " + r.TcPath("a.dat") +
                          " holds a NUL byte at offset 36, the rest is ignored..."));
}

TEST(ModuleReader, TextAcrossReadPieces) {
    // A statement that straddles the 8,095-byte pieces reads whole.
    std::string text = "MODULE=A.EXE\r\n";
    while (text.size() < 8095 - 6)
        text += "* filler filler filler filler filler filler\r\n";
    text.resize(8095 - 6);
    text += "\r\nAPP_ID=0x1234\r\n";
    Reading r("pieces");
    r.ReadOne(text);
    EXPECT_EQ(r.Store.GetAppId(0), 0x1234u);
}

TEST(ModuleReader, MissingFolder) {
    Reading r("nofolder");
    r.Folder.RemoveModuleFolder();
    EXPECT_EQ(r.Read(), 0);
    EXPECT_TRUE(WasLogged(
        "Error: Task Control (\\TC) Directory [" + r.Folder.Root() + "\\TC\\] not found", 1, 255));
    EXPECT_EQ(r.Store.GetModuleCount(), 0);
    EXPECT_EQ(r.Store.GetTn3270ModuleList(), "");
}

TEST(ModuleReader, LongLinesAreCutAt259) {
    Reading r("longline");
    std::string start = "START=1, 2, 3,";
    start.resize(259 - 1, ' ');
    start += "45, 6";
    const ModuleRecord* m = r.ReadOne("MODULE=A.EXE\r\n" + start + "\r\n");
    EXPECT_TRUE(Same(m->Start[0], {1, 2, 3, 4, 0, 0}));
}

TEST(ModuleReader, RegistryValueNamesTheModule) {
    struct Case {
        const char* line;
        const char* value; // null: no value
        const char* name;
    } cases[] = {
        {"MODULE=Software\\Tarnex\\Paths;Editor", "  notepad.exe  ", "NOTEPAD.EXE"},
        {"MODULE=Software\\Tarnex\\Paths; Editor ", "wordpad.exe", "WORDPAD.EXE"},
        {"MODULE=Software\\Tarnex\\Paths;Editor", "x", "SOFTWARE\\TARNEX\\PATHS;EDITOR"},
        {"MODULE=Software\\Tarnex\\Paths;Editor", nullptr, "SOFTWARE\\TARNEX\\PATHS;EDITOR"},
        {"MODULE=P.EXE, Software\\Tarnex\\Paths;Editor", nullptr, "P.EXE"},
    };
    for (const Case& c : cases) {
        Reading r("registry");
        r.Folder.UseFakeRegistry = true;
        if (c.value != nullptr)
            r.Folder.Registry["Software\\Tarnex\\Paths|Editor"] = c.value;
        r.ReadOne(std::string(c.line) + "\r\n");
        EXPECT_EQ(r.Store.GetModuleName(0), c.name) << c.line;
    }
}

#ifdef TCPACK_PATH
TEST(ModuleReader, FileWrittenByTheTool) {
    Reading r("tool");
    const std::string plain = r.Folder.Root() + "/module.txt";
    std::FILE* f = std::fopen(plain.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("MODULE=TOOL.EXE\r\nAPP_ID=42\r\nEND=0x10\r\n", f);
    std::fclose(f);
    const std::string command =
        std::string(TCPACK_PATH) + " " + plain + " " + r.Folder.Root() + "/TC/tool.dat";
    ASSERT_EQ(std::system(command.c_str()), 0);
    r.Read();
    ASSERT_EQ(r.Store.GetModuleCount(), 1);
    EXPECT_EQ(r.Store.GetAppId(0), 42u);
    EXPECT_EQ(r.Store.Record(0)->End[0].Message, 0x10u);
    // A missing input is an error, not an empty module file.
    EXPECT_NE(std::system((std::string(TCPACK_PATH) + " /nonexistent/x " + r.Folder.Root() +
                           "/TC/none.dat 2>/dev/null")
                              .c_str()),
              0);
}
#endif
