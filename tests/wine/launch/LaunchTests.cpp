#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Launch.h"
#include "platform/Launch.h"
#include "support/StandIn.h"
#include "support/TempDir.h"
#include "support/TestText.h"

namespace velmor {
namespace {

using test::InstallStandIn;
using test::ReadStandInRecords;
using test::TempDir;

using test::ToText;

double NowMs() {
  LARGE_INTEGER frequency, counter;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// A message-only window that notes when each posted WM_APP is handled.
class MessageTarget {
 public:
  MessageTarget() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &MessageTarget::Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelmorLaunchTestTarget";
    ::RegisterClassW(&wc);
    hwnd_ = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
  }
  ~MessageTarget() { ::DestroyWindow(hwnd_); }
  MessageTarget(const MessageTarget&) = delete;
  MessageTarget& operator=(const MessageTarget&) = delete;

  bool valid() const { return hwnd_ != nullptr; }
  void Post() { ::PostMessageW(hwnd_, WM_APP, 0, 0); }
  const std::vector<double>& handledAt() const { return handledAt_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    } else if (msg == WM_APP) {
      reinterpret_cast<MessageTarget*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA))->handledAt_.push_back(NowMs());
      return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
  }
  HWND hwnd_ = nullptr;
  std::vector<double> handledAt_;
};

// Handles every pending message of this thread, as the application's
// ProcessMessages does, and notes when it ran.
struct Pump {
  std::vector<double> calls;
  std::function<void()> afterCall;
  void operator()() {
    calls.push_back(NowMs());
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (afterCall) afterCall();
  }
};

// A launcher folder and a Java home inside one temporary folder; the stand-in
// plays javaw.exe.
struct Installation {
  TempDir root;
  std::wstring javaHome;  // no trailing backslash, as the registry usually has it
  std::wstring binDir;    // javaHome\bin\, where the stand-in records
  std::wstring homeDir;   // ends in a backslash

  Installation(const std::wstring& javaHomeName, const std::wstring& homeName)
      : javaHome(root.path() + javaHomeName),
        binDir(javaHome + L"\\bin\\"),
        homeDir(root.MakeDir(homeName)) {}

  void InstallRuntime() const { InstallStandIn(binDir + L"javaw.exe"); }
  void InstallJar() const { root.WriteFile(homeDir.substr(root.path().size()) + L"Velmor.jar", "PK"); }

  void Launch(Pump& pump) const {
    Win32LaunchPlatform platform([&pump] { pump(); });
    StartApplication(ToText(javaHome), ToText(homeDir), platform);
  }
};

TEST(Launch, StartsTheRuntimeHiddenWithTheQuotedCommandLine) {
  // Blanks in both paths, a non-ASCII letter in the launcher's folder, and a
  // program planted where an unquoted runtime path would be cut at its blank.
  Installation inst(L"Program Files\\Java\\jre6", L"My \u00C4pps");
  inst.InstallRuntime();
  inst.InstallJar();
  InstallStandIn(inst.root.path() + L"Program.exe");
  ASSERT_TRUE(::SetEnvironmentVariableW(L"VELMOR_STANDIN_PROBE", L"inherited value"));

  Pump pump;
  inst.Launch(pump);

  const auto records = ReadStandInRecords(inst.binDir);
  ASSERT_EQ(records.size(), 1u);
  const auto& child = records[0];
  EXPECT_EQ(child.exe, inst.binDir + L"javaw.exe");
  EXPECT_EQ(child.commandLine,
            L"\"" + inst.javaHome + L"\\bin/javaw.exe\" -jar \"" + inst.homeDir + L"Velmor.jar\"");
  EXPECT_EQ(child.currentDirectory + L"\\", inst.homeDir);
  EXPECT_EQ(child.startupFlags, 0x141u);
  EXPECT_EQ(child.showWindow, static_cast<std::uint32_t>(SW_HIDE));
  EXPECT_TRUE(test::IsNoHandle(child.stdInput));
  EXPECT_TRUE(test::IsNoHandle(child.stdOutput));
  EXPECT_TRUE(test::IsNoHandle(child.stdError));
  EXPECT_EQ(child.priorityClass, static_cast<std::uint32_t>(NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(child.probe, L"inherited value");
  EXPECT_TRUE(ReadStandInRecords(inst.root.path()).empty()) << "the planted Program.exe ran";

  // The fixture can tell: the same line without quotes runs the planted program.
  Win32LaunchPlatform platform([&pump] { pump(); });
  RunAndWait(ToText(inst.javaHome + L"\\bin/javaw.exe -jar x"), ToText(inst.homeDir), platform);
  EXPECT_EQ(ReadStandInRecords(inst.root.path()).size(), 1u);
}

TEST(Launch, AChildEndingWithAnErrorEndsTheLaunchNormally) {
  Installation inst(L"jre", L"app");
  inst.InstallRuntime();
  inst.InstallJar();
  test::SetStandInExitCode(inst.binDir, 3);
  Pump pump;
  inst.Launch(pump);
  EXPECT_EQ(ReadStandInRecords(inst.binDir).size(), 1u);
}

TEST(Launch, NothingStartsUnlessBothFilesExist) {
  const struct {
    const char* name;
    bool runtime, jar;
    const wchar_t* directory;  // a folder in place of one of the files
  } cases[] = {
      {"no javaw.exe", false, true, nullptr},
      {"javaw.exe is a folder", false, true, L"jre\\bin\\javaw.exe"},
      {"no Velmor.jar", true, false, nullptr},
      {"Velmor.jar is a folder", true, false, L"app\\Velmor.jar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Installation inst(L"jre", L"app");
    if (c.runtime) inst.InstallRuntime();
    if (c.jar) inst.InstallJar();
    if (c.directory) inst.root.MakeDir(c.directory);
    Pump pump;
    inst.Launch(pump);
    EXPECT_TRUE(ReadStandInRecords(inst.binDir).empty());
    EXPECT_TRUE(pump.calls.empty());
  }
}

TEST(Launch, ARuntimeThatIsNoProgramReturnsAtOnce) {
  Installation inst(L"jre", L"app");
  inst.root.WriteFile(L"jre\\bin\\javaw.exe", "not a program");
  inst.InstallJar();
  MessageTarget target;
  ASSERT_TRUE(target.valid());
  target.Post();
  Pump pump;
  inst.Launch(pump);
  EXPECT_TRUE(pump.calls.empty());
  MSG msg;
  EXPECT_TRUE(::PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE)) << "the posted message was taken";
}

TEST(Launch, PendingMessagesAreHandledAfterEachWaitStepWhileTheChildRuns) {
  Installation inst(L"jre", L"app");
  inst.InstallRuntime();
  inst.InstallJar();
  test::HoldStandIns(inst.binDir);
  MessageTarget target;
  ASSERT_TRUE(target.valid());

  Pump pump;
  pump.afterCall = [&] {
    if (pump.calls.size() < 3) {
      target.Post();  // handled by the next call
    } else {
      test::ReleaseStandIns(inst.binDir);
    }
  };
  target.Post();
  const double start = NowMs();
  inst.Launch(pump);
  const double end = NowMs();

  ASSERT_GE(pump.calls.size(), 3u);
  ASSERT_GE(target.handledAt().size(), 3u);
  // Each message is handled within the call that follows its post. Calls come
  // at least one wait step (120 ms, less the timer's slack) apart, so the
  // launch blocks between them. How much later they come is up to the
  // machine; only a wait that ignored its step and blocked until the held
  // child gives up (two minutes) would pass the hang guard.
  constexpr double kStepMs = 100.0, kHangMs = 20000.0;
  EXPECT_GE(pump.calls[0] - start, kStepMs);
  EXPECT_LT(pump.calls[0] - start, kHangMs);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GE(target.handledAt()[i], pump.calls[i]);
    if (i > 0) {
      EXPECT_GE(pump.calls[i] - pump.calls[i - 1], kStepMs);
      EXPECT_LT(pump.calls[i] - pump.calls[i - 1], kHangMs) << "the wait did not come back after its step";
    }
  }
  EXPECT_GE(end, pump.calls.back());
  EXPECT_EQ(ReadStandInRecords(inst.binDir).size(), 1u);
}

// Lets the child end before the launch's first wait, so that wait reports the
// end at once however slowly the machine starts processes.
class EndsBeforeTheFirstWait final : public LaunchPlatform {
 public:
  explicit EndsBeforeTheFirstWait(LaunchPlatform& real) : real_(real) {}
  bool FileExists(const Text& path) override { return real_.FileExists(path); }
  std::optional<StartedProcess> StartProcess(StartRequest& request) override {
    auto started = real_.StartProcess(request);
    if (started) ::WaitForSingleObject(reinterpret_cast<HANDLE>(started->process), 30000);
    return started;
  }
  std::uint32_t WaitForProcess(ProcessHandle process, std::uint32_t ms) override {
    return real_.WaitForProcess(process, ms);
  }
  void ProcessMessages() override { real_.ProcessMessages(); }
  void CloseHandle(ProcessHandle handle) override { real_.CloseHandle(handle); }

 private:
  LaunchPlatform& real_;
};

TEST(Launch, AChildThatHasEndedByTheFirstWaitLeavesMessagesPending) {
  Installation inst(L"jre", L"app");
  inst.InstallRuntime();
  inst.InstallJar();
  MessageTarget target;
  ASSERT_TRUE(target.valid());
  target.Post();
  Pump pump;
  Win32LaunchPlatform real([&pump] { pump(); });
  EndsBeforeTheFirstWait platform(real);
  StartApplication(ToText(inst.javaHome), ToText(inst.homeDir), platform);
  EXPECT_EQ(ReadStandInRecords(inst.binDir).size(), 1u);
  EXPECT_TRUE(pump.calls.empty());
  EXPECT_TRUE(target.handledAt().empty());
}

}  // namespace
}  // namespace velmor
