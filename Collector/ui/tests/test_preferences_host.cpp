#include "test_preferences_host.h"

#include <cstring>

TestPreferencesHost::TestPreferencesHost(std::string folder)
    : shared(std::make_unique<qor::SharedMemory>()), folder_(std::move(folder)) {
    std::memset(shared.get(), 0, sizeof *shared);
}

void TestPreferencesHost::Beep(unsigned f, unsigned ms) {
    beeps.push_back(std::to_string(f) + " " + std::to_string(ms));
}

int TestPreferencesHost::Message(const char* text, unsigned) {
    messages.push_back(text);
    return 1;
}

bool TestPreferencesHost::FoundOnPath(const char* name, const char*) {
    return std::strcmp(name, "DOV3270") == 0 ? dov3270 : zytApi;
}
