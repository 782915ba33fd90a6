// Handles the launcher holds after many launches that end at once: any
// growth is a handle that a launch forgot to close.
#include <cstdio>
#include <string>

#include "Phases.h"
#include "Processes.h"

namespace bench {
namespace {

const char* const kName = "handles after the launches, minus before";

Figure Unmeasured(const std::string& why) { return Figure{kName, "-", "", "", "0", false, false, why}; }

// Lines that the stand-in appended, one per start.
double CountStarts(const std::wstring& log) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(log.c_str(), GetFileExInfoStandard, &data)) return 0;
  return static_cast<double>(data.nFileSizeLow) / 2;
}

}  // namespace

bool MeasureHandles(const Setup& setup, Report& report) {
  if (setup.launcherExe.empty()) {
    report.figures.push_back(Unmeasured("no launcher built"));
    return true;
  }
  const std::wstring log = setup.workDir + L"\\launches.log";
  DeleteFileW(log.c_str());
  SetEnvironmentVariableW(L"VELMOR_BENCH_LOG", log.c_str());
  auto launcher = Program::Start(setup.launcherExe, setup.workDir);
  SetEnvironmentVariableW(L"VELMOR_BENCH_LOG", nullptr);
  if (!launcher) {
    std::fprintf(stderr, "bench: the launcher did not start\n");
    return false;
  }
  HWND start = launcher->FindControl(L"Start Velmor");
  if (!start || !IsWindowEnabled(start)) {
    report.figures.push_back(Unmeasured("no enabled Start button"));
    return true;
  }
  const auto count = [&] { return HandleCount(launcher->Process(), launcher->Id()); };
  // Sent, not posted: the answer comes when the click handler has returned,
  // so every launch has ended before the next begins.
  int unfinished = 0;
  const auto click = [&] {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(start, BM_CLICK, 0, 0, SMTO_NORMAL, 30000, &result)) ++unfinished;
  };
  // The first process start makes the platform open a few handles of its own
  // for good (measured: +2 under Wine 8 with a launch that closes both of its
  // handles), so the count starts after one launch.
  const auto cold = count();
  click();
  const auto before = count();
  for (int i = 0; i < setup.launches; ++i) click();
  Sleep(200);
  const auto after = count();
  const double starts = CountStarts(log);
  if (!before || !after) {
    report.figures.push_back(Unmeasured("GetProcessHandleCount failed"));
    return true;
  }
  const double growth = static_cast<double>(after->count) - static_cast<double>(before->count);
  std::string note = Format("%.0f handles before, ", before->count) + Format("%.0f after ", after->count) +
                     "(" + before->source + "); " +
                     Format("%.0f launches, ", setup.launches) + Format("%.0f starts seen", starts - 1);
  if (cold) note += Format("; the first launch before them added %+.0f",
                           static_cast<double>(before->count) - static_cast<double>(cold->count));
  if (unfinished) note += Format("; %.0f clicks unanswered", unfinished);
  const bool complete = starts == setup.launches + 1 && unfinished == 0;
  report.figures.push_back(Figure{kName, Format("%+.0f", growth), "", "", "0", true, growth == 0 && complete, note});
  report.details.push_back({"handles_before", static_cast<double>(before->count)});
  report.details.push_back({"handles_after", static_cast<double>(after->count)});
  report.details.push_back({"handles_launches_started", starts - 1});
  return true;
}

}  // namespace bench
