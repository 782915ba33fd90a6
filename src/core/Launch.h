#pragma once
// Starting the Java application: the prerequisite checks, the command line,
// the hidden start and the wait that keeps the window responsive.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Text.h"

namespace velmor {

using ProcessHandle = std::uintptr_t;

inline constexpr std::uint32_t kWaitStepMilliseconds = 120;
inline constexpr std::uint32_t kWaitTimeout = 0x102;        // WAIT_TIMEOUT
inline constexpr std::uint32_t kNormalPriorityClass = 0x20; // NORMAL_PRIORITY_CLASS
// STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK | STARTF_USESTDHANDLES
inline constexpr std::uint32_t kStartupFlags = 0x141;
inline constexpr std::uint16_t kShowHidden = 0;             // SW_HIDE

// Everything CreateProcessW is given besides the pieces that are always
// null (application name, security attributes, environment block).
struct StartRequest {
  std::vector<char16_t> commandLine;  // private, writable, null-terminated
  Text currentDirectory;
  bool inheritHandles = false;
  std::uint32_t creationFlags = kNormalPriorityClass;
  // The start-up record: cleared, then these set.
  std::uint32_t startupFlags = kStartupFlags;
  std::uint16_t showWindow = kShowHidden;
};

struct StartedProcess {
  ProcessHandle process = 0;
  ProcessHandle thread = 0;
};

class LaunchPlatform {
 public:
  virtual ~LaunchPlatform() = default;
  virtual bool FileExists(const Text& path) = 0;
  virtual std::optional<StartedProcess> StartProcess(StartRequest& request) = 0;
  virtual std::uint32_t WaitForProcess(ProcessHandle process, std::uint32_t milliseconds) = 0;
  virtual void ProcessMessages() = 0;
  virtual void CloseHandle(ProcessHandle handle) = 0;
};

// Starts the command line hidden and waits for it, processing messages
// between waits. Returns at once when the start fails.
void RunAndWait(const Text& commandLine, const Text& workingDirectory, LaunchPlatform& platform);

// The Start button: checks the runtime, then the jar, then runs and waits.
void StartApplication(const Text& javaHome, const Text& homeDir, LaunchPlatform& platform);

}  // namespace velmor
