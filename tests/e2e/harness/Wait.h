#pragma once
// Waiting for a state that a test needs: a window, an exit, the focus, the
// pointer. The bound is generous, for a loaded machine: a passing test waits
// only as long as the state takes to come, and the bound only ends a
// failing one.
#include <windows.h>

#include <functional>

namespace e2e {

inline constexpr DWORD kStateTimeoutMs = 30000;

// Polls until the condition holds or the time-out passes; returns the last answer.
inline bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kStateTimeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  while (!condition()) {
    if (GetTickCount64() >= deadline) return condition();
    Sleep(20);
  }
  return true;
}

}  // namespace e2e
