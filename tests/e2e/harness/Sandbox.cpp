#include "harness/Sandbox.h"

#include <gtest/gtest.h>

#include "harness/Scenario.h"
#include "platform/UniqueHandle.h"
#include "support/ModuleHandle.h"

namespace e2e {
namespace {

constexpr wchar_t kFormResource[] = L"TFORM1";
constexpr WORD kFormLanguage = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);

// The form resource of the program at path; nothing when it holds none.
std::optional<std::string> ReadForm(const std::wstring& path) {
  // Loaded as data and image resource only, so none of the program's code runs.
  const velmor::test::ModuleHandle module(
      LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (!module) return std::nullopt;
  // Looked up by exact name under RT_RCDATA and the neutral language; the same form under any
  // other language is not found.
  const HRSRC info = FindResourceExW(module.get(), RT_RCDATA, kFormResource, kFormLanguage);
  const HGLOBAL loaded = info ? LoadResource(module.get(), info) : nullptr;
  const auto* data = static_cast<const char*>(loaded ? LockResource(loaded) : nullptr);
  if (!data) return std::nullopt;
  // The bytes are copied into the string while the module is still loaded.
  return std::string(data, SizeofResource(module.get(), info));
}

}  // namespace

Sandbox::Sandbox(const std::wstring& launcherName) {
  dir_ = temp_.MakeDir(L"launcher dir");
  javaHome_ = temp_.MakeDir(L"Java Home\\jre 8");
  standInDir_ = javaHome_ + L"bin\\";
  javaHome_.pop_back();
  launcher_ = dir_ + launcherName;
  // FALSE lets the copy overwrite an existing file.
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

std::optional<std::string> Sandbox::Form() const { return ReadForm(launcher_); }

void Sandbox::RewriteForm(std::string_view stream) const {
  // An ASSERT in a void function returns at once, so nothing is rewritten without a form to
  // replace.
  ASSERT_TRUE(Form()) << "the launcher holds no form resource to rewrite";
  const HANDLE update = BeginUpdateResourceW(launcher_.c_str(), FALSE);
  ASSERT_NE(update, nullptr) << "BeginUpdateResourceW failed: " << GetLastError();
  std::string data(stream);
  const BOOL changed = UpdateResourceW(update, RT_RCDATA, kFormResource, kFormLanguage, data.data(),
                                       static_cast<DWORD>(data.size()));
  // Kept before EndUpdateResourceW can overwrite the last error.
  const DWORD error = GetLastError();
  // A failed update makes EndUpdateResourceW discard the changes; the message gives the update's
  // error if it failed, otherwise the end call's.
  ASSERT_TRUE(EndUpdateResourceW(update, !changed) && changed)
      << "rewriting the form resource failed: " << (changed ? GetLastError() : error);
  // Reads the file again from disk, so a write that did not land shows here.
  EXPECT_EQ(Form(), data) << "the rewritten form resource reads back otherwise";
}

void Sandbox::Hold() const { velmor::test::HoldStandIns(standInDir_); }
void Sandbox::Release() const { velmor::test::ReleaseStandIns(standInDir_); }
void Sandbox::SetRuntimeExitCode(int code) const { velmor::test::SetStandInExitCode(standInDir_, code); }

std::vector<StandInRecord> Sandbox::Records() const { return velmor::test::ReadStandInRecords(standInDir_); }

std::vector<StandInRecord> Sandbox::WaitForRecords(size_t count, DWORD timeoutMs) const {
  return velmor::test::WaitForStandInRecords(standInDir_, count, timeoutMs);
}

bool WaitForProcessReleased(DWORD pid, DWORD timeoutMs) {
  // The temporary handle is closed at once, so the poll itself never keeps the process object
  // alive.
  return WaitUntil([pid] { return !velmor::UniqueKernelHandle(OpenProcess(SYNCHRONIZE, FALSE, pid)); }, timeoutMs);
}

// With a zero wait, a time-out means the process still runs.
bool IsProcessRunning(DWORD pid) { return !WaitForProcessEnd(pid, 0); }

bool WaitForProcessEnd(DWORD pid, DWORD timeoutMs) {
  const velmor::UniqueKernelHandle p(OpenProcess(SYNCHRONIZE, FALSE, pid));
  // Any failure to open, not only a gone process, counts as ended.
  if (!p) return true;
  // WAIT_FAILED counts as ended as well.
  return WaitForSingleObject(p.get(), timeoutMs) != WAIT_TIMEOUT;
}

}  // namespace e2e
