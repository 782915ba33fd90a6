// Start-up time and idle memory: the launcher against the two floors and the
// floors that do its work step by step, one start of each per round, in an
// order that changes from round to round so that drift of a shared machine
// touches all alike.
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
  double cpuMs;  // < 0: unreadable
  MemoryUse memory;
  double hugeFileBytes;  // < 0: unreadable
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
  const double hugeFileBytes = program->HugeFilePagesBytes().value_or(-1);
  const double startupMs = program->StartupMs();
  const double cpuMs = program->StartupCpuMs();
  program->Close();
  // Let the prefix finish tearing the program down before the next start.
  Sleep(300);
  if (!memory) return std::nullopt;
  return Run{startupMs, cpuMs, *memory, hugeFileBytes};
}

// One program's runs, in the order they were made.
struct Series {
  std::vector<double> ms, cpuMs, committed, workingSet;
  std::vector<double> hugeFile;  // files mapped with 2 MiB pages, of the runs where Linux answered
  void Add(const Run& run) {
    ms.push_back(run.startupMs);
    if (run.cpuMs >= 0) cpuMs.push_back(run.cpuMs);
    committed.push_back(run.memory.committedBytes);
    workingSet.push_back(run.memory.workingSetBytes);
    if (run.hugeFileBytes >= 0) hugeFile.push_back(run.hugeFileBytes);
  }
};

std::vector<double> PairRatios(const std::vector<double>& over, const std::vector<double>& under) {
  std::vector<double> ratios;
  for (size_t i = 0; i < over.size() && i < under.size(); ++i) ratios.push_back(over[i] / under[i]);
  return ratios;
}

std::vector<double> PairDifferences(const std::vector<double>& over, const std::vector<double>& under) {
  std::vector<double> differences;
  for (size_t i = 0; i < over.size() && i < under.size(); ++i) differences.push_back(over[i] - under[i]);
  return differences;
}

// Median, fastest and slowest: how far one run's samples scatter.
std::string Spread(const std::vector<double>& ms) {
  return Format("%.1f", Percentile(ms, 0)) + Format(" / %.1f", Median(ms)) + Format(" / %.1f ms", Maximum(ms));
}

void AddStartupRow(Report& report, const std::string& name, const char* key, const Series& program,
                   const Series& reference, double limit) {
  const auto ratios = PairRatios(program.ms, reference.ms);
  const double ratio = Median(ratios);
  report.figures.push_back(Figure{
      name, Format("%.1f ms", Median(program.ms)), Format("%.1f ms", Median(reference.ms)), Format("%.3f", ratio),
      limit > 0 ? Format("<= %.2f", limit) : "", true, limit <= 0 || ratio <= limit,
      Format("medians; ratio: median of %.0f per-round ratios, ", static_cast<double>(ratios.size())) +
          Format("10th-90th percentile %.3f", Percentile(ratios, 10)) + Format("-%.3f; ", Percentile(ratios, 90)) +
          "min / median / max " + Spread(program.ms) + ", reference " + Spread(reference.ms)});
  report.details.push_back({std::string("startup_ratio_") + key + "_median", ratio});
  report.details.push_back({std::string("startup_ratio_") + key + "_p10", Percentile(ratios, 10)});
  report.details.push_back({std::string("startup_ratio_") + key + "_p90", Percentile(ratios, 90)});
}

// Processor time to visible: the launcher's own threads, against a reference.
void AddCpuRow(Report& report, const std::string& name, const char* key, const Series& program,
               const Series& reference) {
  if (program.cpuMs.size() != program.ms.size() || reference.cpuMs.size() != reference.ms.size()) return;
  const auto ratios = PairRatios(program.cpuMs, reference.cpuMs);
  report.figures.push_back(Figure{
      name, Format("%.1f ms", Median(program.cpuMs)), Format("%.1f ms", Median(reference.cpuMs)),
      Format("%.3f", Median(ratios)), "", true, true,
      Format("medians; ratio: median of per-round ratios, 10th-90th percentile %.3f", Percentile(ratios, 10)) +
          Format("-%.3f; ", Percentile(ratios, 90)) + "min / median / max " + Spread(program.cpuMs) + ", reference " +
          Spread(reference.cpuMs)});
  report.details.push_back({std::string("cpu_ratio_") + key + "_median", Median(ratios)});
}

void AddMemoryRow(Report& report, const std::string& name, const std::string& key, std::vector<double> Series::*samples,
                  const Series& program, const Series& reference, double limit) {
  const double value = Median(program.*samples), base = Median(reference.*samples), ratio = value / base;
  report.figures.push_back(Figure{name, Format("%.0f KiB", value / 1024), Format("%.0f KiB", base / 1024),
                                  Format("%.3f", ratio), limit > 0 ? Format("<= %.2f", limit) : "", true,
                                  limit <= 0 || ratio <= limit, "medians, idle 300 ms after start-up"});
  report.details.push_back({key, ratio});
}

// Linux maps a file whose page cache holds it in 2 MiB folios with one 2 MiB
// page wherever the mapping's address allows, and counts all of it resident
// (under Wine: the theme file, which every themed program maps). Where a
// program's mappings happen to fall decides it, not what the program reads,
// and Windows has nothing like it; this row leaves those pages out of both.
void AddLessHugeFileRow(Report& report, const Series& program, const Series& reference) {
  if (program.hugeFile.size() != program.ms.size() || reference.hugeFile.size() != reference.ms.size()) return;
  const double value = Median(PairDifferences(program.workingSet, program.hugeFile));
  const double base = Median(PairDifferences(reference.workingSet, reference.hugeFile));
  report.figures.push_back(Figure{
      "  without files mapped by 2 MiB pages", Format("%.0f KiB", value / 1024), Format("%.0f KiB", base / 1024),
      Format("%.3f", value / base), "", true, true,
      Format("medians of the working set less smaps' FilePmdMapped, which is %.0f KiB", Median(program.hugeFile) / 1024) +
          Format(" in the launcher and %.0f KiB in the reference (medians)", Median(reference.hugeFile) / 1024)});
  report.details.push_back({"working_set_less_huge_file_ratio_styled_floor", value / base});
  report.details.push_back({"huge_file_launcher_bytes", Median(program.hugeFile)});
  report.details.push_back({"huge_file_styled_floor_bytes", Median(reference.hugeFile)});
}

void AddDetails(Report& report, const std::string& prefix, const Series& series) {
  report.samples.push_back({"startup_" + prefix + "_ms", series.ms});
  report.samples.push_back({"startup_cpu_" + prefix + "_ms", series.cpuMs});
  report.details.push_back({"startup_cpu_" + prefix + "_ms_median", Median(series.cpuMs)});
  report.details.push_back({"startup_" + prefix + "_ms_median", Median(series.ms)});
  report.details.push_back({"startup_" + prefix + "_ms_min", Percentile(series.ms, 0)});
  report.details.push_back({"startup_" + prefix + "_ms_max", Maximum(series.ms)});
  report.details.push_back({"committed_" + prefix + "_bytes", Median(series.committed)});
  report.details.push_back({"working_set_" + prefix + "_bytes", Median(series.workingSet)});
}

// VelmorFloorFonts.exe -> Fonts
std::string StepName(const std::wstring& exe) {
  std::wstring name = exe.substr(exe.find_last_of(L"\\/") + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, L".exe") == 0) name.resize(name.size() - 4);
  if (name.rfind(L"VelmorFloor", 0) == 0) name = name.substr(11);
  return Utf8(name);
}

}  // namespace

bool MeasureStartupAndMemory(const Setup& setup, Report& report) {
  const std::wstring& launcherExe = setup.launcherExe.empty() ? setup.styledFloorExe : setup.launcherExe;
  struct Entry {
    const std::wstring* exe;
    Series series;
    std::optional<Run> run;
  };
  // The bare floor, the styled floor, the steps in order, the launcher.
  std::vector<Entry> entries;
  entries.push_back({&setup.floorExe, {}, {}});
  entries.push_back({&setup.styledFloorExe, {}, {}});
  for (const std::wstring& step : setup.stepExes) entries.push_back({&step, {}, {}});
  entries.push_back({&launcherExe, {}, {}});
  const size_t count = entries.size();

  // The first start of each pays for cold caches in the prefix; not counted.
  for (Entry& entry : entries) {
    if (!RunOnce(*entry.exe, setup.workDir)) return false;
  }
  // Round i starts the programs rotated by i, every other round backwards:
  // each program takes each place, after different ones.
  for (int i = 0; i < setup.pairs; ++i) {
    bool complete = true;
    for (size_t k = 0; k < count; ++k) {
      const size_t rotated = (k + static_cast<size_t>(i / 2)) % count;
      Entry& entry = entries[i % 2 ? count - 1 - rotated : rotated];
      entry.run = RunOnce(*entry.exe, setup.workDir);
      complete = complete && entry.run;
    }
    if (!complete) continue;
    for (Entry& entry : entries) entry.series.Add(*entry.run);
  }
  const Series& floor = entries.front().series;
  const Series& styledFloor = entries[1].series;
  const Series& launcher = entries.back().series;
  if (launcher.ms.empty()) return false;

  AddStartupRow(report, "start-up, against the styled floor", "styled_floor", launcher, styledFloor, 1.10);
  AddStartupRow(report, "  against the bare floor (context)", "floor", launcher, floor, 0);
  if (!setup.stepExes.empty()) {
    const Series& allWork = entries[count - 2].series;
    AddStartupRow(report, "  against the floor doing its work", "work_floor", launcher, allWork, 1.05);
  }
  AddCpuRow(report, "start-up CPU, against the styled floor", "styled_floor", launcher, styledFloor);
  AddCpuRow(report, "  against the bare floor (context)", "floor", launcher, floor);
  if (!setup.stepExes.empty())
    AddCpuRow(report, "  against the floor doing its work", "work_floor", launcher, entries[count - 2].series);
  AddMemoryRow(report, "committed memory, against the styled floor", "committed_ratio_styled_floor",
               &Series::committed, launcher, styledFloor, 1.02);
  AddMemoryRow(report, "  against the bare floor (context)", "committed_ratio_floor", &Series::committed, launcher,
               floor, 0);
  AddMemoryRow(report, "working set, against the styled floor", "working_set_ratio_styled_floor",
               &Series::workingSet, launcher, styledFloor, 1.03);
  AddMemoryRow(report, "  against the bare floor (context)", "working_set_ratio_floor", &Series::workingSet, launcher,
               floor, 0);
  if (!setup.stepExes.empty()) {
    const Series& allWork = entries[count - 2].series;
    AddMemoryRow(report, "  against the floor doing its work", "working_set_ratio_work_floor", &Series::workingSet,
                 launcher, allWork, 0);
  }
  AddLessHugeFileRow(report, launcher, styledFloor);

  // The steps: each against the one before it. The increment is the median
  // of the per-round differences, which the drift between rounds leaves out.
  for (size_t k = 2; k + 1 < count; ++k) {
    const Series& step = entries[k].series;
    const Series& before = entries[k - 1].series;
    const std::string name = StepName(*entries[k].exe);
    const auto differences = PairDifferences(step.ms, before.ms);
    const auto ratios = PairRatios(step.ms, before.ms);
    const auto cpuDifferences = PairDifferences(step.cpuMs, before.cpuMs);
    report.figures.push_back(Figure{
        "step +" + name, Format("%.1f ms", Median(step.ms)), Format("%.1f ms", Median(before.ms)),
        Format("%.3f", Median(ratios)), "", true, true,
        Format("%+.1f ms", Median(differences)) + Format(" a round (median; 10th-90th percentile %+.1f", Percentile(differences, 10)) +
            Format(" to %+.1f ms); ", Percentile(differences, 90)) + "min / median / max " + Spread(step.ms) +
            Format("; CPU %+.2f ms a round (median", Median(cpuDifferences)) +
            Format("; 10th-90th percentile %+.2f", Percentile(cpuDifferences, 10)) +
            Format(" to %+.2f ms)", Percentile(cpuDifferences, 90)) +
            Format("; working set %+.0f KiB", (Median(step.workingSet) - Median(before.workingSet)) / 1024)});
    report.details.push_back({"step_" + name + "_cpu_ms_median_difference", Median(cpuDifferences)});
    report.details.push_back({"step_" + name + "_ms_median_difference", Median(differences)});
    report.details.push_back({"step_" + name + "_ratio_median", Median(ratios)});
    AddDetails(report, "step_" + name, step);
  }
  if (count > 3) {
    const auto differences = PairDifferences(launcher.ms, entries[count - 2].series.ms);
    report.details.push_back({"launcher_above_work_floor_ms_median_difference", Median(differences)});
    const auto cpuDifferences = PairDifferences(launcher.cpuMs, entries[count - 2].series.cpuMs);
    report.details.push_back({"launcher_above_work_floor_cpu_ms_median_difference", Median(cpuDifferences)});
  }

  report.details.push_back({"startup_rounds", static_cast<double>(launcher.ms.size())});
  AddDetails(report, "launcher", launcher);
  AddDetails(report, "styled_floor", styledFloor);
  AddDetails(report, "floor", floor);
  return true;
}

}  // namespace bench
