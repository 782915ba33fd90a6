// Starting the Java runtime, as the started process sees it, and the
// launcher's life while it waits for that process.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness/Input.h"
#include "harness/Scenario.h"

namespace e2e {
namespace {

class Launch : public testing::Test {
 protected:
  void SetUp() override {
    mark_ = L"mark " + std::to_wstring(GetTickCount64());
    SetEnvironmentVariableW(L"VELMOR_STANDIN_PROBE", mark_.c_str());
    run_.RegisterSandboxJava();
    main_ = run_.StartAndFindWindow();
    ASSERT_TRUE(main_.Complete());
    ASSERT_TRUE(IsWindowEnabled(main_.start));
  }
  void TearDown() override { SetEnvironmentVariableW(L"VELMOR_STANDIN_PROBE", nullptr); }

  // Clicks Start and waits until the count-th stand-in has started.
  std::vector<StandInRecord> StartAndAwait(size_t count) {
    main_.ClickStart();
    auto records = run_.sandbox.WaitForRecords(count);
    EXPECT_EQ(records.size(), count) << "the runtime was not started";
    return records;
  }

  void ExpectAnswering(int times = 4) {
    for (int i = 0; i < times; ++i) {
      const Answer nul = Ping(main_.window, WM_NULL, kStateTimeoutMs);
      const Answer text = Ping(main_.window, WM_GETTEXT, kStateTimeoutMs);
      EXPECT_TRUE(nul.answered && text.answered) << "the window stopped answering during the wait";
      Sleep(70);
    }
  }

  std::wstring mark_;
  Scenario run_;
  MainWindow main_;
};

std::wstring WithoutTrailingBackslash(std::wstring path) {
  if (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

TEST_F(Launch, RuntimeGetsQuotedPathsHiddenStartAndLauncherEnvironment) {
  run_.sandbox.SetRuntimeExitCode(3);
  const auto records = StartAndAwait(1);
  ASSERT_EQ(records.size(), 1u);
  const StandInRecord& r = records[0];
  const std::wstring& dir = run_.sandbox.Dir();

  EXPECT_EQ(r.commandLine,
            L"\"" + run_.sandbox.JavaHome() + L"\\bin/javaw.exe\" -jar \"" + dir + L"Velmor.jar\"");
  // A process cannot see a trailing backslash of its working directory.
  EXPECT_EQ(lstrcmpiW(r.currentDirectory.c_str(), WithoutTrailingBackslash(dir).c_str()), 0)
      << "working directory " << testing::PrintToString(r.currentDirectory);
  EXPECT_EQ(r.startupFlags, 0x141u);
  EXPECT_EQ(r.showWindow, static_cast<std::uint32_t>(SW_HIDE));
  EXPECT_TRUE(velmor::test::IsNoHandle(r.stdInput));
  EXPECT_TRUE(velmor::test::IsNoHandle(r.stdOutput));
  EXPECT_TRUE(velmor::test::IsNoHandle(r.stdError));
  EXPECT_EQ(r.priorityClass, static_cast<std::uint32_t>(NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(r.probe, mark_) << "the launcher's environment is passed on";

  // The runtime's failure status means nothing to the launcher.
  EXPECT_TRUE(WaitForProcessEnd(r.pid));
  ExpectAnswering(1);
  EXPECT_TRUE(IsWindowEnabled(main_.start));
  EXPECT_EQ(WindowText(main_.javaHome), run_.sandbox.JavaHome());
}

TEST_F(Launch, NestedLaunchesKeepTheWindowAnswering) {
  run_.sandbox.Hold();
  StartAndAwait(1);
  ExpectAnswering();
  const auto records = StartAndAwait(2);
  ASSERT_EQ(records.size(), 2u);
  const std::vector<DWORD> children = run_.launcher->Children();
  for (const auto& r : records) {
    EXPECT_TRUE(IsProcessRunning(r.pid));
    EXPECT_NE(std::find(children.begin(), children.end(), r.pid), children.end()) << "not started by the launcher";
  }
  ExpectAnswering();

  run_.sandbox.Release();
  for (const auto& r : records) EXPECT_TRUE(WaitForProcessEnd(r.pid));
  // Both waits are over once the launcher has let go of both runtimes; the
  // round trip then lets whatever followed them run before the look.
  for (const auto& r : records)
    EXPECT_TRUE(WaitForProcessReleased(r.pid)) << "the launcher still holds a runtime that ended";
  ExpectAnswering(1);
  EXPECT_FALSE(run_.launcher->WaitForExit(0)) << "the launcher must stay after its launches end";
  PressKey(main_.window, VK_F4, {VK_MENU});
  EXPECT_EQ(run_.launcher->WaitForExit(), 0u);
}

TEST_F(Launch, CloseDuringWaitEndsOnlyAfterTheRuntimeEnds) {
  run_.sandbox.Hold();
  const auto records = StartAndAwait(1);
  ASSERT_EQ(records.size(), 1u);
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(main_.window) == main_.start; }));

  PressKey(main_.window, VK_F4, {VK_MENU});
  // Input is taken in order: once the Tab after Alt+F4 has moved the focus,
  // the close request has been handled.
  PressKey(main_.window, VK_TAB);
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(main_.window) == main_.exit; })) << "the window stopped taking keys";
  EXPECT_FALSE(run_.launcher->WaitForExit(0)) << "the launcher ended while its launch was waiting";
  EXPECT_TRUE(IsWindowVisible(main_.window));
  ExpectAnswering(2);

  run_.sandbox.Release();
  EXPECT_TRUE(WaitForProcessEnd(records[0].pid));
  EXPECT_EQ(run_.launcher->WaitForExit(), 0u);
}

TEST_F(Launch, ExitDuringWaitEndsAtOnceAndTheRuntimeRunsOn) {
  run_.sandbox.Hold();
  const auto records = StartAndAwait(1);
  ASSERT_EQ(records.size(), 1u);

  main_.ClickExit();
  EXPECT_EQ(run_.launcher->WaitForExit(), 0u);
  EXPECT_TRUE(IsProcessRunning(records[0].pid));

  run_.sandbox.Release();
  EXPECT_TRUE(WaitForProcessEnd(records[0].pid));
}

// Whoever starts the launcher may hand it inheritable handles, such as an
// installer's pipe whose end of file it waits for. The runtime must not get
// them: the pipe ends when the launcher does, although the runtime runs on.
TEST(LaunchHandles, TheRuntimeInheritsNoHandleOfTheLauncher) {
  HANDLE read = nullptr, write = nullptr;
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  ASSERT_TRUE(CreatePipe(&read, &write, &inheritable, 0));
  const velmor::UniqueKernelHandle readEnd(read);
  velmor::UniqueKernelHandle writeEnd(write);
  ASSERT_TRUE(SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0));
  const auto pipeOpen = [&readEnd] {
    DWORD available = 0;
    return PeekNamedPipe(readEnd.get(), nullptr, 0, nullptr, &available, nullptr) ||
           GetLastError() != ERROR_BROKEN_PIPE;
  };

  Scenario run;
  run.RegisterSandboxJava();
  const MainWindow main = run.StartAndFindWindow(nullptr, true);
  writeEnd.reset();  // the launcher holds the only write end now
  ASSERT_TRUE(main.Complete());
  ASSERT_TRUE(pipeOpen()) << "the launcher did not inherit the pipe";

  run.sandbox.Hold();
  main.ClickStart();
  const auto records = run.sandbox.WaitForRecords(1);
  ASSERT_EQ(records.size(), 1u) << "the runtime was not started";
  main.ClickExit();
  EXPECT_EQ(run.launcher->WaitForExit(5000), 0u);
  EXPECT_TRUE(WaitUntil([&] { return !pipeOpen(); }, 5000)) << "the runtime holds the launcher's pipe open";
  EXPECT_TRUE(IsProcessRunning(records[0].pid)) << "the runtime must still run for this to show anything";

  run.sandbox.Release();
  EXPECT_TRUE(WaitForProcessEnd(records[0].pid, 10000));
}

struct MissingPrerequisite {
  const char* name;
  void (*remove)(const Sandbox&);
  void (*restore)(const Sandbox&);
};

std::wstring RuntimeOf(const Sandbox& s) { return s.JavaHome() + L"\\bin\\javaw.exe"; }
std::wstring JarOf(const Sandbox& s) { return s.Dir() + L"Velmor.jar"; }

const MissingPrerequisite kMissing[] = {  // NOLINT(cert-err58-cpp): function pointers only; the lambdas run in tests
    {"Runtime", [](const Sandbox& s) { MoveFileW(RuntimeOf(s).c_str(), (RuntimeOf(s) + L".away").c_str()); },
     [](const Sandbox& s) { MoveFileW((RuntimeOf(s) + L".away").c_str(), RuntimeOf(s).c_str()); }},
    {"Jar", [](const Sandbox& s) { DeleteFileW(JarOf(s).c_str()); },
     [](const Sandbox& s) { velmor::test::WriteFile(JarOf(s), "PK"); }},
    {"JarIsAFolder",
     [](const Sandbox& s) {
       DeleteFileW(JarOf(s).c_str());
       CreateDirectoryW(JarOf(s).c_str(), nullptr);
     },
     [](const Sandbox& s) {
       RemoveDirectoryW(JarOf(s).c_str());
       velmor::test::WriteFile(JarOf(s), "PK");
     }},
};

class MissingFile : public Launch, public testing::WithParamInterface<MissingPrerequisite> {};

TEST_P(MissingFile, ClickStartsNothingSaysNothingAndTheNextClickTriesAgain) {
  GetParam().remove(run_.sandbox);
  run_.sandbox.Hold();  // a runtime started by mistake stays to be seen
  main_.ClickStart();
  // Input is taken in order: once the Tab after the click has moved the
  // focus, the click has been handled, and a message box (modal, so it
  // would have taken the Tab) has not come up.
  PressKey(main_.window, VK_TAB);
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(main_.window) == main_.exit; })) << "the window did not take the Tab";
  EXPECT_TRUE(run_.launcher->Children().empty()) << "something was started";
  EXPECT_TRUE(run_.sandbox.Records().empty()) << "something was started";
  EXPECT_EQ(run_.launcher->WaitForMessageBox(0), nullptr) << "a missing file is not reported";
  ExpectAnswering(1);
  EXPECT_TRUE(IsWindowEnabled(main_.start));

  run_.sandbox.Release();
  GetParam().restore(run_.sandbox);
  StartAndAwait(1);
}

INSTANTIATE_TEST_SUITE_P(Launch, MissingFile, testing::ValuesIn(kMissing),
                         [](const testing::TestParamInfo<MissingPrerequisite>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
