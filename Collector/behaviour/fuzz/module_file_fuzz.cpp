// Any module-file text parses into the table without reading or writing outside it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "behavior_manager.h"

namespace {
// Message names are registered in a table of this process; keep it from growing with
// every input by answering one fixed id.
class FuzzHost : public qor::BehaviorHost {
public:
    std::string CurrentDirectory() override { return "/nonexistent"; }
    bool ListDirectory(const std::string&, std::vector<qor::DirectoryEntry>&) override {
        return false;
    }
    uint32_t RegisterMessage(const std::string& name) override { return name.size() + 0xC000u; }
    bool QueryRegistryString(const std::string&, const std::string& value,
                             std::string& out) override {
        out = value;
        return !value.empty();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzHost host;
    qor::CBehaviorManager store(host);
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Two readings in a row, as two files of one folder listing.
    store.ParseBehaviorModule(text, "a.dat");
    store.ParseBehaviorModule(text, "b.dat");
    for (int i = 0; i < store.GetModuleCount(); ++i) {
        qor::MessageDefinition table[qor::kMaxDefinitions];
        store.GetStartDefinitions(table, i);
        (void)store.GetModuleName(i);
    }
    return 0;
}
