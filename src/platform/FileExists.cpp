#include "platform/FileExists.h"

#include <windows.h>

#include "platform/UniqueHandle.h"
#include "platform/WideText.h"

namespace velmor {
namespace {

// Files the system holds open without sharing (a page file, for one) refuse
// even an attribute query; the directory listing still tells what they are.
bool ExistsAsFileInListing(const wchar_t* path) {
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW(path, &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  ::FindClose(find);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The attributes of a link describe the link itself, so its target is opened
// to learn whether it exists and is a file.
bool LinkTargetIsFile(const wchar_t* path) {
  const UniqueFile target(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!target) return ::GetLastError() == ERROR_SHARING_VIOLATION;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(target.get(), &info)) return false;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

bool FileExists(const Text& path) {
  const wchar_t* name = W(path);
  const DWORD attributes = ::GetFileAttributesW(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return ::GetLastError() == ERROR_SHARING_VIOLATION && ExistsAsFileInListing(name);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return LinkTargetIsFile(name);
  return true;
}

}  // namespace velmor
