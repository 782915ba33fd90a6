#pragma once
// Faults that Wine swallowed while one launcher ran. The Wine runner gives
// every process of a test program one log (VELMOR_WINE_LOG) with Wine's seh
// channel on, and the pattern of the lines that mean a fault
// (VELMOR_WINE_FAULT_PATTERN, never matched inside a debug string, which
// starts with VELMOR_WINE_DEBUG_STRING); the watch reads what was added to
// that log while it lived. Outside the runner there is no log and nothing to see.
#include <cstdint>
#include <string>

namespace e2e {

class FaultWatch {
 public:
  FaultWatch();

  // The fault lines written since the watch began, one per line; empty when
  // there were none.
  std::string NewFaults() const;

 private:
  std::wstring log_;
  std::string pattern_;
  std::string debugString_;
  std::uint64_t start_ = 0;
};

}  // namespace e2e
