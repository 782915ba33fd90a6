// A test program for run-tests.exe's own tests (RunnerTests.cpp); what it
// does is its first argument:
//   pass        ends with 0
//   skip        ends with 77, as a program whose every test skipped
//   fail        writes text that XML must escape or cannot hold, ends with 3
//   args        writes each argument as the program received it, its
//               working folder and VELMOR_BIN_DIR and VELMOR_PROBE, one a
//               line between [ and ], in UTF-8, and ends with 0
//   hang FILE   starts a copy of itself that sleeps, writes the copy's
//               process id to FILE, and sleeps
//   sleep       sleeps
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "platform/UniqueHandle.h"
#include "support/Environment.h"

namespace {

void WriteLine(const std::wstring& text) {
  const std::wstring line = L"[" + text + L"]\n";
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), utf8.data(), size, nullptr, nullptr);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

int Hang(const wchar_t* pidFile) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"RunnerProbe.exe sleep";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return 4;
  const velmor::UniqueKernelHandle process(info.hProcess), thread(info.hThread);
  const velmor::UniqueFile file(
      CreateFileW(pidFile, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  const std::string pid = std::to_string(info.dwProcessId);
  DWORD written = 0;
  if (!file || !WriteFile(file.get(), pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr)) return 5;
  Sleep(INFINITE);
  return 0;
}

}  // namespace

int wmain() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 2) return 2;
  const std::wstring mode = argv[1];
  int code = 2;
  if (mode == L"pass") {
    std::puts("probe passed");
    code = 0;
  } else if (mode == L"skip") {
    code = 77;
  } else if (mode == L"fail") {
    std::fputs("probe failed <tag> & \"quoted\" 'single' \x01\x1b bad bytes \xff\xfe\xc0\xaf end\n", stdout);
    code = 3;
  } else if (mode == L"args") {
    for (int i = 2; i < argc; ++i) WriteLine(argv[i]);
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    WriteLine(folder);
    WriteLine(velmor::test::EnvironmentVariable(L"VELMOR_BIN_DIR"));
    WriteLine(velmor::test::EnvironmentVariable(L"VELMOR_PROBE"));
    code = 0;
  } else if (mode == L"hang" && argc == 3) {
    code = Hang(argv[2]);
  } else if (mode == L"sleep") {
    Sleep(INFINITE);
  }
  LocalFree(argv);
  std::fflush(stdout);
  return code;
}
