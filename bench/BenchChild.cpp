// Stands in for javaw.exe. The launcher hands its own environment to the
// process it starts, so the driver steers this program through variables it
// sets before starting the launcher:
//   VELMOR_BENCH_STAY_MS  how long to stay before ending (default 0)
//   VELMOR_BENCH_LOG      a file to which one line is appended per start, so
//                         the driver can count the launches that happened
#include <windows.h>

#include <cwchar>

namespace {

DWORD StayMilliseconds() {
  wchar_t value[32]{};
  const DWORD length = GetEnvironmentVariableW(L"VELMOR_BENCH_STAY_MS", value, 32);
  if (length == 0 || length >= 32) return 0;
  return static_cast<DWORD>(std::wcstoul(value, nullptr, 10));
}

void RecordStart() {
  wchar_t path[MAX_PATH]{};
  const DWORD length = GetEnvironmentVariableW(L"VELMOR_BENCH_LOG", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, "1\n", 2, &written, nullptr);
  CloseHandle(file);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  RecordStart();
  Sleep(StayMilliseconds());
  return 0;
}
