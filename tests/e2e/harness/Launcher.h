#pragma once
// One running launcher: started with CreateProcessW, its windows found by
// process id, and ended by TerminateProcess if the test did not end it. A
// fault that Wine swallowed while it ran fails the test that started it.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness/FaultWatch.h"
#include "harness/Wait.h"
#include "platform/UniqueHandle.h"

namespace e2e {

class Launcher {
 public:
  // desktop: the desktop to start it on; by default the test's own.
  // inheritHandles: the launcher inherits the test's inheritable handles, as
  // from an installer that hands it a pipe.
  // showCommand: the show command it is started with, as from a shortcut
  // set to run maximized; by default none.
  explicit Launcher(const std::wstring& exePath, const wchar_t* desktop = nullptr, bool inheritHandles = false,
                    std::optional<WORD> showCommand = std::nullopt);
  ~Launcher();
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  DWORD Id() const { return id_; }
  bool Started() const { return static_cast<bool>(process_); }

  // The processes it started that still exist.
  std::vector<DWORD> Children() const;
  // Every top-level window of the process, visible or not.
  std::vector<HWND> TopLevelWindows() const;
  // The first visible top-level window that matches, or null on time-out.
  HWND WaitForVisibleWindow(const std::function<bool(HWND)>& match, DWORD timeoutMs = kStateTimeoutMs) const;
  HWND WaitForMainWindow(DWORD timeoutMs = kStateTimeoutMs) const;
  HWND WaitForMessageBox(DWORD timeoutMs = kStateTimeoutMs) const;

  // The exit code, or nothing while the process still runs after the time-out.
  std::optional<DWORD> WaitForExit(DWORD timeoutMs = kStateTimeoutMs) const;

 private:
  FaultWatch faults_;
  velmor::UniqueKernelHandle process_;
  DWORD id_ = 0;
};

}  // namespace e2e
