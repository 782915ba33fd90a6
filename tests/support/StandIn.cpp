#include "support/StandIn.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <stdexcept>

#include "support/Environment.h"
#include "support/TempDir.h"

namespace velmor::test {
namespace {

std::wstring ReadUtf16File(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  LARGE_INTEGER size{};
  std::wstring text;
  // A missing file, one that cannot be sized, or one of 1 MiB or more yields empty text; the byte
  // size is cut to whole wchar_t, dropping an odd byte.
  if (::GetFileSizeEx(file, &size) && size.QuadPart < (1 << 20)) {
    text.resize(static_cast<std::size_t>(size.QuadPart) / sizeof(wchar_t));
    DWORD read = 0;
    if (!::ReadFile(file, text.data(), static_cast<DWORD>(text.size()) * sizeof(wchar_t), &read, nullptr)) read = 0;
    // Shrinks to what was actually read, so a failed read leaves the text empty.
    text.resize(read / sizeof(wchar_t));
  }
  ::CloseHandle(file);
  return text;
}

// Base 16 accepts an optional 0x prefix, and text that does not parse gives 0.
std::uintptr_t ParseHex(const std::wstring& text) { return std::wcstoul(text.c_str(), nullptr, 16); }

StandInRecord ParseRecord(const std::wstring& text) {
  StandInRecord record;
  std::size_t start = 0;
  // Lines are split on '\n' only, so a trailing '\r' stays in the value; lines without '=' and
  // unknown keys are skipped, and a repeated key keeps its last value.
  while (start < text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t eq = line.find(L'=');
    if (eq == std::wstring::npos) continue;
    const std::wstring key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == L"exe") record.exe = value;
    else if (key == L"pid") record.pid = static_cast<std::uint32_t>(std::wcstoul(value.c_str(), nullptr, 10));
    else if (key == L"commandLine") record.commandLine = value;
    else if (key == L"currentDirectory") record.currentDirectory = value;
    else if (key == L"startupFlags") record.startupFlags = static_cast<std::uint32_t>(ParseHex(value));
    else if (key == L"showWindow") record.showWindow = static_cast<std::uint32_t>(ParseHex(value));
    else if (key == L"stdInput") record.stdInput = ParseHex(value);
    else if (key == L"stdOutput") record.stdOutput = ParseHex(value);
    else if (key == L"stdError") record.stdError = ParseHex(value);
    else if (key == L"priorityClass") record.priorityClass = static_cast<std::uint32_t>(ParseHex(value));
    else if (key == L"probe") record.probe = value;
  }
  return record;
}

void Touch(const std::wstring& path) { WriteFile(path, ""); }

}  // namespace

std::wstring BinDir() {
  std::wstring dir = EnvironmentVariable(L"VELMOR_BIN_DIR");
  if (dir.empty()) throw std::runtime_error("VELMOR_BIN_DIR is not set");
  // The trailing backslash lets callers append file names directly.
  if (dir.back() != L'\\') dir += L'\\';
  return dir;
}

void InstallStandIn(const std::wstring& target) {
  // The folder is everything up to and including the last backslash, or an empty path when there
  // is no backslash.
  MakeDirs(target.substr(0, target.find_last_of(L'\\') + 1));
  // FALSE lets the copy overwrite an existing target.
  if (!::CopyFileW((BinDir() + L"javaw.exe").c_str(), target.c_str(), FALSE)) {
    throw std::runtime_error("cannot copy the stand-in");
  }
}

bool IsNoHandle(std::uintptr_t handle) {
  return handle == 0 || handle == reinterpret_cast<std::uintptr_t>(INVALID_HANDLE_VALUE);
}

std::vector<StandInRecord> ReadStandInRecords(const std::wstring& dir) {
  struct Found {
    FILETIME created;
    StandInRecord record;
  };
  std::vector<Found> found;
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW((dir + L"*.log").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      found.push_back({data.ftCreationTime, ParseRecord(ReadUtf16File(dir + data.cFileName))});
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
  }
  // stable_sort keeps the find order among logs with equal creation times.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return ::CompareFileTime(&a.created, &b.created) < 0;
  });
  std::vector<StandInRecord> records;
  records.reserve(found.size());
  for (auto& f : found) records.push_back(std::move(f.record));
  return records;
}

std::vector<StandInRecord> WaitForStandInRecords(const std::wstring& dir, std::size_t count,
                                                 std::uint32_t timeoutMs) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    auto records = ReadStandInRecords(dir);
    // Polls every 10 ms; on timeout it returns whatever was found, which may be fewer than count.
    if (records.size() >= count || ::GetTickCount64() >= deadline) return records;
    ::Sleep(10);
  }
}

void HoldStandIns(const std::wstring& dir) { Touch(dir + L"hold"); }
void ReleaseStandIns(const std::wstring& dir) { Touch(dir + L"release"); }
void ReleaseStandIn(const std::wstring& dir, std::uint32_t pid) {
  Touch(dir + L"release-" + std::to_wstring(pid));
}
void SetStandInExitCode(const std::wstring& dir, int code) { WriteFile(dir + L"exitcode", std::to_string(code)); }

}  // namespace velmor::test
