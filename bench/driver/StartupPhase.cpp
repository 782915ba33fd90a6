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
  if (!program) {
    std::fprintf(stderr, "bench: %s did not start or showed no window\n", Utf8(exe).c_str());
    return std::nullopt;
  }
  // Idle means idle: give late work (first paint, deferred loads) time to land.
  Sleep(300);
  const auto memory = QueryMemory(program->Process());
  const double startupMs = program->StartupMs();
  program->Close();
  // Let the prefix finish tearing the program down before the next start.
  Sleep(300);
  if (!memory) return std::nullopt;
  return Run{startupMs, *memory};
}

// One program's runs, in the order they were made.
struct Series {
  std::vector<double> ms, committed, workingSet;
  void Add(const Run& run) {
    ms.push_back(run.startupMs);
    committed.push_back(run.memory.committedBytes);
    workingSet.push_back(run.memory.workingSetBytes);
  }
};

std::vector<double> PairRatios(const std::vector<double>& over, const std::vector<double>& under) {
  std::vector<double> ratios;
  for (size_t i = 0; i < over.size() && i < under.size(); ++i) ratios.push_back(over[i] / under[i]);
  return ratios;
}

// The launcher's figures against one reference; a limit of 0 marks a row
// shown for context only.
void AddFigures(Report& report, const Series& launcher, const Series& reference, const std::string& what,
                double startupLimit, double memoryLimit) {
  const auto figure = [&](const std::string& name, double value, double limit, const std::string& note) {
    report.figures.push_back(Figure{name + ", launcher / " + what, Format("%.3f", value),
                                    limit > 0 ? Format("<= %.2f", limit) : "", true, limit <= 0 || value <= limit,
                                    note});
  };
  const double n = static_cast<double>(launcher.ms.size());
  figure("start-up", Median(PairRatios(launcher.ms, reference.ms)), startupLimit,
         Format("median of %.0f alternating pairs; ", n) + Format("launcher %.1f ms, ", Median(launcher.ms)) +
             what + Format(" %.1f ms (medians); ", Median(reference.ms)) +
             Format("fastest runs %.1f ms / ", Percentile(launcher.ms, 0)) + Format("%.1f ms", Percentile(reference.ms, 0)));
  const auto memory = [&](const std::string& name, const std::vector<double>& l, const std::vector<double>& r) {
    figure(name, Median(l) / Median(r), memoryLimit,
           Format("launcher %.0f KiB, ", Median(l) / 1024) + what + Format(" %.0f KiB (medians, idle)", Median(r) / 1024));
  };
  memory("committed memory", launcher.committed, reference.committed);
  memory("working set", launcher.workingSet, reference.workingSet);
}

void AddDetails(Report& report, const std::string& prefix, const Series& series) {
  report.samples.push_back({"startup_" + prefix + "_ms", series.ms});
  report.details.push_back({"startup_" + prefix + "_ms_median", Median(series.ms)});
  report.details.push_back({"startup_" + prefix + "_ms_min", Percentile(series.ms, 0)});
  report.details.push_back({"committed_" + prefix + "_bytes", Median(series.committed)});
  report.details.push_back({"working_set_" + prefix + "_bytes", Median(series.workingSet)});
}

}  // namespace

bool MeasureStartupAndMemory(const Setup& setup, Report& report) {
  const std::wstring& launcherExe = setup.launcherExe.empty() ? setup.floorExe : setup.launcherExe;
  const bool styled = !setup.styledFloorExe.empty();
  // The first start of each pays for cold caches in the prefix; not counted.
  if (!RunOnce(setup.floorExe, setup.workDir) || !RunOnce(launcherExe, setup.workDir) ||
      (styled && !RunOnce(setup.styledFloorExe, setup.workDir))) {
    return false;
  }
  Series floor, launcher, styledFloor;
  for (int i = 0; i < setup.pairs; ++i) {
    const auto f = RunOnce(setup.floorExe, setup.workDir);
    const auto l = RunOnce(launcherExe, setup.workDir);
    std::optional<Run> s;
    if (styled) s = RunOnce(setup.styledFloorExe, setup.workDir);
    if (!f || !l || (styled && !s)) continue;
    floor.Add(*f);
    launcher.Add(*l);
    if (s) styledFloor.Add(*s);
  }
  if (launcher.ms.empty()) return false;

  AddFigures(report, launcher, floor, "floor", 1.15, 1.3);
  if (styled) AddFigures(report, launcher, styledFloor, "styled floor", 0, 0);

  report.details.push_back({"startup_pairs", static_cast<double>(launcher.ms.size())});
  report.details.push_back({"startup_ratio_median", Median(PairRatios(launcher.ms, floor.ms))});
  report.details.push_back({"startup_ratio_p90", Percentile(PairRatios(launcher.ms, floor.ms), 90)});
  AddDetails(report, "launcher", launcher);
  AddDetails(report, "floor", floor);
  if (styled) AddDetails(report, "styled_floor", styledFloor);
  return true;
}

}  // namespace bench
