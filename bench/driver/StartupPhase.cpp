// Start-up time and idle memory, launcher against floor, in alternating runs
// so that drift of a shared machine touches both alike.
#include <cstdio>
#include <optional>
#include <vector>

#include "Phases.h"
#include "Processes.h"
#include "Stats.h"

namespace bench {
namespace {

struct Run {
  double startupMs;
  MemoryUse memory;
};

std::optional<Run> RunOnce(const std::wstring& exe, const std::wstring& dir) {
  auto program = Program::Start(exe, dir);
  if (!program) return std::nullopt;
  // Idle means idle: give late work (first paint, deferred loads) time to land.
  Sleep(300);
  const auto memory = QueryMemory(program->Process());
  const double startupMs = program->StartupMs();
  program->Close();
  Sleep(100);
  if (!memory) return std::nullopt;
  return Run{startupMs, *memory};
}

Figure RatioFigure(const std::string& name, double ratio, double limit, const std::string& note) {
  return Figure{name, Format("%.3f", ratio), Format("<= %.2f", limit), true, ratio <= limit, note};
}

}  // namespace

bool MeasureStartupAndMemory(const Setup& setup, Report& report) {
  const std::wstring& launcher = setup.launcherExe.empty() ? setup.floorExe : setup.launcherExe;
  // The first start of each pays for cold caches in the prefix; not counted.
  if (!RunOnce(setup.floorExe, setup.workDir) || !RunOnce(launcher, setup.workDir)) {
    std::fprintf(stderr, "bench: a program did not start or showed no window\n");
    return false;
  }
  std::vector<double> floorMs, launcherMs, ratios, floorCommit, launcherCommit, floorSet, launcherSet;
  for (int i = 0; i < setup.pairs; ++i) {
    const auto floor = RunOnce(setup.floorExe, setup.workDir);
    const auto measured = RunOnce(launcher, setup.workDir);
    if (!floor || !measured) continue;
    floorMs.push_back(floor->startupMs);
    launcherMs.push_back(measured->startupMs);
    ratios.push_back(measured->startupMs / floor->startupMs);
    floorCommit.push_back(floor->memory.committedBytes);
    launcherCommit.push_back(measured->memory.committedBytes);
    floorSet.push_back(floor->memory.workingSetBytes);
    launcherSet.push_back(measured->memory.workingSetBytes);
  }
  if (ratios.empty()) return false;

  const double n = static_cast<double>(ratios.size());
  report.figures.push_back(RatioFigure(
      "start-up, launcher / floor", Median(ratios), 1.15,
      Format("median of %.0f alternating pairs; ", n) + Format("launcher %.1f ms, ", Median(launcherMs)) +
          Format("floor %.1f ms (medians)", Median(floorMs))));
  const auto memoryFigure = [&](const std::string& name, const std::vector<double>& launcherBytes,
                                const std::vector<double>& floorBytes) {
    const double l = Median(launcherBytes), f = Median(floorBytes);
    report.figures.push_back(RatioFigure(name, l / f, 1.3,
                                         Format("launcher %.0f KiB, ", l / 1024) +
                                             Format("floor %.0f KiB (medians, idle)", f / 1024)));
  };
  memoryFigure("committed memory, launcher / floor", launcherCommit, floorCommit);
  memoryFigure("working set, launcher / floor", launcherSet, floorSet);

  report.details.push_back({"startup_pairs", n});
  report.details.push_back({"startup_ratio_median", Median(ratios)});
  report.details.push_back({"startup_ratio_p90", Percentile(ratios, 90)});
  report.details.push_back({"startup_launcher_ms_median", Median(launcherMs)});
  report.details.push_back({"startup_floor_ms_median", Median(floorMs)});
  report.details.push_back({"committed_launcher_bytes", Median(launcherCommit)});
  report.details.push_back({"committed_floor_bytes", Median(floorCommit)});
  report.details.push_back({"working_set_launcher_bytes", Median(launcherSet)});
  report.details.push_back({"working_set_floor_bytes", Median(floorSet)});
  return true;
}

}  // namespace bench
