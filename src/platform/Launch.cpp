/*
 * Win32LaunchPlatform carries out the core's launch steps with Win32 calls. FileExists forwards to
 * the platform check. StartProcess fills a STARTUPINFOW from the request, calls CreateProcessW,
 * and hands back the process and thread handles as opaque ProcessHandle values. WaitForProcess and
 * CloseHandle turn those values back into HANDLEs. Nothing here closes the two handles of a
 * StartedProcess, so the caller releases each one through CloseHandle. ProcessMessages runs the
 * callback given at construction.
 */
#include "platform/Launch.h"

#include <windows.h>

#include <utility>

#include "platform/FileExists.h"
#include "platform/WideText.h"

namespace velmor {

// The core keeps these numbers without windows.h; they must stay the
// system's.
static_assert(kWaitTimeout == DWORD{WAIT_TIMEOUT});
static_assert(kNormalPriorityClass == DWORD{NORMAL_PRIORITY_CLASS});
static_assert(kStartupFlags == DWORD{STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK | STARTF_USESTDHANDLES});
static_assert(kShowHidden == WORD{SW_HIDE});

namespace {

// The two casts undo each other, so a handle from StartProcess reaches the system unchanged.
HANDLE ToHandle(ProcessHandle handle) { return reinterpret_cast<HANDLE>(handle); }
ProcessHandle FromHandle(HANDLE handle) { return reinterpret_cast<ProcessHandle>(handle); }

}  // namespace

Win32LaunchPlatform::Win32LaunchPlatform(std::function<void()> processMessages)
    : processMessages_(std::move(processMessages)) {}

bool Win32LaunchPlatform::FileExists(const Text& path) { return velmor::FileExists(path); }

std::optional<StartedProcess> Win32LaunchPlatform::StartProcess(StartRequest& request) {
  // CreateProcessW writes into the command line and reads it up to its null.
  if (request.commandLine.empty() || request.commandLine.back() != u'\0') return std::nullopt;

  // Zeroing leaves every field the request does not set, the standard handles included, null.
  STARTUPINFOW startup;
  ::ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = request.startupFlags;
  startup.wShowWindow = request.showWindow;
  PROCESS_INFORMATION info{};

  if (!::CreateProcessW(nullptr, W(request.commandLine.data()), nullptr, nullptr,
                        request.inheritHandles ? TRUE : FALSE, request.creationFlags, nullptr,
                        W(request.currentDirectory), &startup, &info)) {
    return std::nullopt;
  }
  // Both handles are now open and belong to the caller.
  return StartedProcess{FromHandle(info.hProcess), FromHandle(info.hThread)};
}

std::uint32_t Win32LaunchPlatform::WaitForProcess(ProcessHandle process, std::uint32_t milliseconds) {
  // The system's own result: WAIT_OBJECT_0 once the process has ended, kWaitTimeout when the time
  // ran out, WAIT_FAILED on error.
  return ::WaitForSingleObject(ToHandle(process), milliseconds);
}

void Win32LaunchPlatform::ProcessMessages() {
  // Without a callback this does nothing.
  if (processMessages_) processMessages_();
}

void Win32LaunchPlatform::CloseHandle(ProcessHandle handle) { ::CloseHandle(ToHandle(handle)); }

}  // namespace velmor
