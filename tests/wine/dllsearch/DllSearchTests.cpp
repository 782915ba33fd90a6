// The launcher's first act keeps DLLs planted beside it from being loaded.
// Each case runs in a fresh child process, a copy of this program placed
// beside copies of PlantedLibrary.dll, because a DLL once loaded stays loaded
// and answers every later LoadLibraryW of its name.
// The test runs with WINEDLLOVERRIDES=uxtheme=n,b (see register.cmake), so
// that Wine, like Windows for a DLL that is not a known system DLL, prefers a
// native uxtheme.dll to its own. Wine reads it from the Unix environment:
// set with SetEnvironmentVariableW before CreateProcessW it has no effect on
// the child (measured).
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cwchar>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/DllSearch.h"
#include "platform/UniqueHandle.h"
#include "support/StandIn.h"
#include "support/TempDir.h"

namespace velmor {
namespace {

constexpr wchar_t kProbeSwitch[] = L"--probe";

// Exit codes of a probe child.
enum Loaded : DWORD { kNotLoaded = 10, kFromSystem = 11, kPlantedCopy = 12, kAlreadyLoaded = 13 };

std::wstring ModulePath(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\') + 1); }

bool SameText(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

// The child: the launcher's start-up routine (or not), then one load.
DWORD Probe(const std::wstring& name, bool restrict) {
  if (restrict) RestrictDllSearchToSystem();
  // Loaded by Wine itself before we ran: the load below would prove nothing.
  if (GetModuleHandleW(name.c_str())) return kAlreadyLoaded;
  const HMODULE module = LoadLibraryW(name.c_str());
  if (!module) return kNotLoaded;
  return SameText(Folder(ModulePath(module)), Folder(ModulePath(nullptr))) ? kPlantedCopy : kFromSystem;
}

// A started process; one still running when its owner goes is ended.
struct Child {
  UniqueKernelHandle process;
  DWORD id = 0;

  ~Child() {
    if (process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
      TerminateProcess(process.get(), 1);
      WaitForSingleObject(process.get(), 5000);
    }
  }
};

Child Start(const std::wstring& exe, const std::wstring& arguments) {
  std::wstring commandLine = L"\"" + exe + L"\"" + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
    return {};
  }
  CloseHandle(info.hThread);
  return {UniqueKernelHandle(info.hProcess), info.dwProcessId};
}

std::optional<DWORD> WaitForExit(const Child& child, DWORD timeoutMs) {
  if (!child.process || WaitForSingleObject(child.process.get(), timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(child.process.get(), &code);
  return code;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Plant(const std::wstring& dir, const std::wstring& name) {
  ASSERT_TRUE(CopyFileW((test::BinDir() + L"PlantedLibrary.dll").c_str(), (dir + name).c_str(), FALSE))
      << GetLastError();
}

// A folder holding a copy of a program and planted copies of the DLL.
class PlantedFolder {
 public:
  PlantedFolder(const std::wstring& programSource, const std::wstring& programName,
                const std::vector<std::wstring>& planted)
      : program_(temp_.path() + programName) {
    EXPECT_TRUE(CopyFileW(programSource.c_str(), program_.c_str(), FALSE)) << GetLastError();
    for (const auto& name : planted) Plant(temp_.path(), name);
  }

  const std::wstring& Program() const { return program_; }
  bool WasLoaded(const std::wstring& name) const { return Exists(temp_.path() + name + L".loaded"); }
  bool Holds(const std::wstring& path) const { return SameText(Folder(path), temp_.path()); }

 private:
  test::TempDir temp_;
  std::wstring program_;
};

std::optional<DWORD> RunProbe(const PlantedFolder& folder, const std::wstring& name, bool restrict) {
  const Child child =
      Start(folder.Program(), std::wstring(L" ") + kProbeSwitch + L" " + name + (restrict ? L" restrict" : L""));
  return WaitForExit(child, 30000);
}

struct ProbeCase {
  const wchar_t* name;
  bool restrict;
  Loaded expected;
};

void PrintTo(const ProbeCase& c, std::ostream* out) {
  for (const wchar_t* p = c.name; *p; ++p) *out << static_cast<char>(*p);
  *out << (c.restrict ? " after the routine" : " without it");
}

class DllSearchProbe : public testing::TestWithParam<ProbeCase> {};

TEST_P(DllSearchProbe, LoadsThePlantedCopyOnlyWithoutTheStartUpRoutine) {
  const ProbeCase& c = GetParam();
  const PlantedFolder folder(ModulePath(nullptr), L"Probe.exe", {c.name});
  EXPECT_EQ(RunProbe(folder, c.name, c.restrict), std::optional<DWORD>(c.expected));
  EXPECT_EQ(folder.WasLoaded(c.name), c.expected == kPlantedCopy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DllSearchProbe,
    testing::Values(ProbeCase{L"velmor-planted.dll", false, kPlantedCopy},
                    ProbeCase{L"velmor-planted.dll", true, kNotLoaded},
                    ProbeCase{L"uxtheme.dll", false, kPlantedCopy},
                    ProbeCase{L"uxtheme.dll", true, kFromSystem}));

std::vector<std::wstring> LoadedModules(DWORD pid) {
  std::vector<std::wstring> modules;
  const UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, pid));
  if (!snapshot) return modules;
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32FirstW(snapshot.get(), &entry); more; more = Module32NextW(snapshot.get(), &entry))
    modules.emplace_back(entry.szExePath);
  return modules;
}

struct WindowSearch {
  DWORD pid;
  const wchar_t* caption;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t text[64] = {};
  GetWindowTextW(window, text, 64);
  if (owner == search->pid && IsWindowVisible(window) && std::wcscmp(text, search->caption) == 0)
    search->found = window;
  return search->found == nullptr;
}

HWND FindVisibleWindow(DWORD pid, const wchar_t* caption) {
  WindowSearch search{pid, caption, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The launcher itself: its themed buttons load uxtheme.dll after start-up.
TEST(DllSearchLauncher, ThemedControlsTakeUxthemeFromSystemNotFromTheLauncherFolder) {
  {
    const PlantedFolder control(ModulePath(nullptr), L"Probe.exe", {L"uxtheme.dll"});
    ASSERT_EQ(RunProbe(control, L"uxtheme.dll", false), std::optional<DWORD>(kPlantedCopy))
        << "this Wine does not prefer a planted uxtheme.dll (is WINEDLLOVERRIDES=uxtheme=n,b set?), "
           "so the launcher could not load it either";
  }
  const PlantedFolder folder(test::BinDir() + L"VelmorLauncher.exe", L"VelmorLauncher.exe", {L"uxtheme.dll"});
  const Child launcher = Start(folder.Program(), L"");
  ASSERT_TRUE(launcher.process);

  HWND window = nullptr;
  for (int i = 0; i < 750 && !window && WaitForSingleObject(launcher.process.get(), 20) == WAIT_TIMEOUT; ++i)
    window = FindVisibleWindow(launcher.id, L"Velmor Launcher");
  ASSERT_NE(window, nullptr) << "the launcher's window did not show";

  std::vector<std::wstring> uxtheme;
  for (const auto& module : LoadedModules(launcher.id))
    if (SameText(module.substr(module.find_last_of(L'\\') + 1), L"uxtheme.dll")) uxtheme.push_back(module);
  EXPECT_EQ(uxtheme.size(), 1u) << "the launcher holds no uxtheme.dll, so this run tested nothing";
  for (const auto& path : uxtheme) EXPECT_FALSE(folder.Holds(path)) << "loaded the planted copy";
  EXPECT_FALSE(folder.WasLoaded(L"uxtheme.dll"));

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(launcher, 15000), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace velmor

int wmain(int argc, wchar_t** argv) {
  if (argc >= 3 && std::wcscmp(argv[1], velmor::kProbeSwitch) == 0) {
    return static_cast<int>(velmor::Probe(argv[2], argc >= 4 && std::wcscmp(argv[3], L"restrict") == 0));
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
