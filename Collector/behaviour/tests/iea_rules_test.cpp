// Include, exclude and alias rules read from IEA files on disk with their module files.
#include <gtest/gtest.h>

#include "reading.h"

namespace {

// A module file a.dat whose IEA file a.iea holds these statements.
struct Rules : Reading {
    Rules(const std::string& tag, const std::string& statements, int reverse = 0) : Reading(tag) {
        Folder.WriteIea("a.iea", statements);
        Folder.WriteModule("a.dat", "MODULE=A.EXE\r\n");
        Store.SetReverseTitles(reverse);
        Read();
    }
};

} // namespace

TEST(IeaFile, FileNames) {
    struct Case {
        const char* module;
        const char* iea;
    } cases[] = {{"a.b.dat", "a.iea"},
                 {"mod.dat", "mod.iea"},
                 {"noext", ""},
                 {".dat", ".iea"},
                 {"x.", "x.iea"}};
    for (const Case& c : cases)
        EXPECT_EQ(qor::CIeaFile::IeaFileName(c.module), c.iea) << c.module;
}

TEST(IeaFile, RulesFollowTheModuleFileName) {
    Reading r("naming");
    r.Folder.WriteIea("a.iea", "TITLE_LEVEL=3\r\n");
    r.Folder.WriteIea("a.b.iea", "TITLE_LEVEL=7\r\n");
    r.Folder.WriteModule("a.b.dat", "MODULE=ONE.EXE\r\nMODULE=TWO.EXE\r\n");
    r.Folder.WriteModule("c.dat", "MODULE=THREE.EXE\r\n");
    r.Read();
    ASSERT_EQ(r.Store.GetModuleCount(), 3);
    EXPECT_EQ(r.Store.GetTitleLevel(0), 3);
    EXPECT_EQ(r.Store.GetTitleLevel(1), 3);
    EXPECT_EQ(r.Store.GetTitleLevel(2), 100); // no c.iea
    EXPECT_TRUE(WasLogged("  ...reading file: " + r.Folder.Root() + "\\IEA\\a.iea", 1, 255));
    EXPECT_EQ(CountLoggedContaining("c.iea"), 0);
}

TEST(IeaRules, TitleLevelStatement) {
    struct Case {
        const char* statement;
        int level;
    } cases[] = {{"TITLE_LEVEL=2", 2},
                 {"title_level = 0x3 * three", 3},
                 {"TITLE_LEVEL 4", 100},
                 {"", 100},
                 {"TITLE_LEVEL=1234567890123", 123456789}};
    for (const Case& c : cases) {
        Rules r("level", std::string(c.statement) + "\r\n");
        EXPECT_EQ(r.Store.GetTitleLevel(0), c.level) << c.statement;
        EXPECT_EQ(CountLoggedContaining("IEA Statement"), 0) << c.statement;
    }
}

TEST(IeaRules, CheckInclude) {
    struct Case {
        const char* statements;
        const char* url;
        const char* title;
        bool keep;
    } cases[] = {
        {"", "http://a", "Any", true},
        {"INCLUDE TITLE Orders\r\n", "", "Orders - list", true},
        {"INCLUDE TITLE Orders\r\n", "", "Invoices", false},
        {"INCLUDE TITLE Orders\r\n", "", "", true},
        {"INCLUDE TITLE Orders\r\n", "", "orders", false}, // case counts
        {"INCLUDE URL /shop\r\n", "http://x/shop/1", "T", true},
        {"INCLUDE URL /shop\r\n", "http://x/home", "T", false},
        {"INCLUDE URL /shop\r\n", "", "T", true},
        {"INCLUDE URL /shop\r\nINCLUDE TITLE Orders\r\n", "http://x/home", "Orders", true},
        {"include title  Orders  * only these\r\n", "", "My Orders", true},
    };
    for (const Case& c : cases) {
        Rules r("include", c.statements);
        EXPECT_EQ(r.Store.CheckInclude(0, c.url, c.title), c.keep) << c.statements << c.title;
    }
}

TEST(IeaRules, CheckExclude) {
    struct Case {
        const char* statements;
        const char* url;
        const char* title;
        bool keep;
    } cases[] = {
        {"", "http://a", "Any", true},
        {"EXCLUDE TITLE Logon\r\n", "", "Logon screen", false},
        {"EXCLUDE TITLE Logon\r\n", "", "Main", true},
        {"EXCLUDE URL .gif\r\n", "http://x/a.gif", "T", false},
        // An empty URL answers at the first URL entry, before the title entry is tried.
        {"EXCLUDE URL .gif\r\nEXCLUDE TITLE Logon\r\n", "", "Logon", true},
        {"EXCLUDE TITLE Logon\r\nEXCLUDE URL .gif\r\n", "", "Logon", false},
    };
    for (const Case& c : cases) {
        Rules r("exclude", c.statements);
        EXPECT_EQ(r.Store.CheckExclude(0, c.url, c.title), c.keep) << c.statements << c.title;
    }
}

TEST(IeaRules, AliasTitleAndUrl) {
    Rules r("alias", "ALIAS TITLE Order Entry^Orders\r\nALIAS TITLE Logon^null\r\n"
                     "ALIAS URL /cgi-bin/^CGI\r\nALIAS TITLE Entry^Second\r\n");
    struct Case {
        const char* title;
        const char* answer;
    } cases[] = {{"SAP Order Entry 1", "Orders"},
                 {"Logon", ""},
                 {"Other Entry", "Second"},
                 {"None", ""},
                 {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(r.Store.AliasTitle(0, c.title), c.answer) << c.title;
    EXPECT_TRUE(WasLogged("Alias Title Input=SAP Order Entry 1 Return=Orders", 4, 4));
    EXPECT_EQ(r.Store.AliasUrl(0, "http://h/cgi-bin/x"), "CGI");
    EXPECT_EQ(r.Store.AliasUrl(0, "http://h/other"), "");
    // The URL list is its own.
    EXPECT_EQ(r.Store.AliasUrl(0, "Order Entry"), "");
}

TEST(IeaRules, AliasPhrase) {
    struct Case {
        const char* statements;
        const char* title;
        const char* answer;
    } cases[] = {
        {"ALIAS_PHRASE TITLE  - Microsoft Word^null\r\n", "Doc1 - Microsoft Word", "Doc1"},
        {"ALIAS_PHRASE TITLE Untitled^null\r\n", "Untitled", ""},
        {"ALIAS_PHRASE TITLE ab^x\r\n", "ab ab ab", "x x x"},
        {"ALIAS_PHRASE TITLE a^aa\r\n", "a-a", "aa-aa"},
        {"ALIAS_PHRASE TITLE one^two\r\nALIAS_PHRASE TITLE two^three\r\n", "one two",
         "three three"},
        // The second entry is looked for in the title passed in, not in the working text.
        {"ALIAS_PHRASE TITLE one^two\r\nALIAS_PHRASE TITLE two^three\r\n", "one", "two"},
        {"ALIAS_PHRASE TITLE zz^y\r\n", "abc", ""},
        {"ALIAS_PHRASE TITLE ^y\r\n", "abc", ""},
    };
    for (const Case& c : cases) {
        Rules r("phrase", c.statements);
        EXPECT_EQ(r.Store.AliasPhrase(0, c.title), c.answer) << c.statements << c.title;
    }
}

TEST(IeaRules, AliasPhraseGrowthIsCapped) {
    std::string statements;
    for (int k = 0; k < 200; ++k)
        statements += "ALIAS_PHRASE TITLE a^aaaaaaaaaa\r\n";
    Rules r("growth", statements);
    const std::string out = r.Store.AliasPhrase(0, std::string(100, 'a'));
    EXPECT_EQ(out.size(), 511u);
    EXPECT_EQ(out, std::string(511, 'a'));
}

TEST(IeaRules, AliasClause) {
    struct Case {
        const char* statements;
        const char* title;
        const char* answer;
    } cases[] = {
        {"", "{A}{B}", "A{B}"},
        {"", "A{}{B}", "A{B}"},
        {"", "  A{B}{C}", "A{B}{C}"},
        {"", "plain", "plain"},
        {"ALIAS_CLAUSE TITLE Order^Orders\r\n", "Main{Order 17}{Items}", "Main{Orders}{Items}"},
        {"ALIAS_CLAUSE TITLE Ord^X\r\nALIAS_CLAUSE TITLE X^Y\r\n", "{Ord 1}{B}", "Y{B}"},
        {"ALIAS_CLAUSE TITLE B^null\r\n", "A{B}{C}", "A{}{C}"},
    };
    for (const Case& c : cases) {
        Rules r("clause", c.statements);
        EXPECT_EQ(r.Store.AliasClause(0, c.title), c.answer) << c.statements << c.title;
    }
    Rules r("clauselong", "");
    const std::string longClause(400, 'x');
    EXPECT_EQ(r.Store.AliasClause(0, "A{" + longClause + "}"), "A{" + std::string(259, 'x') + "}");
}

TEST(IeaRules, ApplyTitleLevel) {
    struct Case {
        const char* level;
        int reverse;
        const char* title;
        const char* answer;
    } cases[] = {
        {"2", 0, "A{B}{C}{D}", "AB{C}"},
        {"2", 1, "A{B}{C}{D}", "A{B}{C}"},
        {"0", 0, "A{B}{C}", "AB"},
        {"1", 0, "A{B}{C}", "AB"},
        {"9", 0, "A{B}{C}", "AB{C}"},
        {"2", 0, "plain", "plain"},
        {"2", 0, "", ""},
        {"100", 0, "A{B}", "AB"},
    };
    for (const Case& c : cases) {
        Rules r("titlelevel", std::string("TITLE_LEVEL=") + c.level + "\r\n", c.reverse);
        EXPECT_EQ(r.Store.ApplyTitleLevel(0, c.title), c.answer) << c.level << " " << c.title;
    }
}

TEST(IeaRules, RefusedStatementTakesNoPlace) {
    Rules r("malformed", "INCLUDE TITLE one\r\nINCLUDE TITLE two\r\nINCLUDE URL three\r\n"
                         "INCLUDE TITLE four\r\nINCLUDE WINDOW five\r\nINCLUDE TITLE six\r\n"
                         "ALIAS TITLE no caret\r\nALIAS_PHRASE URL a^b\r\nFOO BAR\r\n");
    EXPECT_TRUE(WasLogged("  ... IEA Statement ->INCLUDE WINDOW five<- ignored, construction or "
                          "syntax error.",
                          1, 255));
    EXPECT_TRUE(WasLogged("  ... IEA Statement ->ALIAS TITLE no caret<- ignored, construction or "
                          "syntax error."));
    EXPECT_TRUE(WasLogged("  ... IEA Statement ->ALIAS_PHRASE URL a^b<- ignored, construction "
                          "or syntax error."));
    EXPECT_TRUE(WasLogged("  ... IEA Statement ->FOO BAR<- ignored, construction or syntax "
                          "error."));
    const qor::ModuleRecord* m = r.Store.Record(0);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->Include[4].First, "six");
    EXPECT_STREQ(m->Include[2].Second, "three");
    EXPECT_EQ(m->Include[5].First, nullptr);
    EXPECT_EQ(m->AliasTitle[0].First, nullptr);
}

TEST(IeaRules, ListsHoldTwoHundred) {
    std::string statements;
    for (int k = 0; k < 201; ++k)
        statements += "EXCLUDE TITLE [" + std::to_string(k) + "]\r\n";
    Rules r("full", statements);
    EXPECT_FALSE(r.Store.CheckExclude(0, "", "a [199] b"));
    EXPECT_TRUE(r.Store.CheckExclude(0, "", "a [200] b"));
    EXPECT_EQ(CountLoggedContaining("IEA Statement"), 0);
}

TEST(IeaRules, IndexOutsideTheTable) {
    Rules r("outside", "INCLUDE TITLE x\r\n");
    for (int i : {-1, 40}) {
        EXPECT_TRUE(r.Store.CheckInclude(i, "", "y"));
        EXPECT_TRUE(r.Store.CheckExclude(i, "", "y"));
        EXPECT_EQ(r.Store.AliasTitle(i, "y"), "");
        EXPECT_EQ(r.Store.AliasUrl(i, "y"), "");
        EXPECT_EQ(r.Store.AliasPhrase(i, "y"), "");
        EXPECT_EQ(r.Store.AliasClause(i, "{A}{B}"), "{A}{B}");
        EXPECT_EQ(r.Store.ApplyTitleLevel(i, "A{B}{C}"), "A{B}{C}");
    }
    r.Store.ParseIeaStatements("INCLUDE TITLE z\r\n", "a.dat", -1); // does nothing
    EXPECT_FALSE(r.Store.CheckInclude(0, "", "z"));
}
