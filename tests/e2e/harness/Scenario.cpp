/*
 * Writes the sandbox's Java home into the registry and starts the launcher; StartAndFindWindow
 * also waits for its window and says why there is none.
 */
#include "harness/Scenario.h"

namespace e2e {

void Scenario::RegisterSandboxJava() {
  registry.Write({StringValue(View::Bits32, L"", L"CurrentVersion", L"1.8"),
                  StringValue(View::Bits32, L"1.8", L"JavaHome", sandbox.JavaHome())});
}

void Scenario::StartLauncher(const wchar_t* desktop, bool inheritHandles) {
  // emplace destroys a previous Launcher before the new one starts.
  launcher.emplace(sandbox.LauncherPath(), desktop, inheritHandles, showCommand);
}

MainWindow Scenario::StartAndFindWindow(const wchar_t* desktop, bool inheritHandles) {
  StartLauncher(desktop, inheritHandles);
  const HWND window = launcher->WaitForMainWindow();
  if (!window) {
    // A zero wait only tells whether the launcher has already ended.
    const auto exitCode = launcher->WaitForExit(0);
    ADD_FAILURE() << "no visible window captioned \"Velmor Launcher\"; the launcher "
                  << (exitCode ? "ended with code " + std::to_string(*exitCode) : std::string("still runs"));
    return {};
  }
  const MainWindow main = MainWindow::Of(window);
  // An incomplete view is still returned, with the controls that were found.
  EXPECT_TRUE(main.Complete()) << "expected two STATIC and two BUTTON children";
  return main;
}

}  // namespace e2e
