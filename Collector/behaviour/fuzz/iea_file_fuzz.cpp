// Any IEA text parses into a module record, and the rules it gives apply to any title
// without a fault and within the title buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "behavior_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qor::CBehaviorManager store;
    const std::string all(reinterpret_cast<const char*>(data), size);
    // The first line is the title the rules are applied to; the rest is the IEA text.
    const size_t newline = all.find('\n');
    const std::string title = newline == std::string::npos ? all : all.substr(0, newline);
    const std::string text = newline == std::string::npos ? std::string() : all.substr(newline + 1);
    store.ParseBehaviorModule("MODULE=FUZZ.EXE\r\n", "f.dat");
    store.ParseIeaStatements(text, "f.dat", 0);
    for (int reverse = 0; reverse < 2; ++reverse) {
        store.SetReverseTitles(reverse);
        (void)store.CheckInclude(0, title, title);
        (void)store.CheckExclude(0, title, title);
        (void)store.AliasTitle(0, title);
        (void)store.AliasUrl(0, title);
        if (store.AliasPhrase(0, title).size() > 511 && title.size() <= 511)
            std::abort();
        (void)store.AliasClause(0, title);
        (void)store.ApplyTitleLevel(0, title);
    }
    return 0;
}
