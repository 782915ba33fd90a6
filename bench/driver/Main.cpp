// VelmorBench: measures the launcher against the floors under Wine and prints
// one table. Run it through bench/run.sh, which lays out the work folder:
//   VelmorBench --floor EXE --styled-floor EXE [--step EXE]... [--launcher EXE] --work DIR --java-home DIR
//               --json FILE [--pairs N] [--wait-ms N] [--launches N] [--startup-only 1]
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "Phases.h"
#include "Processes.h"
#include "Report.h"
#include "platform/UniqueHandle.h"

namespace {

bool SetString(HKEY root, const wchar_t* path, const wchar_t* name, const std::wstring& value) {
  HKEY created = nullptr;
  if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &created, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const velmor::UniqueHKey key(created);
  const auto bytes = static_cast<DWORD>(value.size() + 1) * sizeof(wchar_t);
  return RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes) ==
         ERROR_SUCCESS;
}

// A Java runtime where the launcher looks first, so it starts with Start enabled.
bool RegisterJavaHome(const std::wstring& javaHome) {
  const wchar_t* const base = L"Software\\JavaSoft\\Java Runtime Environment";
  return SetString(HKEY_LOCAL_MACHINE, base, L"CurrentVersion", L"1.8") &&
         SetString(HKEY_LOCAL_MACHINE, (std::wstring(base) + L"\\1.8").c_str(), L"JavaHome", javaHome);
}

std::string Today() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute);
  return text;
}

std::wstring Environment(const wchar_t* name) {
  wchar_t value[1024]{};
  const DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return length && length < 1024 ? value : L"";
}

int Usage() {
  std::fprintf(stderr,
               "usage: VelmorBench --floor EXE --styled-floor EXE [--step EXE]... [--launcher EXE] --work DIR\n"
               "                   --java-home DIR --json FILE [--pairs N] [--wait-ms N] [--launches N]\n"
               "                   [--startup-only 1]\n");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  bench::Setup setup;
  std::wstring javaHome, json;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::wstring option = argv[i], value = argv[i + 1];
    if (option == L"--floor") setup.floorExe = value;
    else if (option == L"--launcher") setup.launcherExe = value;
    else if (option == L"--styled-floor") setup.styledFloorExe = value;
    else if (option == L"--step") setup.stepExes.push_back(value);
    else if (option == L"--startup-only" && (value == L"0" || value == L"1")) setup.measureWait = value == L"0";
    else if (option == L"--work") setup.workDir = value;
    else if (option == L"--java-home") javaHome = value;
    else if (option == L"--json") json = value;
    else if (option == L"--pairs") setup.pairs = std::wcstol(value.c_str(), nullptr, 10);
    else if (option == L"--wait-ms") setup.waitMs = std::wcstoul(value.c_str(), nullptr, 10);
    else if (option == L"--launches") setup.launches = std::wcstol(value.c_str(), nullptr, 10);
    else return Usage();
  }
  if (argc % 2 == 0 || setup.floorExe.empty() || setup.styledFloorExe.empty() || setup.workDir.empty() ||
      javaHome.empty() || json.empty() || setup.pairs < 1 || setup.launches < 1) {
    return Usage();
  }
  if (!RegisterJavaHome(javaHome)) {
    std::fprintf(stderr, "bench: cannot write the Java runtime into the registry\n");
    return 1;
  }

  // The pointer starts in the screen's centre, over a button of a centred
  // window, and a themed button under it costs CPU under Wine. Measure with
  // the pointer away from it all unless a figure asks otherwise.
  bench::ParkPointer();

  bench::Report report;
  report.date = Today();
  report.machine = bench::Utf8(Environment(L"VELMOR_BENCH_MACHINE"));
  if (setup.launcherExe.empty()) report.machine += " (no launcher: the styled floor against itself)";
  std::fprintf(stderr, "bench: start-up and memory, %d rounds of %zu programs...\n", setup.pairs,
               setup.stepExes.size() + 3);
  // Each phase runs even when one before it failed: a partial table still says more than none.
  bool ran = bench::MeasureStartupAndMemory(setup, report);
  if (setup.measureWait) {
    std::fprintf(stderr, "bench: CPU and latency during %lu ms waits...\n", setup.waitMs);
    ran = bench::MeasureWait(setup, report) && ran;
    std::fprintf(stderr, "bench: handles over %d launches...\n", setup.launches);
    ran = bench::MeasureHandles(setup, report) && ran;
  }
  ran = bench::MeasureSize(setup, report) && ran;
  bench::PrintTable(report);
  if (!bench::WriteJson(report, json)) {
    std::fprintf(stderr, "bench: cannot write %s\n", bench::Utf8(json).c_str());
    return 1;
  }
  return ran ? 0 : 1;
}
