/*
 * Reads only the part of the Wine log that grew while the watch lived. The constructor takes the
 * log path, the fault pattern and the debug-string marker from the environment, and records the
 * log's size at that moment. NewFaults later reopens the log, reads from that offset to the
 * current end, and keeps each line the pattern matches that does not contain the marker.
 */
#include "harness/FaultWatch.h"

#include <windows.h>

#include <regex>
#include <sstream>
#include <vector>

#include "platform/UniqueHandle.h"
#include "support/Environment.h"

namespace e2e {
namespace {

using velmor::test::EnvironmentVariable;

// The runner and the programs it starts keep writing: share everything.
velmor::UniqueFile OpenLog(const std::wstring& path) {
  return velmor::UniqueFile(CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::uint64_t SizeOf(HANDLE file) {
  LARGE_INTEGER size{};
  // A size that cannot be read counts as 0.
  return GetFileSizeEx(file, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

}  // namespace

FaultWatch::FaultWatch() : log_(EnvironmentVariable(L"VELMOR_WINE_LOG")) {
  const std::wstring pattern = EnvironmentVariable(L"VELMOR_WINE_FAULT_PATTERN");
  const std::wstring debugString = EnvironmentVariable(L"VELMOR_WINE_DEBUG_STRING");
  // Each wide character is narrowed on its own, which keeps only ASCII text intact.
  pattern_.assign(pattern.begin(), pattern.end());  // ASCII
  debugString_.assign(debugString.begin(), debugString.end());
  if (log_.empty() || pattern_.empty()) return;
  // If the log cannot be opened here, start_ stays 0 and NewFaults reads the whole log.
  if (const velmor::UniqueFile file = OpenLog(log_)) start_ = SizeOf(file.get());
}

std::string FaultWatch::NewFaults() const {
  if (log_.empty() || pattern_.empty()) return {};
  const velmor::UniqueFile file = OpenLog(log_);
  if (!file) return {};
  const std::uint64_t end = SizeOf(file.get());
  // A log no longer than at the start yields nothing. With start 1000 and end 1500, the 500 bytes
  // at offsets 1000 to 1499 are read.
  if (end <= start_) return {};
  std::vector<char> added(static_cast<size_t>(end - start_));
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(start_);
  DWORD read = 0;
  if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) ||
      !ReadFile(file.get(), added.data(), static_cast<DWORD>(added.size()), &read, nullptr))
    return {};
  const std::regex fault(pattern_, std::regex::extended);
  std::istringstream lines(std::string(added.data(), read));
  std::string line, faults;
  while (std::getline(lines, line)) {
    const bool debugString = !debugString_.empty() && line.find(debugString_) != std::string::npos;
    if (!debugString && std::regex_search(line, fault)) faults += line + "\n";
  }
  return faults;
}

}  // namespace e2e
