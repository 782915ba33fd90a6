#pragma once
// A module the tests load (a built program mapped for its resources) and
// free again.
#include <windows.h>

#include "platform/UniqueHandle.h"

namespace velmor::test {

struct ModuleTraits {
  using Handle = HMODULE;
  static Handle Empty() { return nullptr; }
  static void Release(Handle module) { ::FreeLibrary(module); }
};
using ModuleHandle = UniqueHandle<ModuleTraits>;

}  // namespace velmor::test
