#pragma once
// A fresh folder per test holding a copy of the launcher, a Velmor.jar beside
// it and a Java home whose bin\javaw.exe is the recording stand-in. Paths
// carry blanks on purpose: an unquoted runtime path would break on them.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/Wait.h"
#include "support/StandIn.h"
#include "support/TempDir.h"

namespace e2e {

using velmor::test::StandInRecord;

class Sandbox {
 public:
  explicit Sandbox(const std::wstring& launcherName = L"VelmorLauncher.exe");
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::wstring& Dir() const { return dir_; }  // ends in a backslash
  const std::wstring& LauncherPath() const { return launcher_; }
  const std::wstring& JavaHome() const { return javaHome_; }  // no trailing backslash

  // The form resource of the launcher's copy; nothing when it holds none.
  std::optional<std::string> Form() const;
  // Replaces the copy's form resource; fails the test when the copy holds
  // none or the new one does not read back.
  void RewriteForm(std::string_view stream) const;

  // Stand-ins started after Hold() stay until Release().
  void Hold() const;
  void Release() const;
  void SetRuntimeExitCode(int code) const;
  std::vector<StandInRecord> Records() const;
  // Waits until at least count stand-ins have started; returns what it saw.
  std::vector<StandInRecord> WaitForRecords(size_t count, DWORD timeoutMs = kStateTimeoutMs) const;

 private:
  velmor::test::TempDir temp_;
  std::wstring dir_, launcher_, javaHome_, standInDir_;
};

// True while the process with this id runs.
bool IsProcessRunning(DWORD pid);
// Waits for the process to end; false on time-out.
bool WaitForProcessEnd(DWORD pid, DWORD timeoutMs = kStateTimeoutMs);
// Waits until no one holds a handle to the process any more, so that its id
// opens nothing: for an ended child, the moment its parent has closed its
// handles. False on time-out.
bool WaitForProcessReleased(DWORD pid, DWORD timeoutMs = kStateTimeoutMs);

}  // namespace e2e
