#include "harness/Sandbox.h"

#include <gtest/gtest.h>

#include "harness/Scenario.h"
#include "platform/UniqueHandle.h"

namespace e2e {

Sandbox::Sandbox(const std::wstring& launcherName) {
  dir_ = temp_.MakeDir(L"launcher dir");
  javaHome_ = temp_.MakeDir(L"Java Home\\jre 8");
  standInDir_ = javaHome_ + L"bin\\";
  javaHome_.pop_back();
  launcher_ = dir_ + launcherName;
  EXPECT_TRUE(CopyFileW((velmor::test::BinDir() + L"VelmorLauncher.exe").c_str(), launcher_.c_str(), FALSE))
      << "no VelmorLauncher.exe among the built programs";
  velmor::test::InstallStandIn(standInDir_ + L"javaw.exe");
  velmor::test::WriteFile(dir_ + L"Velmor.jar", "PK");
}

Sandbox::~Sandbox() {
  Release();
  // Stand-ins that outlived their test end here, so nothing is left behind.
  for (const auto& record : Records()) {
    if (WaitForProcessEnd(record.pid, 2000)) continue;
    const velmor::UniqueKernelHandle p(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, record.pid));
    if (p) {
      TerminateProcess(p.get(), 1);
      WaitForSingleObject(p.get(), 2000);
    }
  }
}

void Sandbox::Hold() const { velmor::test::HoldStandIns(standInDir_); }
void Sandbox::Release() const { velmor::test::ReleaseStandIns(standInDir_); }
void Sandbox::SetRuntimeExitCode(int code) const { velmor::test::SetStandInExitCode(standInDir_, code); }

std::vector<StandInRecord> Sandbox::Records() const { return velmor::test::ReadStandInRecords(standInDir_); }

std::vector<StandInRecord> Sandbox::WaitForRecords(size_t count, DWORD timeoutMs) const {
  return velmor::test::WaitForStandInRecords(standInDir_, count, timeoutMs);
}

bool WaitForProcessReleased(DWORD pid, DWORD timeoutMs) {
  return WaitUntil([pid] { return !velmor::UniqueKernelHandle(OpenProcess(SYNCHRONIZE, FALSE, pid)); }, timeoutMs);
}

bool IsProcessRunning(DWORD pid) { return !WaitForProcessEnd(pid, 0); }

bool WaitForProcessEnd(DWORD pid, DWORD timeoutMs) {
  const velmor::UniqueKernelHandle p(OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!p) return true;
  return WaitForSingleObject(p.get(), timeoutMs) != WAIT_TIMEOUT;
}

}  // namespace e2e
