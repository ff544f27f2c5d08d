// Replaces a file by another in one step, so that a reader sees the old or the new one.
#pragma once

namespace qor {
bool ReplaceFileWith(const char* from, const char* to);
}
