#pragma once
// The javaw.exe stand-in (tests/wine/standin) and what it records.
//
// Install a copy where the launcher looks for the runtime, e.g.
//   InstallStandIn(javaHome + L"bin\\javaw.exe");
// Every copy that runs writes <its folder>\<its name>-<pid>.log and is steered
// by files in its own folder:
//   HoldStandIns(dir)        later starts wait after recording until released
//   ReleaseStandIns(dir)     lets every held copy in dir end
//   ReleaseStandIn(dir, pid) lets one held copy end
//   SetStandInExitCode(dir)  the exit code of later ends
// A held copy gives up waiting after two minutes.
#include <cstdint>
#include <string>
#include <vector>

namespace velmor::test {

// VELMOR_BIN_DIR, the folder of the built programs, ending in a backslash.
std::wstring BinDir();

// Copies the stand-in to target (a full file path), creating its folders.
void InstallStandIn(const std::wstring& target);

struct StandInRecord {
  std::wstring exe;               // full path of the copy that ran
  std::uint32_t pid = 0;
  std::wstring commandLine;       // GetCommandLineW
  std::wstring currentDirectory;  // GetCurrentDirectoryW, no trailing backslash except at a root
  std::uint32_t startupFlags = 0, showWindow = 0;  // from GetStartupInfoW
  std::uintptr_t stdInput = 0, stdOutput = 0, stdError = 0;
  std::uint32_t priorityClass = 0;
  std::wstring probe;             // environment variable VELMOR_STANDIN_PROBE, "<unset>" if missing
};

// True when a standard handle field means "no handle": null, or
// INVALID_HANDLE_VALUE as Wine reports a null handle to the child.
bool IsNoHandle(std::uintptr_t handle);

// Every record written in dir (a folder path ending in a backslash), oldest first.
std::vector<StandInRecord> ReadStandInRecords(const std::wstring& dir);

// Waits until dir holds at least count records or timeoutMs has passed, and
// returns what is there then.
std::vector<StandInRecord> WaitForStandInRecords(const std::wstring& dir, std::size_t count,
                                                 std::uint32_t timeoutMs = 15000);

void HoldStandIns(const std::wstring& dir);
void ReleaseStandIns(const std::wstring& dir);
void ReleaseStandIn(const std::wstring& dir, std::uint32_t pid);
void SetStandInExitCode(const std::wstring& dir, int code);

}  // namespace velmor::test
