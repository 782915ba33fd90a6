/*
 * Creates one private folder per test under the temporary folder and provides the helpers that
 * fill and delete it. The constructor builds a name from the process id and a per-process counter,
 * retrying on a name that already exists, and stores it with a trailing backslash so that MakeDir
 * and WriteFile can append relative paths directly. The destructor passes the folder to
 * RemoveTree, which deletes depth first.
 */
#include "support/TempDir.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>

namespace velmor::test {

void MakeDirs(const std::wstring& path) {
  // The search starts at index 3 to skip the drive root's backslash, and each prefix ending before
  // a backslash is created in turn; for "C:\a\b" that is "C:\a" and then "C:\a\b". Failures on
  // folders that already exist are ignored.
  for (std::size_t pos = path.find(L'\\', 3); pos != std::wstring::npos; pos = path.find(L'\\', pos + 1)) {
    ::CreateDirectoryW(path.substr(0, pos).c_str(), nullptr);
  }
  ::CreateDirectoryW(path.c_str(), nullptr);
}

bool WriteFile(const std::wstring& path, std::string_view contents) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = ::WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
  ::CloseHandle(file);
  // A short write counts as failure even when the call itself reported success.
  return ok && written == contents.size();
}

void RemoveTree(const std::wstring& path) {
  std::wstring dir = path;
  if (!dir.empty() && dir.back() == L'\\') dir.pop_back();
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW((dir + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = dir + L"\\" + name;
      const DWORD attributes = data.dwFileAttributes;
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        // A linked folder is removed as an entry without descending into it, so the files it
        // points to survive.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
          ::RemoveDirectoryW(child.c_str());
        } else {
          RemoveTree(child);
        }
      } else {
        ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(child.c_str());
      }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(dir.c_str());
}

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  wchar_t temp[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
  // GetTempPathW returns the size it needs when the buffer is too small, which shows up here as n
  // > MAX_PATH.
  if (n == 0 || n > MAX_PATH) throw std::runtime_error("no temporary folder");
  for (;;) {
    path_ = std::wstring(temp, n) + L"velmor-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter++);
    if (::CreateDirectoryW(path_.c_str(), nullptr)) break;
    // An existing folder (for example one left by an earlier process with the same id) just
    // advances the counter to the next name.
    if (::GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create a temporary folder");
  }
  path_ += L'\\';
}

TempDir::~TempDir() { RemoveTree(path_); }

std::wstring TempDir::MakeDir(std::wstring_view relative) const {
  std::wstring full = path_ + std::wstring(relative);
  if (full.back() != L'\\') full += L'\\';
  MakeDirs(full);
  return full;
}

std::wstring TempDir::WriteFile(std::wstring_view relative, std::string_view contents) const {
  std::wstring full = path_ + std::wstring(relative);
  // The parent is everything up to and including the last backslash; path_ always has one, so the
  // find never misses.
  MakeDirs(full.substr(0, full.find_last_of(L'\\') + 1));
  if (!test::WriteFile(full, contents)) throw std::runtime_error("cannot write a test file");
  return full;
}

}  // namespace velmor::test
