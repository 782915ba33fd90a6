// The launcher's file size and how much of it is icon pictures, beside the
// styled floor's, which carries the same icon group.
#include <string>

#include "Phases.h"

namespace bench {
namespace {

// Size of the file in bytes, joined from its two 32-bit halves: high 1 and low 0 give 4294967296.
// Returns -1 when the attributes cannot be read.
double FileBytes(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<double>(data.nFileSizeLow) + static_cast<double>(data.nFileSizeHigh) * 4294967296.0;
}

// Called once per RT_ICON resource name. total carries the address of a double through the
// enumeration's LONG_PTR, and returning TRUE keeps the enumeration going.
BOOL CALLBACK AddIconSize(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR total) {
  if (HRSRC resource = FindResourceW(module, name, type)) {
    *reinterpret_cast<double*>(total) += SizeofResource(module, resource);
  }
  return TRUE;
}

double IconBytes(const std::wstring& path) {
  // Loading as a data file and image resource maps the resources without running the module's
  // code.
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return -1;
  double total = 0;
  // Only RT_ICON images are summed, not the icon group directories; a module with no icons leaves
  // total at 0.
  EnumResourceNamesW(module, RT_ICON, AddIconSize, reinterpret_cast<LONG_PTR>(&total));
  FreeLibrary(module);
  return total;
}

// Divides by 1024, so 409600 bytes show as "400.0 KB".
std::string Kilobytes(double bytes) { return Format("%.1f KB", bytes / 1024); }

}  // namespace

bool MeasureSize(const Setup& setup, Report& report) {
  const char* const name = "VelmorLauncher.exe, stripped";
  const std::string target = "<= 400000 bytes";
  constexpr double kLimitBytes = 400000;
  // Without a launcher the row stays unmeasured, and the phase still reports success, as it does
  // on every path here.
  if (setup.launcherExe.empty()) {
    report.figures.push_back(Figure{name, "-", "", "", target, false, false, "no launcher built"});
    return true;
  }
  const double total = FileBytes(setup.launcherExe), icons = IconBytes(setup.launcherExe);
  const double styledTotal = FileBytes(setup.styledFloorExe), styledIcons = IconBytes(setup.styledFloorExe);
  const double floorTotal = FileBytes(setup.floorExe);
  // A negative value is the helpers' sign of failure, and any one failure voids the whole row.
  if (total < 0 || icons < 0 || styledTotal < 0 || styledIcons < 0 || floorTotal < 0) {
    report.figures.push_back(Figure{name, "-", "", "", target, false, false, "cannot read the files"});
    return true;
  }
  const auto row = [&](const std::string& rowName, double value, double reference, const std::string& rowTarget,
                       const std::string& note) {
    // The ratio is left empty for a reference of 0 or less. holds is true for rows without a
    // target; otherwise it compares the value with the fixed byte limit, not with the reference.
    report.figures.push_back(Figure{rowName, Kilobytes(value), Kilobytes(reference),
                                    reference > 0 ? Format("%.2f", value / reference) : "", rowTarget, true,
                                    rowTarget.empty() || value <= kLimitBytes, note});
  };
  row(name, total, styledTotal, target,
      Format("%.0f bytes; reference: the styled floor, stripped; ", total) + "the bare floor " + Kilobytes(floorTotal));
  row("  icon images (RT_ICON)", icons, styledIcons, "", "");
  // The rest is each file's total less its icon images, on both sides.
  row("  everything else", total - icons, styledTotal - styledIcons, "", "");
  report.details.push_back({"size_bytes", total});
  report.details.push_back({"size_icon_bytes", icons});
  report.details.push_back({"size_rest_bytes", total - icons});
  report.details.push_back({"size_styled_floor_bytes", styledTotal});
  report.details.push_back({"size_styled_floor_icon_bytes", styledIcons});
  report.details.push_back({"size_floor_bytes", floorTotal});
  return true;
}

}  // namespace bench
