// The rule base the benchmarks share: 100 rules (SEARCH, FIND, comparisons, SUBSTR and
// screen returns) of which none but the last of each list matches a typical screen.
#pragma once

#include "rules.h"

#include <cstdio>
#include <string>

namespace qor::tn::bench {

class NullOutput : public CompileOutput {
public:
    void Log(const std::string&) override {}
    void Listing(const std::string&) override {}
    void Error(const std::string&, const CompileError& e) override {
        std::fprintf(stderr, "%s\n", e.message.c_str());
    }
    void Fatal(const std::string& m) override { std::fprintf(stderr, "%s\n", m.c_str()); }
};

// 100 rules; none but the last of each list matches, so every screen runs through them
// all. One in four is a SEARCH over the whole screen.
inline std::string RuleBaseText() {
    std::string s;
    char buf[256];
    for (int i = 0; i < 20; ++i) {
        std::snprintf(buf, sizeof buf, "APPLID: FIND(1, %d, \"APP%02d\") RETURN(\"APP%02d\");\n",
                      i + 1, i, i);
        s += buf;
    }
    s += "APPLID: RETURN(1, 1, 8);\n";
    for (int i = 0; i < 79; ++i) {
        switch (i % 4) {
        case 0:
            std::snprintf(buf, sizeof buf,
                          "TRANID: SEARCH(0, 0, \"TRAN%03d\") RETURN(&SYSROW, &SYSCOL, 7);\n", i);
            break;
        case 1:
            std::snprintf(buf, sizeof buf,
                          "TRANID: FIND(%d, 2, \"X%d\") AND &SYSKEY = &SYSPF3 RETURN(\"T%d\");\n",
                          i % 24 + 1, i, i);
            break;
        case 2:
            std::snprintf(buf, sizeof buf,
                          "TRANID: SUBSTR(0, 4, &SYSAPPL) = \"Q%03d\" AND &SYSCROW * 80 + "
                          "&SYSCCOL > %d RETURN(&SYSAPPL);\n",
                          i, i);
            break;
        default:
            std::snprintf(buf, sizeof buf,
                          "TRANID: SEARCH(%d, 0, \"PANEL%d\") RETURN(\"P%d\") ONOUTPUT;\n",
                          i % 24 + 1, i, i);
            break;
        }
        s += buf;
    }
    return s;
}

} // namespace qor::tn::bench
