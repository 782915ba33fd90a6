#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "Report.h"

namespace bench {

struct Setup {
  std::wstring floorExe;        // the bare floor, for context
  std::wstring styledFloorExe;  // the floor with the launcher's manifest, controls and icons: the reference
  std::wstring launcherExe;     // empty: the styled floor is measured against itself
  // The styled floor doing the launcher's own work, one more step in each,
  // in order; the last one does all of it.
  std::vector<std::wstring> stepExes;
  std::wstring workDir;         // the launcher's folder, with Velmor.jar
  int pairs = 25;
  DWORD waitMs = 10000;
  int launches = 100;
  bool measureWait = true;      // false: start-up, memory and size only
};

// Each adds its figures (and raw numbers) to the report; false when the
// machinery itself failed (a program did not start).
bool MeasureStartupAndMemory(const Setup& setup, Report& report);
bool MeasureWait(const Setup& setup, Report& report);
bool MeasureHandles(const Setup& setup, Report& report);
bool MeasureSize(const Setup& setup, Report& report);

}  // namespace bench
