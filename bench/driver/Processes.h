#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "platform/UniqueHandle.h"

namespace bench {

using UniqueHandle = velmor::UniqueKernelHandle;

// A GUI program started by the driver, ended (politely, then by force) when
// this object goes away.
class Program {
 public:
  // Starts exe in dir and waits until its first visible top-level window
  // exists and the program is idle waiting for input. nullopt when it does
  // not start or shows no window in time.
  static std::optional<Program> Start(const std::wstring& exe, const std::wstring& dir);

  Program(Program&&) = default;
  Program& operator=(Program&&) = default;
  ~Program();

  // From just before CreateProcessW to visible and idle.
  double StartupMs() const { return startupMs_; }
  // The processor time the program's own threads took until then, as Linux
  // counts it (nanoseconds, unlike Windows' thread times under Wine, which
  // come in 10 ms ticks); less than 0 when it could not be read. The load of
  // a shared machine stretches wall-clock times far more than this.
  double StartupCpuMs() const { return startupCpuMs_; }
  // The bytes of files that Linux maps into the process with 2 MiB pages
  // (smaps' FilePmdMapped): such a mapping is resident whole once one of its
  // pages is touched, so a file that happens to be mapped at a 2 MiB
  // boundary adds up to 2 MiB to the working set for a few pages read.
  // nullopt when Linux cannot be asked (not under Wine, or an older kernel).
  std::optional<double> HugeFilePagesBytes() const;
  HANDLE Process() const { return process_.get(); }
  DWORD Id() const { return id_; }
  HWND Window() const { return window_; }

  // The first child window whose text is exactly text, or nullptr.
  HWND FindControl(const std::wstring& text) const;

  // Closes the main window and waits for the end; true when it ended by itself.
  bool Close(DWORD timeoutMs = 10000);

 private:
  Program() = default;
  UniqueHandle process_;
  DWORD id_ = 0;
  HWND window_ = nullptr;
  double startupMs_ = 0;
  double startupCpuMs_ = -1;
  std::wstring linuxDir_;  // the process's folder in /proc, through Z:; empty when unknown
};

struct MemoryUse {
  double committedBytes = 0;  // PagefileUsage: Wine leaves PrivateUsage at 0
  double workingSetBytes = 0;
};
std::optional<MemoryUse> QueryMemory(HANDLE process);

// User plus kernel time in milliseconds, summed over the process's threads.
// Wine answers GetProcessTimes for another process with the caller's own
// times, while its GetThreadTimes reads the right thread's.
std::optional<double> CpuMs(DWORD processId);

struct HandleTally {
  DWORD count;
  const char* source;
};
// GetProcessHandleCount, or where that says 0 (Wine's stub) the entries of
// the system handle table that belong to the process.
std::optional<HandleTally> HandleCount(HANDLE process, DWORD processId);

// Moves the pointer to the screen's top-left corner, away from every window.
void ParkPointer();

// A running process whose parent is parentId, opened for waiting and time
// queries; empty when none appears within timeoutMs.
UniqueHandle WaitForChild(DWORD parentId, DWORD timeoutMs);

}  // namespace bench
