#pragma once
// The built launcher, opened the two ways the tests look at it: as a module
// mapped for its resources, and as the bytes of its file.
#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/ModuleHandle.h"

namespace velmor::test {

// The launcher's full path, from VELMOR_BIN_DIR.
std::wstring LauncherPath();

// Mapped as data only: nothing of it runs. Null when it cannot be opened.
ModuleHandle OpenLauncherResources();

// The resource's bytes, empty when the module has no such resource in that
// language.
std::span<const std::uint8_t> ResourceData(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);

// The languages in which the module holds the resource.
std::vector<WORD> ResourceLanguages(HMODULE module, LPCWSTR type, LPCWSTR name);

// The whole file; empty when it cannot be read.
std::vector<std::uint8_t> ReadWholeFile(const std::wstring& path);

constexpr WORD kNeutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

}  // namespace velmor::test
