// Stand-in for a Java runtime's javaw.exe. Every control lives in files
// beside the program, because the launcher under test decides the child's
// command line and environment:
//   <dir>\hold        present at start: after recording, wait until <dir>\release
//                     or <dir>\release-<pid> appears (at most two minutes)
//   <dir>\exitcode    decimal exit code (default 0)
// It records to <dir>\<name>-<pid>.log, UTF-16LE lines "key=value", written to a
// temporary name first so that a reader never sees half a record.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

std::wstring OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring Hex(std::uintptr_t value) {
  wchar_t buffer[32];
  std::swprintf(buffer, 32, L"%lx", static_cast<unsigned long>(value));
  return buffer;
}

std::wstring Environment(const wchar_t* name) {
  const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return L"<unset>";
  std::wstring value(size, L'\0');
  value.resize(::GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

std::wstring CurrentDirectory() {
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring value(size, L'\0');
  value.resize(::GetCurrentDirectoryW(size, value.data()));
  return value;
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadSmallFile(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  char buffer[64];
  DWORD read = 0;
  if (!::ReadFile(file, buffer, sizeof buffer, &read, nullptr)) read = 0;
  ::CloseHandle(file);
  return std::string(buffer, read);
}

void WriteRecord(const std::wstring& path, const std::wstring& text) {
  const std::wstring temporary = path + L".tmp";
  const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()) * sizeof(wchar_t), &written, nullptr);
  ::CloseHandle(file);
  ::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::wstring self = OwnPath();
  const std::wstring dir = self.substr(0, self.find_last_of(L'\\') + 1);
  std::wstring name = self.substr(dir.size());
  if (const auto dot = name.find_last_of(L'.'); dot != std::wstring::npos) name.resize(dot);
  const DWORD pid = ::GetCurrentProcessId();

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  ::GetStartupInfoW(&startup);

  std::wstring record;
  const auto line = [&record](const wchar_t* key, const std::wstring& value) {
    record += key;
    record += L'=';
    record += value;
    record += L'\n';
  };
  line(L"exe", self);
  line(L"pid", std::to_wstring(pid));
  line(L"commandLine", ::GetCommandLineW());
  line(L"currentDirectory", CurrentDirectory());
  line(L"startupFlags", Hex(startup.dwFlags));
  line(L"showWindow", Hex(startup.wShowWindow));
  line(L"stdInput", Hex(reinterpret_cast<std::uintptr_t>(startup.hStdInput)));
  line(L"stdOutput", Hex(reinterpret_cast<std::uintptr_t>(startup.hStdOutput)));
  line(L"stdError", Hex(reinterpret_cast<std::uintptr_t>(startup.hStdError)));
  line(L"priorityClass", Hex(::GetPriorityClass(::GetCurrentProcess())));
  line(L"probe", Environment(L"VELMOR_STANDIN_PROBE"));
  WriteRecord(dir + name + L"-" + std::to_wstring(pid) + L".log", record);

  if (Exists(dir + L"hold")) {
    const std::wstring release = dir + L"release";
    const std::wstring releaseThis = release + L"-" + std::to_wstring(pid);
    // Bounded, so that a failed test never leaves a stand-in behind for long.
    for (int i = 0; i < 12000 && !Exists(release) && !Exists(releaseThis); ++i) ::Sleep(10);
  }
  // No file, or no number in it, ends with 0.
  return static_cast<int>(std::strtol(ReadSmallFile(dir + L"exitcode").c_str(), nullptr, 10));
}
