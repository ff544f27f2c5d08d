// Any received text leaves a record that still renders and reads back the same way.
#include "agent_settings.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    qor::SettingsRecord r;
    qor::FillSettingsDefaults(r, size % 2 == 0);
    const qor::SettingsRecord before = r;
    qor::ApplySettingsText(r, text.c_str(), size % 3 == 0);
    // Only the keyed words may change; the version, trace words and names never do.
    for (int w : {0, 1, 2, 5, 6, 7, 40, 41, 42, 43, 44, 45, 100, 124, 125})
        if (r.word[w] != before.word[w])
            std::abort();
    qor::SettingsTextContext c;
    c.behaviourStoreExists = true;
    c.citrix = true;
    const std::string out = qor::RenderSettingsText(r, 1, c);
    qor::SettingsRecord again = before;
    qor::ApplySettingsText(again, out.c_str(), false);
    if (qor::RenderSettingsText(again, 1, c) != out)
        std::abort();
    qor::ParseSettingsNumber(text.c_str());
    return 0;
}
