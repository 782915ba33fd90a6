/*
 * Checks that ExecutablePath names the running test program, RegistryTests.exe under
 * VELMOR_BIN_DIR, comparing without regard to case and skipping when that variable is unset.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>

#include "core/Text.h"
#include "platform/ExecutablePath.h"

namespace velmor {
namespace {

std::wstring Lower(std::wstring s) {
  // Lowered one character at a time with towlower, because Windows paths compare without regard to
  // case.
  for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

TEST(ExecutablePath, IsTheRunningProgram) {
  const char* bin = std::getenv("VELMOR_BIN_DIR");
  if (!bin) GTEST_SKIP() << "VELMOR_BIN_DIR not set";
  const std::wstring expected = std::wstring(bin, bin + std::strlen(bin)) + L"\\RegistryTests.exe";
  const Text path = ExecutablePath();
  EXPECT_EQ(Lower(std::wstring(path.begin(), path.end())), Lower(expected));
}

}  // namespace
}  // namespace velmor
