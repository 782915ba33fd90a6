#include "core/Launch.h"

#include <utility>

namespace velmor {
namespace {

constexpr char16_t kRuntimeFile[] = u"bin/javaw.exe";
constexpr char16_t kJarFile[] = u"Velmor.jar";

// Closes both handles of a started process exactly once, also when the
// message processing during the wait throws.
class StartedProcessOwner {
 public:
  StartedProcessOwner(LaunchPlatform& platform, StartedProcess process)
      : platform_(platform), process_(process) {}
  StartedProcessOwner(const StartedProcessOwner&) = delete;
  StartedProcessOwner& operator=(const StartedProcessOwner&) = delete;
  ~StartedProcessOwner() {
    platform_.CloseHandle(process_.process);
    platform_.CloseHandle(process_.thread);
  }
  ProcessHandle process() const { return process_.process; }

 private:
  LaunchPlatform& platform_;
  StartedProcess process_;
};

Text RuntimePath(const Text& javaHome) { return IncludeTrailingPathDelimiter(javaHome) + kRuntimeFile; }

Text JarPath(const Text& homeDir) { return IncludeTrailingPathDelimiter(homeDir) + kJarFile; }

// The runtime path is quoted: unquoted, a Java home with a blank such as
// "C:\Program Files\..." lets CreateProcessW run a planted C:\Program.exe.
Text CommandLine(const Text& runtimePath, const Text& jarPath) {
  return u"\"" + runtimePath + u"\" -jar \"" + jarPath + u"\"";
}

}  // namespace

void RunAndWait(const Text& commandLine, const Text& workingDirectory, LaunchPlatform& platform) {
  StartRequest request;
  // CreateProcessW may write into its command line, so it gets a copy of its own.
  request.commandLine.assign(commandLine.begin(), commandLine.end());
  request.commandLine.push_back(u'\0');
  request.currentDirectory = workingDirectory;

  const std::optional<StartedProcess> started = platform.StartProcess(request);
  if (!started) return;
  const StartedProcessOwner owner(platform, *started);

  // Messages only after a timed-out wait: a child that ends within the first
  // step ends the launch before any message is handled.
  while (platform.WaitForProcess(owner.process(), kWaitStepMilliseconds) == kWaitTimeout) {
    platform.ProcessMessages();
  }
}

void StartApplication(const Text& javaHome, const Text& homeDir, LaunchPlatform& platform) {
  // Each text only once the check before it has passed: a click that ends
  // at a missing file needs no memory for the texts it never uses.
  const Text runtimePath = RuntimePath(javaHome);
  if (!platform.FileExists(runtimePath)) return;
  const Text jarPath = JarPath(homeDir);
  if (!platform.FileExists(jarPath)) return;
  RunAndWait(CommandLine(runtimePath, jarPath), IncludeTrailingPathDelimiter(homeDir), platform);
}

}  // namespace velmor
