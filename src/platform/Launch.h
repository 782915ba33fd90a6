#pragma once
// The Win32 side of a launch: file checks, CreateProcessW and the wait on
// the started process.
#include <functional>

#include "core/Launch.h"

namespace velmor {

class Win32LaunchPlatform final : public LaunchPlatform {
 public:
  // processMessages handles every pending message of the GUI thread; the
  // application passes its ProcessMessages.
  explicit Win32LaunchPlatform(std::function<void()> processMessages);

  bool FileExists(const Text& path) override;
  std::optional<StartedProcess> StartProcess(StartRequest& request) override;
  std::uint32_t WaitForProcess(ProcessHandle process, std::uint32_t milliseconds) override;
  void ProcessMessages() override;
  void CloseHandle(ProcessHandle handle) override;

 private:
  std::function<void()> processMessages_;
};

}  // namespace velmor
