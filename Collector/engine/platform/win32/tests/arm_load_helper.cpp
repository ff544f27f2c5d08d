// Loads the ARM client from its own folder and answers by exit code, for the test of a
// folder that lacks the outside ARM library: 0 loaded, 10 not loaded with the missing
// library logged, 11 not loaded for another reason or under another name.
#include "arm_adapter.h"
#include "store_doubles.h"

#include <windows.h>

#include <string>

int main() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    folder.resize(folder.find_last_of('\\'));
    qor::CArmAdapter arm;
    if (arm.Load(folder, 1, 0, folder))
        return 0;
    // The line names the missing outside library, not the adapter that is there.
    return qor_test::LogHas("ARM not initialized. Cannot load Libarm4.dll") &&
                   !qor_test::LogHas("Cannot load QorArm4.dll")
               ? 10
               : 11;
}
