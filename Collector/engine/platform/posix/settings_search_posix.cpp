#include "agent_settings.h"

namespace qor {
// The option is a Windows program.
bool Tn3270ProgramOnPath() {
    return false;
}
} // namespace qor
