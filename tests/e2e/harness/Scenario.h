#pragma once
// One launcher run: the registry the test prepared, a fresh folder and the
// launcher started from it. Members end in reverse order, so the launcher is
// gone before its stand-ins and folder, and those before the registry.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness/Launcher.h"
#include "harness/Registry.h"
#include "harness/Sandbox.h"
#include "harness/Wait.h"
#include "harness/Window.h"

namespace e2e {

inline constexpr wchar_t kNotFoundText[] =
    L"Java not found. Please, download and install JRE (or JDK) from https://www.java.com/download/";

struct Scenario {
  JavaRegistry registry;
  Sandbox sandbox;
  std::optional<Launcher> launcher;
  // The show command the launcher is started with; by default none.
  std::optional<WORD> showCommand;

  explicit Scenario(const std::wstring& launcherName = L"VelmorLauncher.exe") : sandbox(launcherName) {}

  // The folder's Java home as version 1.8 in the 32-bit view.
  void RegisterSandboxJava();
  void StartLauncher(const wchar_t* desktop = nullptr, bool inheritHandles = false);
  // Starts the launcher and waits for its window; fails the test without one.
  MainWindow StartAndFindWindow(const wchar_t* desktop = nullptr, bool inheritHandles = false);
};

}  // namespace e2e
