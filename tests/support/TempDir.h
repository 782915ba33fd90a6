#pragma once
// A fresh folder under the Windows temporary folder for one test, removed
// with everything in it when its owner goes.
#include <string>
#include <string_view>

namespace velmor::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, ending in a backslash.
  const std::wstring& path() const { return path_; }

  // Creates relative (and every folder above it) inside this folder and
  // returns its full path, ending in a backslash.
  std::wstring MakeDir(std::wstring_view relative) const;

  // Writes contents to the file relative, creating its folders; returns its full path.
  std::wstring WriteFile(std::wstring_view relative, std::string_view contents) const;

 private:
  std::wstring path_;
};

// Creates every missing folder of path (with or without a trailing backslash).
void MakeDirs(const std::wstring& path);

// Writes contents to a file, replacing it; false when it cannot be written.
bool WriteFile(const std::wstring& path, std::string_view contents);

// Deletes a folder and its contents. Links are removed, never followed.
void RemoveTree(const std::wstring& path);

}  // namespace velmor::test
