// The launcher's file size, and how much of it is icon pictures.
#include <string>

#include "Phases.h"

namespace bench {
namespace {

double FileBytes(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<double>(data.nFileSizeLow) + static_cast<double>(data.nFileSizeHigh) * 4294967296.0;
}

BOOL CALLBACK AddIconSize(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR total) {
  if (HRSRC resource = FindResourceW(module, name, type)) {
    *reinterpret_cast<double*>(total) += SizeofResource(module, resource);
  }
  return TRUE;
}

double IconBytes(const std::wstring& path) {
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return -1;
  double total = 0;
  EnumResourceNamesW(module, RT_ICON, AddIconSize, reinterpret_cast<LONG_PTR>(&total));
  FreeLibrary(module);
  return total;
}

std::string Kilobytes(double bytes) { return Format("%.1f KB", bytes / 1024); }

}  // namespace

bool MeasureSize(const Setup& setup, Report& report) {
  const double floorBytes = FileBytes(setup.floorExe);
  const char* const name = "VelmorLauncher.exe, stripped";
  if (setup.launcherExe.empty()) {
    report.figures.push_back(Figure{name, "-", "<= 450 KB", false, false, "no launcher built"});
    return true;
  }
  const double total = FileBytes(setup.launcherExe);
  const double icons = IconBytes(setup.launcherExe);
  if (total < 0 || icons < 0) {
    report.figures.push_back(Figure{name, "-", "<= 450 KB", false, false, "cannot read the file"});
    return true;
  }
  report.figures.push_back(Figure{name, Kilobytes(total), "<= 450 KB", true, total <= 450 * 1024,
                                  Format("%.0f bytes", total)});
  report.figures.push_back(Figure{"  icon images (RT_ICON)", Kilobytes(icons), "", true, true, ""});
  report.figures.push_back(Figure{"  everything else", Kilobytes(total - icons), "", true, true,
                                  "the floor, built alike: " + Kilobytes(floorBytes)});
  report.details.push_back({"size_bytes", total});
  report.details.push_back({"size_icon_bytes", icons});
  report.details.push_back({"size_rest_bytes", total - icons});
  report.details.push_back({"size_floor_bytes", floorBytes});
  return true;
}

}  // namespace bench
