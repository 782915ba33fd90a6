// Start-up time and idle memory, the launcher against the two floors, in
// alternating runs so that drift of a shared machine touches all alike.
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

// The launcher against the styled floor, which carries the target, then
// against the bare floor for context.
struct Against {
  const Series& styled;
  const Series& bare;
};

void AddStartup(Report& report, const Series& launcher, const Against& against, double limit) {
  const auto row = [&](const std::string& name, const Series& reference, const char* key, double limit) {
    const auto ratios = PairRatios(launcher.ms, reference.ms);
    const double ratio = Median(ratios);
    report.figures.push_back(Figure{
        name, Format("%.1f ms", Median(launcher.ms)), Format("%.1f ms", Median(reference.ms)), Format("%.3f", ratio),
        limit > 0 ? Format("<= %.2f", limit) : "", true, limit <= 0 || ratio <= limit,
        Format("medians; ratio: median of %.0f per-round ratios; ", static_cast<double>(ratios.size())) +
            Format("fastest runs %.1f ms / ", Percentile(launcher.ms, 0)) +
            Format("%.1f ms", Percentile(reference.ms, 0))});
    report.details.push_back({std::string("startup_ratio_") + key + "_median", ratio});
    report.details.push_back({std::string("startup_ratio_") + key + "_p90", Percentile(ratios, 90)});
  };
  row("start-up, against the styled floor", against.styled, "styled_floor", limit);
  row("  against the bare floor (context)", against.bare, "floor", 0);
}

void AddMemory(Report& report, const std::string& what, const char* key, std::vector<double> Series::*samples,
               const Series& launcher, const Against& against, double limit) {
  const auto row = [&](const std::string& name, const Series& reference, const char* referenceKey, double rowLimit) {
    const double value = Median(launcher.*samples), base = Median(reference.*samples), ratio = value / base;
    report.figures.push_back(Figure{name, Format("%.0f KiB", value / 1024), Format("%.0f KiB", base / 1024),
                                    Format("%.3f", ratio), rowLimit > 0 ? Format("<= %.2f", rowLimit) : "", true,
                                    rowLimit <= 0 || ratio <= rowLimit, "medians, idle 300 ms after start-up"});
    report.details.push_back({std::string(key) + "_ratio_" + referenceKey, ratio});
  };
  row(what + ", against the styled floor", against.styled, "styled_floor", limit);
  row("  against the bare floor (context)", against.bare, "floor", 0);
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
  const std::wstring& launcherExe = setup.launcherExe.empty() ? setup.styledFloorExe : setup.launcherExe;
  // The first start of each pays for cold caches in the prefix; not counted.
  if (!RunOnce(setup.floorExe, setup.workDir) || !RunOnce(launcherExe, setup.workDir) ||
      !RunOnce(setup.styledFloorExe, setup.workDir)) {
    return false;
  }
  // One start of each per round, in the six orders in turn, so that no
  // program always starts first or after the same other one.
  Series floor, launcher, styledFloor;
  struct Entry {
    const std::wstring& exe;
    Series& series;
    std::optional<Run> run;
  };
  Entry entries[] = {{setup.floorExe, floor, {}}, {launcherExe, launcher, {}}, {setup.styledFloorExe, styledFloor, {}}};
  constexpr int kOrders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
  for (int i = 0; i < setup.pairs; ++i) {
    bool complete = true;
    for (const int k : kOrders[i % 6]) {
      entries[k].run = RunOnce(entries[k].exe, setup.workDir);
      complete = complete && entries[k].run;
    }
    if (!complete) continue;
    for (Entry& entry : entries) entry.series.Add(*entry.run);
  }
  if (launcher.ms.empty()) return false;

  const Against against{styledFloor, floor};
  AddStartup(report, launcher, against, 1.10);
  AddMemory(report, "committed memory", "committed", &Series::committed, launcher, against, 1.02);
  AddMemory(report, "working set", "working_set", &Series::workingSet, launcher, against, 1.03);

  report.details.push_back({"startup_rounds", static_cast<double>(launcher.ms.size())});
  AddDetails(report, "launcher", launcher);
  AddDetails(report, "styled_floor", styledFloor);
  AddDetails(report, "floor", floor);
  return true;
}

}  // namespace bench
