#include "replace_file.h"

#include <cstdio>

namespace qor {
bool ReplaceFileWith(const char* from, const char* to) {
    return std::rename(from, to) == 0;
}
} // namespace qor
