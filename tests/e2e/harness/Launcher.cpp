/*
 * Launcher starts the launcher process and keeps its handle and ID. Its windows are found by
 * enumerating all top-level windows and matching that ID. Waits poll until a match appears, the
 * deadline passes or the process ends. The destructor ends a still-running process and fails the
 * test on any fault lines faults_ reports.
 */
#include "harness/Launcher.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include "harness/Window.h"

namespace e2e {
namespace {

// Carries the ID to match and the output vector through the LPARAM of EnumWindows.
struct EnumState {
  DWORD pid;
  std::vector<HWND>* windows;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
  auto* state = reinterpret_cast<EnumState*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // Returning TRUE keeps the enumeration going over every top-level window.
  if (pid == state->pid) state->windows->push_back(window);
  return TRUE;
}

// When the process was created; nullopt when it cannot be asked.
std::optional<ULONGLONG> CreationTime(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
  // The two halves form one FILETIME count, comparable across processes.
  return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

Launcher::Launcher(const std::wstring& exePath, const wchar_t* desktop, bool inheritHandles,
                   std::optional<WORD> showCommand) {
  // Started from another folder, so that what the launcher passes on as
  // working directory cannot come from its own inherited one.
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, ARRAYSIZE(system));
  // The path is quoted so that a path with spaces stays one argument.
  std::wstring commandLine = L"\"" + exePath + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  // lpDesktop takes a non-const pointer, so a local copy is passed; it outlives the CreateProcessW
  // call.
  std::wstring desktopName = desktop ? desktop : L"";
  if (desktop) si.lpDesktop = desktopName.data();
  if (showCommand) {
    si.dwFlags |= STARTF_USESHOWWINDOW;
    si.wShowWindow = *showCommand;
  }
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exePath.c_str(), commandLine.data(), nullptr, nullptr, inheritHandles, 0, nullptr, system, &si,
                      &pi)) {
    ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
    // process_ stays empty, so TopLevelWindows returns nothing and every wait returns at once.
    return;
  }
  // Only the process handle is needed, for waits and the exit code.
  CloseHandle(pi.hThread);
  process_.reset(pi.hProcess);
  id_ = pi.dwProcessId;
}

Launcher::~Launcher() {
  // Only a process still running after a zero wait is terminated with code 1, then given up to 5
  // seconds to end.
  if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), 5000);
  }
  if (const std::string faults = faults_.NewFaults(); !faults.empty())
    ADD_FAILURE() << "Wine reported a fault while this launcher ran (exit codes hide these):\n" << faults;
}

std::vector<DWORD> Launcher::Children() const {
  std::vector<DWORD> children;
  const velmor::UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) {
    ADD_FAILURE() << "CreateToolhelp32Snapshot failed: " << GetLastError();
    return children;
  }
  // A snapshot gives each process the ID its parent had, and IDs are reused:
  // a process whose parent ended before the launcher was given that parent's
  // ID shows the launcher's ID too, but was created before it.
  const std::optional<ULONGLONG> started = process_ ? CreationTime(process_.get()) : std::nullopt;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    // The launcher's own entry is excluded so that it is never its own child.
    if (entry.th32ParentProcessID != id_ || entry.th32ProcessID == id_) continue;
    const velmor::UniqueKernelHandle child(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    const std::optional<ULONGLONG> created = child ? CreationTime(child.get()) : std::nullopt;
    // An entry whose time is unknown is kept. With the launcher created at 100 and an entry at 90,
    // the entry is skipped as an older process with a reused parent ID.
    if (started && created && *created < *started) continue;
    children.push_back(entry.th32ProcessID);
  }
  return children;
}

std::vector<HWND> Launcher::TopLevelWindows() const {
  std::vector<HWND> windows;
  if (!process_) return windows;
  EnumState state{id_, &windows};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&state));
  return windows;
}

HWND Launcher::WaitForVisibleWindow(const std::function<bool(HWND)>& match, DWORD timeoutMs) const {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  do {
    for (HWND window : TopLevelWindows())
      if (IsWindowVisible(window) && match(window)) return window;
    // Polls every 20 ms, and stops at once when there is no process or it has ended. A timeout of
    // 0 still looks once, then waits one 20 ms step.
    if (!process_ || WaitForSingleObject(process_.get(), 20) != WAIT_TIMEOUT) return nullptr;
  } while (GetTickCount64() < deadline);
  return nullptr;
}

HWND Launcher::WaitForMainWindow(DWORD timeoutMs) const {
  // #32770 is the dialog class, so a box with the same caption is never taken for the main window.
  return WaitForVisibleWindow(
      [](HWND w) { return !HasClass(w, L"#32770") && WindowText(w) == kMainCaption; }, timeoutMs);
}

HWND Launcher::WaitForMessageBox(DWORD timeoutMs) const {
  return WaitForVisibleWindow([](HWND w) { return HasClass(w, L"#32770"); }, timeoutMs);
}

std::optional<DWORD> Launcher::WaitForExit(DWORD timeoutMs) const {
  // nullopt covers no process, a process still running at the timeout, and a failed wait.
  if (!process_ || WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

}  // namespace e2e
