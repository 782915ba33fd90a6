#pragma once
#include "core/Text.h"

namespace velmor {

// True for an existing file, false for a directory or a missing path. Links
// and other reparse points are followed: a link to a directory never counts,
// a dangling link does not count, and any other link counts when its target
// opens for reading or is held open by another process.
bool FileExists(const Text& path);

}  // namespace velmor
