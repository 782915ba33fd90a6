#pragma once
// A LaunchPlatform that answers from scripted data and records every call in
// order, so tests can compare the whole call sequence of a launch.
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Launch.h"
#include "support/TestText.h"

namespace velmor::test {

inline constexpr std::uint32_t kWaitObject0 = 0;
inline constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;

class FakeLaunchPlatform : public LaunchPlatform {
 public:
  std::set<Text> existingFiles;
  bool startFails = false;
  // Wait results per process handle; once a script runs out the process has
  // ended (WAIT_OBJECT_0).
  std::map<ProcessHandle, std::deque<std::uint32_t>> waitResults;
  std::function<void()> onProcessMessages;

  std::vector<std::string> calls;
  std::vector<StartRequest> requests;

  // The n-th start (from 1) hands out process handle n*10+1 and thread handle n*10+2.
  static ProcessHandle ProcessOf(int start) { return static_cast<ProcessHandle>(start) * 10 + 1; }
  static ProcessHandle ThreadOf(int start) { return static_cast<ProcessHandle>(start) * 10 + 2; }

  bool FileExists(const Text& path) override {
    calls.push_back("exists " + Narrow(path));
    return existingFiles.contains(path);
  }

  std::optional<StartedProcess> StartProcess(StartRequest& request) override {
    requests.push_back(request);
    const auto& buffer = request.commandLine;
    calls.push_back("start " + Narrow(Text(buffer.begin(), std::find(buffer.begin(), buffer.end(), u'\0'))));
    if (startFails) return std::nullopt;
    const int n = static_cast<int>(requests.size());
    return StartedProcess{ProcessOf(n), ThreadOf(n)};
  }

  std::uint32_t WaitForProcess(ProcessHandle process, std::uint32_t milliseconds) override {
    calls.push_back("wait " + std::to_string(process) + " " + std::to_string(milliseconds));
    auto& script = waitResults[process];
    if (script.empty()) return kWaitObject0;
    const std::uint32_t result = script.front();
    script.pop_front();
    return result;
  }

  void ProcessMessages() override {
    calls.emplace_back("messages");
    if (onProcessMessages) onProcessMessages();
  }

  void CloseHandle(ProcessHandle handle) override { calls.push_back("close " + std::to_string(handle)); }
};

}  // namespace velmor::test
