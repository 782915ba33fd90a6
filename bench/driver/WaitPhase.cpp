// The launcher while it waits for a started program: the processor time it
// takes, and how long a message sent to its window waits for an answer.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Clock.h"
#include "Phases.h"
#include "Processes.h"
#include "Stats.h"

namespace bench {
namespace {

constexpr DWORD kChildAppearMs = 15000;

Figure Unmeasured(const std::string& name, const std::string& target, const std::string& why) {
  return Figure{name, "-", "", "", target, false, false, why};
}

// A fixed-seed generator: the sampling pattern is the same in every run.
class Jitter {
 public:
  DWORD Next(DWORD limit) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % limit;
  }

 private:
  unsigned state_ = 12345;
};

struct IdleReference {
  const char* name;
  const char* key;
  Program* program;
};

// One wait of the launcher for a started program, with the CPU it and the
// idle references took meanwhile; the first reference is the row's. A target
// of "" marks a row for context.
void MeasureCpu(Program& launcher, const std::vector<IdleReference>& references, HWND start, DWORD waitMs,
                const std::string& name, const std::string& key, const std::string& target, Report& report) {
  PostMessageW(start, BM_CLICK, 0, 0);
  UniqueHandle child = WaitForChild(launcher.Id(), kChildAppearMs);
  if (!child) {
    report.figures.push_back(Unmeasured(name, target, "the started program never appeared"));
    return;
  }
  const auto launcherBefore = CpuMs(launcher.Id());
  std::vector<std::optional<double>> referencesBefore;
  referencesBefore.reserve(references.size());
  for (const IdleReference& r : references) referencesBefore.push_back(CpuMs(r.program->Id()));
  const double begin = NowMs();
  WaitForSingleObject(child.get(), waitMs + 15000);
  const double wallMs = NowMs() - begin;
  const auto launcherAfter = CpuMs(launcher.Id());
  if (!launcherBefore || !launcherAfter) {
    report.figures.push_back(Unmeasured(name, target, "thread times unreadable"));
    return;
  }
  const double share = (*launcherAfter - *launcherBefore) / wallMs * 100;
  std::string note = Format("%.0f ms of CPU in ", *launcherAfter - *launcherBefore) +
                     Format("%.0f ms of wait; reference: the idle ", wallMs) + references.front().name +
                     " meanwhile";
  std::string reference = "-";
  for (size_t i = 0; i < references.size(); ++i) {
    const auto after = CpuMs(references[i].program->Id());
    if (!referencesBefore[i] || !after) continue;
    const double idleShare = (*after - *referencesBefore[i]) / wallMs * 100;
    if (i == 0) reference = Format("%.2f %%", idleShare);
    else note += std::string("; idle ") + references[i].name + Format(" %.2f %%", idleShare);
    report.details.push_back({key + "_idle_percent_" + references[i].key, idleShare});
  }
  report.figures.push_back(
      Figure{name, Format("%.2f %%", share), reference, "", target, true, target.empty() || share <= 0.5, note});
  report.details.push_back({key + "_percent", share});
  report.details.push_back({key + "_ms", *launcherAfter - *launcherBefore});
  report.details.push_back({key + "_wall_ms", wallMs});
}

// The pointer in the middle of a control, as it rests after a click on it.
void PointAt(HWND control) {
  RECT box{};
  GetWindowRect(control, &box);
  SetCursorPos((box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

void MeasureLatency(Program& launcher, HWND start, Report& report) {
  const std::string name = "latency during a wait, max";
  PostMessageW(start, BM_CLICK, 0, 0);
  UniqueHandle child = WaitForChild(launcher.Id(), kChildAppearMs);
  if (!child) {
    report.figures.push_back(Unmeasured(name, "<= 125 ms", "the started program never appeared"));
    return;
  }
  std::vector<double> samples;
  int unanswered = 0;
  Jitter jitter;
  while (WaitForSingleObject(child.get(), 0) == WAIT_TIMEOUT) {
    // A pause spread over more than one wait step, so the samples land at
    // every phase of the launcher's wait rather than just after an answer.
    Sleep(jitter.Next(131));
    DWORD_PTR result = 0;
    const double begin = NowMs();
    const bool answered = SendMessageTimeoutW(launcher.Window(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result) != 0;
    const double elapsed = NowMs() - begin;
    if (WaitForSingleObject(child.get(), 0) != WAIT_TIMEOUT) break;  // the wait may have ended meanwhile
    if (answered) samples.push_back(elapsed); else ++unanswered;
  }
  if (samples.empty()) {
    report.figures.push_back(Unmeasured(name, "<= 125 ms", "no answered sample"));
    return;
  }
  const double median = Median(samples), p95 = Percentile(samples, 95), max = Maximum(samples);
  std::string note = Format("%.0f samples; ", static_cast<double>(samples.size())) +
                     Format("median %.1f ms, ", median) + Format("95th percentile %.1f ms", p95);
  if (unanswered) note += Format("; %.0f unanswered within 5 s", unanswered);
  report.figures.push_back(Figure{"latency during a wait, median", Format("%.1f ms", median), "", "", "", true, true,
                                  "for context: the wait step is 120 ms"});
  report.figures.push_back(Figure{"latency during a wait, 95th percentile", Format("%.1f ms", p95), "", "", "",
                                  true, true, ""});
  report.figures.push_back(
      Figure{name, Format("%.1f ms", max), "", "", "<= 125 ms", true, max <= 125 && unanswered == 0, note});
  report.samples.push_back({"latency_ms", samples});
  report.details.push_back({"latency_samples", static_cast<double>(samples.size())});
  report.details.push_back({"latency_unanswered", static_cast<double>(unanswered)});
  report.details.push_back({"latency_median_ms", median});
  report.details.push_back({"latency_p95_ms", p95});
  report.details.push_back({"latency_max_ms", max});
}

}  // namespace

bool MeasureWait(const Setup& setup, Report& report) {
  if (setup.launcherExe.empty()) {
    report.figures.push_back(Unmeasured("CPU while waiting, share of the wait", "<= 0.50 %", "no launcher built"));
    report.figures.push_back(Unmeasured("latency during a wait, max", "<= 125 ms", "no launcher built"));
    return true;
  }
  SetEnvironmentVariableW(L"VELMOR_BENCH_STAY_MS", std::to_wstring(setup.waitMs).c_str());
  auto launcher = Program::Start(setup.launcherExe, setup.workDir);
  SetEnvironmentVariableW(L"VELMOR_BENCH_STAY_MS", nullptr);
  // Idle programs measured over the same time: what Wine itself costs a
  // process that only sits in its message loop.
  auto styledFloor = Program::Start(setup.styledFloorExe, setup.workDir);
  auto floor = Program::Start(setup.floorExe, setup.workDir);
  if (!launcher || !styledFloor || !floor) {
    std::fprintf(stderr, "bench: a program did not start or showed no window\n");
    return false;
  }
  std::vector<IdleReference> references{{"styled floor", "styled_floor", &*styledFloor},
                                        {"bare floor", "floor", &*floor}};
  // All are centred and the references came last: move them off the
  // launcher, so that a pointer on its Start button is over the launcher.
  int left = 0;
  for (const IdleReference& r : references) {
    SetWindowPos(r.program->Window(), nullptr, left, 560, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    left += 500;
  }
  HWND start = launcher->FindControl(L"Start Velmor");
  if (!start || !IsWindowEnabled(start)) {
    report.figures.push_back(Unmeasured("CPU while waiting, share of the wait", "<= 0.50 %", "no enabled Start button"));
    report.figures.push_back(Unmeasured("latency during a wait, max", "<= 125 ms", "no enabled Start button"));
    return true;
  }
  MeasureCpu(*launcher, references, start, setup.waitMs, "CPU while waiting, share of the wait", "cpu_wait",
             "<= 0.50 %", report);
  Sleep(500);
  // Under Wine a themed button polls the pointer every millisecond while it
  // is over the button, and the launcher meets that poll after each step of
  // its wait: shown apart, since a user's pointer rests on Start after a click.
  PointAt(start);
  MeasureCpu(*launcher, references, start, setup.waitMs, "  the same, pointer resting on Start", "cpu_wait_pointer",
             "", report);
  ParkPointer();
  Sleep(500);
  MeasureLatency(*launcher, start, report);
  Sleep(500);
  return true;
}

}  // namespace bench
