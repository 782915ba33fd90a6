/*
 * Finds the built launcher and reads it in two ways: its path comes from VELMOR_BIN_DIR, or is the
 * bare file name when that is unset; the module is loaded as data for resource lookups; and the
 * file's bytes are read whole. Each helper reports failure as an empty or null result rather than
 * an error, so callers test for emptiness.
 */
#include "LauncherImage.h"

#include "support/Environment.h"

namespace velmor::test {
namespace {

// Callback for EnumResourceLanguagesW: the LONG_PTR is the vector that ResourceLanguages passes
// in, and returning TRUE keeps the enumeration going.
BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR languages) {
  reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
  return TRUE;
}

}  // namespace

std::wstring LauncherPath() {
  std::wstring dir = EnvironmentVariable(L"VELMOR_BIN_DIR");
  if (dir.empty()) return L"VelmorLauncher.exe";
  if (dir.back() != L'\\') dir.push_back(L'\\');
  return dir + L"VelmorLauncher.exe";
}

ModuleHandle OpenLauncherResources() {
  return ModuleHandle(::LoadLibraryExW(LauncherPath().c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

std::span<const std::uint8_t> ResourceData(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  HRSRC info = ::FindResourceExW(module, type, name, language);
  if (!info) return {};
  HGLOBAL loaded = ::LoadResource(module, info);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) return {};
  return {static_cast<const std::uint8_t*>(data), ::SizeofResource(module, info)};
}

std::vector<WORD> ResourceLanguages(HMODULE module, LPCWSTR type, LPCWSTR name) {
  std::vector<WORD> languages;
  ::EnumResourceLanguagesW(module, type, name, AddLanguage, reinterpret_cast<LONG_PTR>(&languages));
  return languages;
}

std::vector<std::uint8_t> ReadWholeFile(const std::wstring& path) {
  const UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return {};
  LARGE_INTEGER size{};
  // Files over 64 MiB are refused, so the size fits the DWORD of a single ReadFile; a short read
  // also yields empty.
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > (64 << 20)) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
    return {};
  return bytes;
}

}  // namespace velmor::test
