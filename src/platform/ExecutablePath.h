#pragma once
#include "core/Text.h"

namespace velmor {

// The full path of the running executable, however long; empty text if the
// system cannot tell it.
Text ExecutablePath();

}  // namespace velmor
